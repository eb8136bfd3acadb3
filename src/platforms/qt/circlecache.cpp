#include "circlecache.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace host::qt {

namespace {

constexpr std::size_t kSprites = 8;
// A circle is drawn on a grid of 1/1024 of a device pixel: far finer than
// an edge's coverage levels, and coarse enough that the ball's places repeat.
constexpr qreal kSteps = 1024;

int steps(qreal v) {
    return static_cast<int>(std::lround(v * kSteps));
}

void drawCircle(QPainter& p, const QRectF& box, const QColor& border, const QColor& fill,
                bool filled) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(border, 1));
    p.setBrush(filled ? QBrush(fill) : Qt::NoBrush);
    p.drawEllipse(box);
}

}  // namespace

void CircleCache::paint(QPainter& p, const QRectF& box, const QColor& border, const QColor& fill,
                        bool filled) {
    const QTransform toDevice = p.deviceTransform();
    // Only a painter that scales and moves maps a drawing to whole pixels.
    if (toDevice.type() > QTransform::TxScale || box.isEmpty()) {
        drawCircle(p, box, border, fill, filled);
        return;
    }
    const QRectF d = toDevice.mapRect(box);
    const qreal x = std::floor(d.left()), y = std::floor(d.top());
    const Key key{toDevice.m11(),    toDevice.m22(),           steps(d.width()),
                  steps(d.height()), steps(d.left() - x),      steps(d.top() - y),
                  border.rgba(),     filled ? fill.rgba() : 0, filled};
    Sprite* sprite = nullptr;
    for (Sprite& s : m_sprites)
        if (s.key == key) sprite = &s;
    if (!sprite) sprite = &draw(key);
    sprite->used = ++m_clock;

    // Copied in device pixels, one to one.
    p.save();
    p.setWorldTransform((p.worldTransform().inverted() * toDevice).inverted());
    p.drawImage(QPoint(static_cast<int>(x), static_cast<int>(y)) + sprite->offset, sprite->image);
    p.restore();
}

CircleCache::Sprite& CircleCache::draw(const Key& key) {
    // Half the pen lies outside the box, and antialiasing a pixel past that.
    const int margin = static_cast<int>(std::ceil(0.5 * std::max(key.scaleX, key.scaleY))) + 1;
    const QSize size(static_cast<int>(std::ceil((key.phaseX + key.width) / kSteps)) + 2 * margin,
                     static_cast<int>(std::ceil((key.phaseY + key.height) / kSteps)) + 2 * margin);
    // Drawn from the key alone, so that a pixel shows the same whichever
    // paint first drew its circle.
    Sprite* sprite = nullptr;
    if (m_sprites.size() < kSprites)
        sprite = &m_sprites.emplace_back();
    else
        sprite =
            &*std::min_element(m_sprites.begin(), m_sprites.end(),
                               [](const Sprite& a, const Sprite& b) { return a.used < b.used; });
    sprite->key = key;
    sprite->offset = QPoint(-margin, -margin);
    if (sprite->image.size() != size)
        sprite->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    sprite->image.fill(Qt::transparent);
    QPainter p(&sprite->image);
    p.scale(key.scaleX, key.scaleY);
    const QRectF box((margin + key.phaseX / kSteps) / key.scaleX,
                     (margin + key.phaseY / kSteps) / key.scaleY, key.width / kSteps / key.scaleX,
                     key.height / kSteps / key.scaleY);
    drawCircle(p, box, QColor::fromRgba(key.border), QColor::fromRgba(key.fill), key.filled);
    return *sprite;
}

}  // namespace host::qt
