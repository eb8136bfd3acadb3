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
        case Color::System::None:
            break;
    }
    return QColor::fromRgb(static_cast<QRgb>(c.rgb));
}

namespace {

// Edges put on whole device pixels, so that what a pixel shows does not depend
// on the rounding of the area being repainted; at least one device pixel.
qreal onDevice(qreal logical, qreal ratio) {
    return std::round(logical * ratio) / ratio;
}
QRectF onDevicePixels(const QRectF& r, qreal ratio) {
    const qreal left = onDevice(r.left(), ratio), top = onDevice(r.top(), ratio);
    const qreal right = std::max(onDevice(r.right(), ratio), left + 1 / ratio);
    const qreal bottom = std::max(onDevice(r.bottom(), ratio), top + 1 / ratio);
    return {QPointF(left, top), QPointF(right, bottom)};
}
// One logical pixel, in whole device pixels.
qreal onePixel(qreal ratio) {
    return std::max<qreal>(1, std::round(ratio)) / ratio;
}

}  // namespace

void paintShape(QPainter& p, const QRectF& r, const Shape& shape, const QPalette& palette,
                CircleCache& circles) {
    const QColor fill = toQColor(shape.FillColor, palette);
    const QColor border = toQColor(shape.BorderColor, palette);
    if (shape.Style == ShapeKind::Rectangle) {
        const qreal ratio = p.device()->devicePixelRatioF();
        const QRectF box = onDevicePixels(r, ratio);
        const qreal edge = onePixel(ratio);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(box, border);
        if (shape.Filled) p.fillRect(box.adjusted(edge, edge, -edge, -edge), fill);
        return;
    }
    // A circle in its box's shorter side, centred, drawn at device resolution.
    const qreal d = std::min(r.width(), r.height());
    const QRectF c(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    circles.paint(p, c.adjusted(0.5, 0.5, -0.5, -0.5), border, fill, shape.Filled);
}

void paintLine(QPainter& p, QPointF a, QPointF b, const Line& line, const QPalette& palette) {
    const QColor color = toQColor(line.BorderColor, palette);
    if (a.x() == b.x() || a.y() == b.y()) {
        // One logical pixel wide, like the toolkit's own lines, and crisp:
        // whatever the painter's state was, and at any pixel ratio.
        const qreal ratio = p.device()->devicePixelRatioF();
        const qreal width = onePixel(ratio);
        const qreal x = onDevice(std::min(a.x(), b.x()), ratio);
        const qreal y = onDevice(std::min(a.y(), b.y()), ratio);
        const qreal w = std::max(width, onDevice(std::max(a.x(), b.x()), ratio) - x);
        const qreal h = std::max(width, onDevice(std::max(a.y(), b.y()), ratio) - y);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(x, y, w, h), color);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, 1));
    p.drawLine(a, b);
}

namespace {

// Paints in device pixels for as long as it lives: `area` (logical pixels of
// the painter's widget) as the device pixels it rounds to, as Qt rounds the
// widget's own area, and one logical pixel's width in whole device pixels.
class OnDevice {
public:
    OnDevice(QPainter& p, const QRectF& area) : m_p(p) {
        const QTransform toDevice = p.deviceTransform();
        const QRectF d = toDevice.mapRect(area);
        const auto round = [](qreal v) { return static_cast<int>(std::lround(v)); };
        rect = QRect(QPoint(round(d.left()), round(d.top())),
                     QPoint(round(d.right()) - 1, round(d.bottom()) - 1));
        pixel = std::max(1, round(p.device()->devicePixelRatioF()));
        p.save();
        // Undo what the painter adds beyond its own transform.
        p.setWorldTransform((p.worldTransform().inverted() * toDevice).inverted());
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    ~OnDevice() { m_p.restore(); }
    OnDevice(const OnDevice&) = delete;
    OnDevice& operator=(const OnDevice&) = delete;

    // The four sides of `rect`, `pixel` wide, in two colours.
    void sides(const QColor& topLeft, const QColor& bottomRight) {
        m_p.fillRect(QRect(rect.left(), rect.top(), rect.width(), pixel), topLeft);
        m_p.fillRect(QRect(rect.left(), rect.top(), pixel, rect.height()), topLeft);
        m_p.fillRect(QRect(rect.left(), rect.bottom() + 1 - pixel, rect.width(), pixel),
                     bottomRight);
        m_p.fillRect(QRect(rect.right() + 1 - pixel, rect.top(), pixel, rect.height()),
                     bottomRight);
    }

    QRect rect;
    int pixel = 1;

private:
    QPainter& m_p;
};

}  // namespace

void paintDeviceBorder(QPainter& p, const QRect& rect, const QColor& color) {
    OnDevice device(p, rect);
    if (device.rect.width() < 2 * device.pixel || device.rect.height() < 2 * device.pixel) return;
    device.sides(color, color);
}

void paintButtonFace(QPainter& p, const QRectF& face, const QColor& color, bool down) {
    OnDevice device(p, face);
    p.fillRect(device.rect, color);
    const QColor light = color.lighter(150), dark = color.darker(160);
    device.sides(down ? dark : light, down ? light : dark);
}

void paintRaisedEdge(QPainter& p, const QRect& rect, int width, const QPalette& pal) {
    // Light above and to the left, shadow below and to the right.
    const QColor topLeft[] = {pal.color(QPalette::Midlight), pal.color(QPalette::Light),
                              pal.color(QPalette::Button)};
    const QColor bottomRight[] = {pal.color(QPalette::Shadow), pal.color(QPalette::Dark),
                                  pal.color(QPalette::Button)};
    for (int ring = 0; ring < width; ++ring) {
        const QRect r = rect.adjusted(ring, ring, -ring, -ring);
        const int k = std::min(ring, 2);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft[k]);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft[k]);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight[k]);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight[k]);
    }
}

}  // namespace host::qt
