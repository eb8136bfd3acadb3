#include "fit.h"

#include <algorithm>
#include <cmath>

namespace view {

bool operator==(const PxSize& a, const PxSize& b) {
    return a.width == b.width && a.height == b.height;
}
bool operator==(const PxRect& a, const PxRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool operator==(const PxMargins& a, const PxMargins& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
PxRect grownBy(const PxRect& r, const PxMargins& m) {
    return {r.x - m.left, r.y - m.top, r.width + m.left + m.right, r.height + m.top + m.bottom};
}
PxSize grownBy(const PxSize& s, const PxMargins& m) {
    return {s.width + m.left + m.right, s.height + m.top + m.bottom};
}

namespace {

constexpr double kSlack = 1e-6;

// The device rows (or columns) that `logical` pixels from a pixel edge have
// painted at `ratio`: those whose middle is inside. A window's last part of a
// device pixel is not (395 logical rows at 150 % paint 592 of 592.5).
int paintedRows(int logical, double ratio) {
    return static_cast<int>(std::ceil(logical * ratio - 0.5 - kSlack));
}

// The logical pixels, rounded up, that paint every device row `length`
// logical pixels of a layout touch.
int wholeLength(double length, double ratio) {
    int n = std::max(1, static_cast<int>(std::ceil(length - kSlack)));
    const int rows = static_cast<int>(std::ceil(length * ratio - kSlack));
    while (paintedRows(n, ratio) < rows) ++n;
    return n;
}

// The largest scale at which `length` fits in the rows `logical` pixels paint.
double fitIn(int logical, double length, double ratio) {
    return paintedRows(logical, ratio) / (length * ratio);
}

}  // namespace

double fitScale(LayoutSize layout, PxMargins frame, PxRect available, double ratio) {
    if (layout.isEmpty()) return 1;
    const int w = available.width - frame.left - frame.right;
    const int h = available.height - frame.top - frame.bottom;
    const double k = std::min({1.0, fitIn(w, layout.width, ratio), fitIn(h, layout.height, ratio)});
    return std::max(kMinDrawScale, k);
}

PxSize scaledSize(LayoutSize layout, double scale, double ratio) {
    // Up, so that the board's last row is in the window (0.828 of 720 rows is
    // 595.9 of them), and to a whole device row; the side whose fit set the
    // scale is whole already, and the slack keeps it from rounding past it.
    return {wholeLength(layout.width * scale, ratio), wholeLength(layout.height * scale, ratio)};
}

double windowScale(LayoutSize layout, double fit, PxSize client, double ratio) {
    if (layout.isEmpty()) return fit;
    const PxSize full = scaledSize(layout, fit, ratio);
    if (client.width >= full.width && client.height >= full.height) return fit;
    const double k = std::min(fitIn(client.width, layout.width, ratio),
                              fitIn(client.height, layout.height, ratio));
    return std::clamp(k, kMinDrawScale, fit);
}

PxSize proportionalSize(LayoutSize layout, double scale, PxSize client, double ratio) {
    const PxSize whole = scaledSize(layout, scale, ratio);
    return {std::max(1, std::min(whole.width, client.width)),
            std::max(1, std::min(whole.height, client.height))};
}

PxRect drawnArea(LayoutSize layout, double scale, PxSize client, bool centred, double ratio) {
    const PxSize drawn = proportionalSize(layout, scale, client, ratio);
    if (!centred) return {0, 0, drawn.width, drawn.height};
    return {(client.width - drawn.width) / 2, (client.height - drawn.height) / 2, drawn.width,
            drawn.height};
}

PxRect untoldBarsAllowed(PxRect output, PxMargins frame) {
    const int bars = kPanelAllowance + (frame.top > 0 ? 0 : kTitleBarAllowance);
    const int top = std::min(bars, output.height / 2);
    return {output.x, output.y + top, output.width, output.height - top};
}

PxRect toDevice(PxRect logical, PxPoint origin, double ratio) {
    const auto round = [ratio](int n) { return static_cast<int>(std::lround(n * ratio)); };
    return {origin.x + round(logical.x - origin.x), origin.y + round(logical.y - origin.y),
            round(logical.width), round(logical.height)};
}

namespace {

// Of the device offsets or lengths n that round to the logical l, those with
// (l - 1/2) ratio <= n < (l + 1/2) ratio: the largest or the smallest;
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
PxRect deviceArea(PxRect available, PxPoint origin, double ratio) {
    const int x = available.x - origin.x, y = available.y - origin.y;
    const int left = deviceFrom(x, ratio, true), top = deviceFrom(y, ratio, true);
    const int right = deviceFrom(x, ratio, false) + deviceFrom(available.width, ratio, false);
    const int bottom = deviceFrom(y, ratio, false) + deviceFrom(available.height, ratio, false);
    return {left, top, right - left, bottom - top};
}

PxRect translated(PxRect r, int dx, int dy) {
    return {r.x + dx, r.y + dy, r.width, r.height};
}

}  // namespace

PxRect deviceSafeArea(PxRect available, PxPoint origin, double ratio) {
    if (ratio <= 0) return available;
    const PxRect d = deviceArea(available, origin, ratio);
    const int left = static_cast<int>(std::ceil(d.x / ratio - 1e-9));
    const int top = static_cast<int>(std::ceil(d.y / ratio - 1e-9));
    const int right = static_cast<int>(std::floor(d.right() / ratio + 1e-9));
    const int bottom = static_cast<int>(std::floor(d.bottom() / ratio + 1e-9));
    return {origin.x + left, origin.y + top, right - left, bottom - top};
}

PxRect intoDevice(PxRect window, PxMargins frame, PxRect available, PxPoint origin, double ratio) {
    if (ratio <= 0) return window;
    const PxRect area = translated(deviceArea(available, origin, ratio), origin.x, origin.y);
    // The frame is rounded too: of the device margins that round to it, the widest.
    const PxMargins deviceFrame{
        deviceFrom(frame.left, ratio, true), deviceFrom(frame.top, ratio, true),
        deviceFrom(frame.right, ratio, true), deviceFrom(frame.bottom, ratio, true)};
    const auto onDevice = [&](const PxRect& w) {
        return grownBy(toDevice(w, origin, ratio), deviceFrame);
    };
    // Rounding moves each edge by at most a device pixel or two, so a few
    // steps suffice: off the near edge, move in; past the far one, move back
    // if the near edge allows, else shrink.
    for (int step = 0; step < 4; ++step) {
        const PxRect d = onDevice(window);
        if (d.x < area.x) {
            window.x += 1;
        } else if (d.right() > area.right()) {
            if (onDevice(translated(window, -1, 0)).x >= area.x)
                window.x -= 1;
            else
                window.width -= 1;
        }
        if (d.y < area.y) {
            window.y += 1;
        } else if (d.bottom() > area.bottom()) {
            if (onDevice(translated(window, 0, -1)).y >= area.y)
                window.y -= 1;
            else
                window.height -= 1;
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

PxRect placeClient(PxSize size, PxMargins frame, PxRect available, std::optional<PxPoint> at) {
    const PxSize outer = grownBy(size, frame);
    const PxPoint client =
        at ? *at
           : PxPoint{available.x + (available.width - outer.width) / 2 + frame.left,
                     available.y + (available.height - outer.height) / 2 + frame.top};
    const int left = inside(client.x - frame.left, outer.width, available.x, available.right());
    const int top = inside(client.y - frame.top, outer.height, available.y, available.bottom());
    return {left + frame.left, top + frame.top, size.width, size.height};
}

PxPoint centreOver(PxSize size, PxMargins frame, PxRect over, PxRect available) {
    const PxSize outer = grownBy(size, frame);
    const int left = inside(over.x + (over.width - outer.width) / 2, outer.width, available.x,
                            available.right());
    const int top = inside(over.y + (over.height - outer.height) / 2, outer.height, available.y,
                           available.bottom());
    return {left + frame.left, top + frame.top};
}

double titleCardScale(LayoutSize board, LayoutSize card, PxMargins edge, PxRect available,
                      bool boardScaleKnown, double ratio) {
    if (boardScaleKnown && !board.isEmpty()) return fitScale(board, {}, available, ratio);
    return fitScale(card, edge, available, ratio);
}

}  // namespace view
