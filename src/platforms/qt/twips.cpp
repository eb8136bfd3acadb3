/*
 * Scales rectangles from twips to pixels, exact or rounded.
 */
#include "twips.h"

#include <cmath>

namespace host::qt {

QRectF TwipsScale::toPixels(const RectF& t) const {
    return {toPixels(t.left), toPixels(t.top), toPixels(t.width), toPixels(t.height)};
}

QRect TwipsScale::toPixelRect(const RectF& t) const {
    // Each value rounds alone: at scale 1, left 10 and width 10 both become 1.
    const auto round = [this](float twips) {
        return static_cast<int>(std::lround(toPixels(twips)));
    };
    return {round(t.left), round(t.top), round(t.width), round(t.height)};
}

}  // namespace host::qt
