/*
 * Draws a form's shapes, lines and raised edges, with system colours taken from the palette passed
 * in. Straight edges are filled as rectangles, while circles and slanted lines are stroked with an
 * antialiased pen. The painter's hint, pen and brush stay changed afterwards, so a caller that
 * needs the earlier ones must save them.
 */
#include "painting.h"

#include <algorithm>
#include <cmath>

namespace host::qt {

QColor toQColor(const Color& c, const QPalette& palette) {
    switch (c.system) {
        case Color::System::WindowText:
            return palette.color(QPalette::WindowText);
        case Color::System::ButtonFace:
            return palette.color(QPalette::Button);
        case Color::System::ButtonText:
            return palette.color(QPalette::ButtonText);
        case Color::System::None:
            break;
    }
    // Any alpha bits in the value are ignored: the colour comes out opaque.
    return QColor::fromRgb(static_cast<QRgb>(c.rgb));
}

void paintShape(QPainter& p, const QRectF& r, const Shape& shape, const QPalette& palette) {
    const QColor fill = toQColor(shape.FillColor, palette);
    const QColor border = toQColor(shape.BorderColor, palette);
    if (shape.Style == ShapeKind::Rectangle) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(r, border);
        if (shape.Filled) p.fillRect(r.adjusted(1, 1, -1, -1), fill);
        return;
    }
    // A circle in its box's shorter side, centred, drawn at device resolution.
    const qreal d = std::min(r.width(), r.height());
    // A 30 by 20 box at the origin gives d = 20 and a square from (5, 0).
    const QRectF c(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(border, 1));
    p.setBrush(shape.Filled ? QBrush(fill) : Qt::NoBrush);
    // The pen straddles the outline, so half a pixel of inset keeps the whole stroke inside the
    // square.
    p.drawEllipse(c.adjusted(0.5, 0.5, -0.5, -0.5));
}

void paintLine(QPainter& p, QPointF a, QPointF b, const Line& line, const QPalette& palette) {
    const QColor color = toQColor(line.BorderColor, palette);
    // Taking the lesser coordinates lets the ends come in either order. From (12, 5) to (2, 5)
    // this fills 10 by 1 at (2, 5), and two equal points give a single dot.
    if (a.x() == b.x() || a.y() == b.y()) {
        // One logical pixel wide, like the toolkit's own lines.
        const QRectF r(std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                       std::max<qreal>(1, std::abs(b.x() - a.x())),
                       std::max<qreal>(1, std::abs(b.y() - a.y())));
        p.fillRect(r, color);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, 1));
    p.drawLine(a, b);
}

void paintRaisedEdge(QPainter& p, const QRect& rect, int width, const QPalette& pal) {
    // Light above and to the left, shadow below and to the right.
    const QColor topLeft[] = {pal.color(QPalette::Midlight), pal.color(QPalette::Light),
                              pal.color(QPalette::Button)};
    const QColor bottomRight[] = {pal.color(QPalette::Shadow), pal.color(QPalette::Dark),
                                  pal.color(QPalette::Button)};
    for (int ring = 0; ring < width; ++ring) {
        const QRect r = rect.adjusted(ring, ring, -ring, -ring);
        // Rings run from the outside in, and from the third on they share the last colour, the
        // plain button face.
        const int k = std::min(ring, 2);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft[k]);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft[k]);
        // Drawn after the light strips, so the shadow takes the top-right and bottom-left corners.
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight[k]);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight[k]);
    }
}

}  // namespace host::qt
