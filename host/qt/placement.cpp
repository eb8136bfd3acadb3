#include "placement.h"

#include <algorithm>
#include <cmath>

namespace host::qt {

double fitScale(QSizeF layout, QMargins frame, QRect available) {
    if (layout.isEmpty()) return 1;
    const double w = available.width() - frame.left() - frame.right();
    const double h = available.height() - frame.top() - frame.bottom();
    const double k = std::min({1.0, w / layout.width(), h / layout.height()});
    return std::max(kMinDrawScale, k);
}

QSize scaledSize(QSizeF layout, double scale) {
    // Never a pixel more than fits: the limiting side comes out exact.
    constexpr double kSlack = 1e-6;
    return {std::max(1, static_cast<int>(std::floor(layout.width() * scale + kSlack))),
            std::max(1, static_cast<int>(std::floor(layout.height() * scale + kSlack)))};
}

namespace {
// The least move along one axis that brings [start, start + length) inside
// [low, high); the low end wins when it cannot.
int inside(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}
}  // namespace

QRect placeClient(QSize size, QMargins frame, QRect available, std::optional<QPoint> at) {
    const QSize outer = size.grownBy(frame);
    QPoint client =
        at ? *at
           : QPoint(available.x() + (available.width() - outer.width()) / 2 + frame.left(),
                    available.y() + (available.height() - outer.height()) / 2 + frame.top());
    const int left = inside(client.x() - frame.left(), outer.width(), available.left(),
                            available.left() + available.width());
    const int top = inside(client.y() - frame.top(), outer.height(), available.top(),
                           available.top() + available.height());
    client = QPoint(left + frame.left(), top + frame.top());
    return {client, size};
}

}  // namespace host::qt
