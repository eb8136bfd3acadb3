#pragma once

#include <optional>

namespace view {

// The fit of a window on its screen: at what scale a form is drawn, how
// large its window is and where it opens, worked out in logical pixels and
// rounded so that, put back on the screen's device pixels, the form stays on
// the screen whole. Plain arithmetic: each platform's window code measures
// the screen and the frame and calls these.

// A layout's size in logical pixels at scale 1, the desktop's own.
struct LayoutSize {
    double width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};
struct PxSize {
    int width = 0, height = 0;
};
struct PxPoint {
    int x = 0, y = 0;
};
// What a window manager puts round a client: its frame, each side's width.
struct PxMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct PxRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }  // one past the last column
    int bottom() const { return y + height; }
    PxSize size() const { return {width, height}; }
    bool contains(const PxRect& r) const {
        return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
    }
};
bool operator==(const PxSize& a, const PxSize& b);
bool operator==(const PxRect& a, const PxRect& b);
bool operator==(const PxMargins& a, const PxMargins& b);
PxRect grownBy(const PxRect& r, const PxMargins& m);
PxSize grownBy(const PxSize& s, const PxMargins& m);

// The smallest scale a window is drawn at, however small the screen.
inline constexpr double kMinDrawScale = 0.25;

// The sizes and scales below are in logical pixels of a screen of `ratio`
// device pixels to a logical one, and count only the device pixels that a
// window's logical size paints whole: at 150 % a window of 395 logical rows
// paints 592 of its 592.5 device rows.

// The largest scale, at most 1, at which a client of `layout` with `frame`
// round it fits `available`. The window code calls it for every window it
// places, with the client whose fit sets the window's scale.
double fitScale(LayoutSize layout, PxMargins frame, PxRect available, double ratio = 1);

// A client of `layout` drawn at `scale`: its size, rounded up, so that its
// last row and column are in the window to the last device pixel (the side
// that sets the scale comes out exact), never a pixel more than fits where
// `scale` came from fitScale.
PxSize scaledSize(LayoutSize layout, double scale, double ratio = 1);

// The scale a client of `layout` is drawn at in a window that gives it
// `client`: `fit`, the scale chosen for its screen, when that fits;
// otherwise the largest that fits whole. Called whenever the window's size
// changes (a tile, a resize, a new screen).
double windowScale(LayoutSize layout, double fit, PxSize client, double ratio = 1);

// The smallest client that shows `layout` whole at `scale`, within `client`:
// the window's size once a desktop gave it less than it asked for, so that no
// strip of background stands beside the board. Taken back, it gives the same
// scale, so a window that takes it is not asked to shrink again.
PxSize proportionalSize(LayoutSize layout, double scale, PxSize client, double ratio = 1);

// Where a client of `layout` drawn at `scale` lies in a window that gives it
// `client`: from the top left, or, `centred`, in the middle of a client
// larger than it (on Wayland, where the compositor centres the dialogs on the
// window); relative to the client's top left, no larger than the client.
PxRect drawnArea(LayoutSize layout, double scale, PxSize client, bool centred, double ratio = 1);

// What a Wayland compositor tells a client of the room it has is its output
// only, not its panels nor the title bar it draws over a window. The area a
// window is fitted to there: the output less a panel, and less a title bar
// unless the frame round the window is known (`frame`, the toolkit's own
// title bar where it draws one).
inline constexpr int kPanelAllowance = 48, kTitleBarAllowance = 40;
PxRect untoldBarsAllowed(PxRect output, PxMargins frame);

// Where a toolkit that scales by `ratio` puts a window of `logical` geometry
// in device pixels on a screen whose top-left is `origin`: the offset from
// the origin and the size, each rounded.
PxRect toDevice(PxRect logical, PxPoint origin, double ratio);

// The part of a screen's `available` area (logical pixels, rounded from
// device ones) that a window may take so that, rounded back to device pixels,
// it stays on the screen: of the device areas that round to `available`, the
// smallest (a whole multiple taken as exact). The placement calls it, then
// nudges the window with `intoDevice`.
PxRect deviceSafeArea(PxRect available, PxPoint origin, double ratio);

// `window` (logical) with `frame` round it moved, or failing that made
// smaller, by the pixel that rounding may put it past an edge of the device
// area that `available` stands for. The placement calls it last.
PxRect intoDevice(PxRect window, PxMargins frame, PxRect available, PxPoint origin, double ratio);

// Where a client of `size` opens: its top-left at `at`, or centred when there
// is none, then moved the least distance that brings it and its frame wholly
// inside `available` (the top-left corner wins where it cannot fit).
PxRect placeClient(PxSize size, PxMargins frame, PxRect available, std::optional<PxPoint> at);

// Where a dialog of `size` with `frame` round it opens over `over` (the board
// as drawn, in screen coordinates): its frame's centre on the board's,
// moved the least distance that keeps it inside `available`. Its client's
// top-left.
PxPoint centreOver(PxSize size, PxMargins frame, PxRect over, PxRect available);

// The scale of a title card that leads to a window of `board`: the board's
// fit on the screen, so that the two look alike; or, where the board's scale
// is not known before it opens (a tiling compositor gives it a tile of its
// choosing), the largest at which the card (`card`, with the `edge` it draws
// round itself) fits by itself.
double titleCardScale(LayoutSize board, LayoutSize card, PxMargins edge, PxRect available,
                      bool boardScaleKnown, double ratio = 1);

}  // namespace view
