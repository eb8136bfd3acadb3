#pragma once

#include <emscripten/val.h>

#include <string>

#include "host/controls.h"
#include "view/labelbox.h"

namespace host::web {

class PageMeasure;

// An area of a form's canvas in device pixels.
struct DeviceBox {
    int l = 0, t = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    DeviceBox united(const DeviceBox& o) const;
};

// A form's canvas as its fit in the window made it.
struct CanvasScale {
    double scale = 1;           // CSS pixels a logical pixel of the form
    double ratio = 1;           // device pixels a CSS pixel
    double k = 1.0 / 15;        // device pixels a twip, as the canvas's width makes it
    double px = 1;              // a logical pixel's line, in whole device pixels
    int width = 1, height = 1;  // the canvas, in device pixels

    // Whole device pixels for a box in client twips: edges that do not
    // shimmer at 1.25 or 1.5.
    DeviceBox device(const RectF& twips) const;
};

// Where a control shows as its form's view laid it out.
struct ItemPlace {
    RectF box;                                 // in the client, in twips
    const view::LabelLayout* label = nullptr;  // a label's layout at the desktop's scale
    bool pressed = false;                      // a push button drawn down
    Color formBack;                            // what a frame's inside shows
};

// What the page draws for one control (page/paint.js paints it by its kind),
// in device pixels, and the area that drawing covers. Made by the form's
// view whenever the control or the canvas's scale changed.
struct Item {
    emscripten::val value;
    DeviceBox covers;
};
Item pageItem(const Control& control, const ItemPlace& place, const CanvasScale& at,
              const PageMeasure& measure);

// A colour as the page's CSS says it.
std::string cssColor(const Color& c);
// A resource path (":/assets/x.png") as the page's address (assets/x.png).
std::string pageAddress(const std::string& picture);
// As the page's Math.round, so that a box lands on the pixels it always did.
double pageRound(double v);

}  // namespace host::web
