#pragma once

#include "host/controls.h"
#include "host/geometry.h"

namespace view {

// Where the controls of a form lie, in twips of its client area, as its
// platform laid them out: what the router hit-tests and what a write repaints.
class ControlBoxes {
public:
    // The area `control` covers in its form's client.
    virtual host::RectF boxOf(const host::Control& control) const = 0;

protected:
    ~ControlBoxes() = default;
};

// The control's design box in its form's client: its bounds, moved by the
// position of the frame that holds it. A label sized to its text covers its
// text's box instead (labelbox.h), which its platform's ControlBoxes gives.
host::RectF clientBounds(const host::Control& control);

// The design boxes as they stand, for a platform that lays out no control
// in a box of its own.
class DesignBoxes final : public ControlBoxes {
public:
    host::RectF boxOf(const host::Control& control) const override { return clientBounds(control); }
};

}  // namespace view
