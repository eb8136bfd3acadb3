/*
 * Turns twips rectangles into Qt pixels at one scale: fractional, rounded or enclosing.
 */
#include "twips.h"

namespace host::qt {

QRectF TwipsScale::toPixels(const RectF& t) const {
    return {toPixels(t.left), toPixels(t.top), toPixels(t.width), toPixels(t.height)};
}

QRect TwipsScale::toPixelRect(const RectF& t) const {
    return toQRect(view::toPixelRect(t, m_scale));
}

QRect TwipsScale::toEnclosingRect(const RectF& t) const {
    // Single-precision twips land a hair off a whole pixel (115 as 114.99999).
    constexpr double kSlack = 1e-3;
    const QRectF r = toPixels(t);
    // The slack moves each edge inward before rounding outward: a left of 114.99999 gives 115, not
    // 114; a right of 200.0004 gives 200, not 201.
    const QPoint topLeft(static_cast<int>(std::floor(r.left() + kSlack)),
                         static_cast<int>(std::floor(r.top() + kSlack)));
    const QPoint end(static_cast<int>(std::ceil(r.right() - kSlack)),
                     static_cast<int>(std::ceil(r.bottom() - kSlack)));
    // Given as a size because QRect counts a bottom-right point as inside, which would add a
    // pixel.
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

}  // namespace host::qt
