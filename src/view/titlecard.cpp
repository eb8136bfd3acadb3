/*
 * Picks the client size that sets a form's drawing scale; the layout's size counts only when both
 * its sides are positive.
 */
#include "titlecard.h"

namespace view {

bool isTitleCard(const host::Form& form) {
    return !form.TitleBar && form.BorderStyle == host::BorderStyle::FixedDialog;
}

TwipsSize fitClient(const host::Form& form, const Layout& layout) {
    if (isTitleCard(form) && layout.titleCardFitWidth > 0 && layout.titleCardFitHeight > 0)
        return {layout.titleCardFitWidth, layout.titleCardFitHeight};
    return {form.ClientWidth, form.ClientHeight};
}

}  // namespace view
