#pragma once

#include "boxes.h"
#include "host/controls.h"
#include "host/property.h"
#include "labelbox.h"

namespace view {

// A property write repaints the area of the control that changed as it was
// before the write and as it is after it: the view asks in controlChanging
// and in controlChanged (host::ControlObserver), and repaints both.

// Whether a write of `prop` to `control` changes what shows: a place, a
// visibility or a caption of a kind that shows; never Enabled, a timer or a
// menu.
bool repaints(const host::Control& control, host::Prop prop);

// The area to repaint for `control` as it lies now, in twips of the client.
host::RectF repaintArea(const host::Control& control, const ControlBoxes& boxes);

// `area` (twips of the client) in logical pixels of a window whose client
// starts at (originX, originY) and is drawn at `scale`: grown to whole
// pixels, then by a pixel each side for antialiasing (two right and below,
// where a stroke's ink ends), then to the nearest edges that fall on whole
// device pixels at `ratio`, so a toolkit that rounds a repaint to device
// pixels repaints all of it and nothing by halves.
PixelRect repaintPixels(const host::RectF& area, double scale, double ratio, int originX,
                        int originY);

}  // namespace view
