// The circles copied from their drawings against Qt drawing them each time.
#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "platforms/qt/circlecache.h"

namespace {

const QColor kRed(255, 0, 0), kBlack(0, 0, 0);

// A 60 x 60 board at `ratio` with a gradient behind, so that a blend shows.
QImage backdrop(qreal ratio) {
    QImage img(QSize(60, 60) * ratio, QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    QPainter p(&img);
    QLinearGradient g(0, 0, 60, 60);
    g.setColorAt(0, QColor(40, 120, 220));
    g.setColorAt(1, QColor(250, 240, 90));
    p.fillRect(QRectF(0, 0, 60, 60), g);
    return img;
}

int largestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

struct Case {
    qreal ratio;
    QRectF box;
    bool filled;
};

TEST(CircleCache, DrawsWhatQtDrawsAtEveryPlaceBetweenPixels) {
    const Case cases[] = {
        {1, {20, 20, 24, 24}, true},
        {1, {20.333, 17.667, 24, 24}, true},
        {1.25, {10.2, 30.6, 24, 24}, true},
        {1.5, {7.9, 8.1, 20.5, 20.5}, true},
        {2, {15.25, 15.75, 11, 11}, false},
        {1.75, {3.3, 33.1, 24, 24}, true},
        {0.75, {30.5, 12.25, 13.333, 13.333}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratio << " " << c.box.x() << "," << c.box.y());
        QImage direct = backdrop(c.ratio), copied = direct;
        {
            QPainter p(&direct);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kBlack, 1));
            p.setBrush(c.filled ? QBrush(kRed) : Qt::NoBrush);
            p.drawEllipse(c.box);
        }
        host::qt::CircleCache cache;
        QImage scratch = copied;
        for (QImage* img : {&scratch, &copied}) {  // drawn, then copied
            QPainter p(img);
            cache.paint(p, c.box, kBlack, kRed, c.filled);
        }
        // Only the rounding may differ where the rim's blend and the fill's
        // meet: a few levels of 255, against 255 for a circle out of place.
        EXPECT_LE(largestDifference(direct, copied), 4);
    }
}

TEST(CircleCache, APixelShowsTheSameWhateverWasDrawnBefore) {
    const QRectF ball(20.4, 20.8, 24, 24);
    host::qt::CircleCache fresh, used;
    QImage first = backdrop(1.5), later = first;
    {
        QPainter p(&first);
        fresh.paint(p, ball, kBlack, kRed, true);
    }
    {
        // Enough other places to push the ball's first drawing out.
        QImage elsewhere = backdrop(1.5);
        QPainter e(&elsewhere);
        for (int k = 0; k < 20; ++k)
            used.paint(e, ball.translated(k * 0.37, k * 0.11), kBlack, kRed, true);
        QPainter p(&later);
        used.paint(p, ball, kBlack, kRed, true);
    }
    EXPECT_EQ(first, later);
}

}  // namespace
