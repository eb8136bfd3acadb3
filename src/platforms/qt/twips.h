#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include "host/geometry.h"
#include "view/labelbox.h"
#include "view/twips.h"

namespace host::qt {

// The view layer's twips and pixels (view/twips.h) of a form drawn at
// `scale`, in Qt's types; Qt's device pixel ratio does the rest. Every
// control's place, shape and line and every pointer position of a form goes
// through one; fonts and the window's size take its scale factor directly.
class TwipsScale {
public:
    explicit TwipsScale(double scale = 1) : m_scale(scale) {}
    double scale() const { return m_scale; }
    double toPixels(float twips) const { return view::toPixels(twips, m_scale); }
    QPointF toPixels(float x, float y) const { return {toPixels(x), toPixels(y)}; }
    QRectF toPixels(const RectF& twips) const;
    // Rounded to whole pixels, as child widgets are placed.
    QRect toPixelRect(const RectF& twips) const;
    float toTwips(double pixels) const { return view::toTwips(pixels, m_scale); }
    // The whole pixels round it, as the paddle's widget takes them.
    QRect toEnclosingRect(const RectF& twips) const;

private:
    double m_scale;
};

inline QRect toQRect(const view::PixelRect& r) {
    return {r.left, r.top, r.width, r.height};
}
inline view::PixelRect toPixelRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace host::qt
