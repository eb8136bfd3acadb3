/*
 * Tries each source of a point in turn and ends on one that needs neither pointer, so both may be
 * null.
 */
#include "menukey.h"

namespace view {

PointF menuKeyPoint(const host::Form& form, const ControlBoxes& boxes, const host::Control* focus,
                    const PointF* pointer) {
    if (focus && focus->shown()) {
        const host::RectF box = boxes.boxOf(*focus);
        return {box.left + box.width / 2, box.top + box.height / 2};
    }
    // The far edges are outside: x equal to ClientWidth fails.
    if (pointer && pointer->x >= 0 && pointer->y >= 0 && pointer->x < form.ClientWidth &&
        pointer->y < form.ClientHeight)
        return *pointer;
    return {form.ClientWidth / 2, form.ClientHeight / 2};
}

}  // namespace view
