#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace host::qt {

// A form's circles (the ball, the life markers), each drawn once for its size,
// colours and place between device pixels, and copied from then on. The ball
// is drawn afresh at every step of play, and Qt's antialiased ellipse costs a
// hundred times the copy; a ball in play takes one or a few places between
// pixels, so a few drawings serve a whole game. Owned by the form's surface.
class CircleCache {
public:
    // What p.drawEllipse(box) draws with a pen of `border` one logical pixel
    // wide and a brush of `fill` (or none, `filled` false), antialiased.
    void paint(QPainter& p, const QRectF& box, const QColor& border, const QColor& fill,
               bool filled);

private:
    // A circle's look, the same wherever a whole number of device pixels
    // takes it: its size and scale in device pixels, where it starts between
    // two of them, all in 1/1024ths of a pixel, and its colours.
    struct Key {
        qreal scaleX, scaleY;
        int width, height, phaseX, phaseY;
        QRgb border, fill;
        bool filled;
        bool operator==(const Key&) const = default;
    };
    struct Sprite {
        Key key;
        QImage image;
        QPoint offset;  // from the circle's first whole device pixel
        std::uint64_t used = 0;
    };

    Sprite& draw(const Key& key);

    std::vector<Sprite> m_sprites;
    std::uint64_t m_clock = 0;
};

}  // namespace host::qt
