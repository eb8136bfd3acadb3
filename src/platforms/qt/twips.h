#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include "host/geometry.h"

namespace host::qt {

// 15 twips to a logical pixel: 1440 to the inch at 96 dpi.
inline constexpr float kTwipsPerPixel = 15.0f;

// Twips and the logical pixels of a form drawn at `scale` (1: the desktop's
// own, 15 twips to the pixel); Qt's device pixel ratio does the rest. Every
// control's place, shape and line and every pointer position of a form goes
// through one, so the rules see the same twips at every scale; fonts and the
// window's size take its scale factor directly.
class TwipsScale {
public:
    explicit TwipsScale(double scale = 1) : m_scale(scale) {}
    double scale() const { return m_scale; }
    double toPixels(float twips) const { return twips / kTwipsPerPixel * m_scale; }
    QPointF toPixels(float x, float y) const { return {toPixels(x), toPixels(y)}; }
    QRectF toPixels(const RectF& twips) const;
    // Rounded to whole pixels, as child widgets are placed.
    QRect toPixelRect(const RectF& twips) const;
    // The whole pixels round it, as the paddle's widget takes them.
    QRect toEnclosingRect(const RectF& twips) const;
    float toTwips(double pixels) const {
        return static_cast<float>(pixels * kTwipsPerPixel / m_scale);
    }

private:
    double m_scale;
};

}  // namespace host::qt
