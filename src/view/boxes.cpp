#include "boxes.h"

namespace view {

host::RectF clientBounds(const host::Control& control) {
    host::RectF box = control.bounds();
    // A frame's controls are placed in the frame, which may sit in another.
    for (const host::Control* c = control.container(); c; c = c->container()) {
        const host::RectF outer = c->bounds();
        box.left += outer.left;
        box.top += outer.top;
    }
    return box;
}

}  // namespace view
