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

double windowScale(QSizeF layout, double fit, QSize client) {
    if (layout.isEmpty()) return fit;
    const QSize full = scaledSize(layout, fit);
    if (client.width() >= full.width() && client.height() >= full.height()) return fit;
    const double k = std::min(client.width() / layout.width(), client.height() / layout.height());
    return std::clamp(k, kMinDrawScale, fit);
}

QSize proportionalSize(QSizeF layout, double scale, QSize client) {
    // Upwards, not down as scaledSize: taken back, the size gives the same
    // scale, so a window that takes it is not asked to shrink again.
    constexpr double kSlack = 1e-6;
    const QSize whole(static_cast<int>(std::ceil(layout.width() * scale - kSlack)),
                      static_cast<int>(std::ceil(layout.height() * scale - kSlack)));
    return whole.boundedTo(client).expandedTo(QSize(1, 1));
}

QRect untoldBarsAllowed(QRect output, QMargins frame) {
    const int bars = kPanelAllowance + (frame.top() > 0 ? 0 : kTitleBarAllowance);
    return output.adjusted(0, std::min(bars, output.height() / 2), 0, 0);
}

QRect toDevice(QRect logical, QPoint origin, double ratio) {
    const auto round = [ratio](int n) { return static_cast<int>(std::lround(n * ratio)); };
    return {origin.x() + round(logical.x() - origin.x()),
            origin.y() + round(logical.y() - origin.y()), round(logical.width()),
            round(logical.height())};
}

namespace {

// Of the device offsets or lengths n that Qt rounds to the logical l, those
// with (l - 1/2) ratio <= n < (l + 1/2) ratio: the largest or the smallest;
// l * ratio itself where that is whole, as screens far more often are than
// one pixel short.
int deviceFrom(int l, double ratio, bool largest) {
    const double exact = l * ratio;
    if (std::abs(exact - std::round(exact)) < 1e-6) return static_cast<int>(std::lround(exact));
    return largest ? static_cast<int>(std::ceil((l + 0.5) * ratio - 1e-9)) - 1
                   : static_cast<int>(std::ceil((l - 0.5) * ratio - 1e-9));
}

// The device pixels, relative to `origin`, that `available` surely covers:
// from its latest possible start to its earliest possible end.
QRect deviceArea(QRect available, QPoint origin, double ratio) {
    const int x = available.x() - origin.x(), y = available.y() - origin.y();
    const int left = deviceFrom(x, ratio, true), top = deviceFrom(y, ratio, true);
    const int right = deviceFrom(x, ratio, false) + deviceFrom(available.width(), ratio, false);
    const int bottom = deviceFrom(y, ratio, false) + deviceFrom(available.height(), ratio, false);
    return {left, top, right - left, bottom - top};
}

}  // namespace

QRect deviceSafeArea(QRect available, QPoint origin, double ratio) {
    if (ratio <= 0) return available;
    const QRect d = deviceArea(available, origin, ratio);
    const int left = static_cast<int>(std::ceil(d.x() / ratio - 1e-9));
    const int top = static_cast<int>(std::ceil(d.y() / ratio - 1e-9));
    const int right = static_cast<int>(std::floor((d.x() + d.width()) / ratio + 1e-9));
    const int bottom = static_cast<int>(std::floor((d.y() + d.height()) / ratio + 1e-9));
    return {origin.x() + left, origin.y() + top, right - left, bottom - top};
}

QRect intoDevice(QRect window, QMargins frame, QRect available, QPoint origin, double ratio) {
    if (ratio <= 0) return window;
    const QRect area = deviceArea(available, origin, ratio).translated(origin);
    // Qt rounds the frame too: of the device margins that round to it, the widest.
    const QMargins deviceFrame(
        deviceFrom(frame.left(), ratio, true), deviceFrom(frame.top(), ratio, true),
        deviceFrom(frame.right(), ratio, true), deviceFrom(frame.bottom(), ratio, true));
    const auto onDevice = [&](const QRect& w) {
        return toDevice(w, origin, ratio).marginsAdded(deviceFrame);
    };
    // Rounding moves each edge by at most a device pixel or two, so a few
    // steps suffice: off the near edge, move in; past the far one, move back
    // if the near edge allows, else shrink.
    for (int step = 0; step < 4; ++step) {
        const QRect d = onDevice(window);
        if (d.x() < area.x()) {
            window.translate(1, 0);
        } else if (d.x() + d.width() > area.x() + area.width()) {
            if (onDevice(window.translated(-1, 0)).x() >= area.x())
                window.translate(-1, 0);
            else
                window.setWidth(window.width() - 1);
        }
        if (d.y() < area.y()) {
            window.translate(0, 1);
        } else if (d.y() + d.height() > area.y() + area.height()) {
            if (onDevice(window.translated(0, -1)).y() >= area.y())
                window.translate(0, -1);
            else
                window.setHeight(window.height() - 1);
        }
    }
    return window;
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
