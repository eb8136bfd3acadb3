#include "twips.h"

namespace host::qt {

QRectF TwipsScale::toPixels(const RectF& t) const {
    return {toPixels(t.left), toPixels(t.top), toPixels(t.width), toPixels(t.height)};
}

QRect TwipsScale::toPixelRect(const RectF& t) const {
    return toQRect(view::toPixelRect(t, m_scale));
}

}  // namespace host::qt
