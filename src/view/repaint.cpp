#include "repaint.h"

#include <cmath>

#include "twips.h"

namespace view {

namespace {

// `area` grown to edges on whole device pixels at `ratio`.
PixelRect wholeDevicePixels(const PixelRect& area, double ratio) {
    // The smallest step of logical pixels that is a whole number of device ones.
    int step = 1;
    while (step < 16 && std::abs(step * ratio - std::round(step * ratio)) > 1e-6) ++step;
    if (step == 16 || step == 1) return area;
    const auto down = [step](int v) {
        return v >= 0 ? v / step * step : -((-v + step - 1) / step) * step;
    };
    const int left = down(area.left), top = down(area.top);
    const int right = -down(-area.right()), bottom = -down(-area.bottom());
    return {left, top, right - left, bottom - top};
}

}  // namespace

bool repaints(const host::Control& control, host::Prop prop) {
    return control.shows() != host::Shows::Nowhere && prop != host::Prop::Enabled;
}

host::RectF repaintArea(const host::Control& control, const ControlBoxes& boxes) {
    return boxes.boxOf(control);
}

PixelRect repaintPixels(const host::RectF& area, double scale, double ratio, int originX,
                        int originY) {
    const double x = toPixels(area.left, scale) + originX, y = toPixels(area.top, scale) + originY;
    const double right = x + toPixels(area.width, scale), bottom = y + toPixels(area.height, scale);
    const int left = static_cast<int>(std::floor(x)), top = static_cast<int>(std::floor(y));
    const PixelRect whole{left, top, static_cast<int>(std::ceil(right)) - left,
                          static_cast<int>(std::ceil(bottom)) - top};
    // Antialiased edges reach a pixel past the area; a stroke's ink ends one further right and
    // below.
    return wholeDevicePixels({whole.left - 1, whole.top - 1, whole.width + 3, whole.height + 3},
                             ratio);
}

}  // namespace view
