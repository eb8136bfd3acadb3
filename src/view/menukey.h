#pragma once

#include "boxes.h"
#include "host/form.h"

namespace view {

// A point in twips of a form's client.
struct PointF {
    float x = 0, y = 0;
};

// The keyboard's way to the menu a right click opens (the Menu key and
// Shift+F10, which each platform tells apart from its own keys): a
// right-button release (PointerCalls::mouseUp with kRightButton) where the
// player looks: the middle of the control with the keyboard focus, else the
// pointer while it is over the client (`pointer` null when it is not), else
// the client's middle. The platform's view opens the menu the release
// brings at the point this gives.
PointF menuKeyPoint(const host::Form& form, const ControlBoxes& boxes, const host::Control* focus,
                    const PointF* pointer);

}  // namespace view
