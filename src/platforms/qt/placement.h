#pragma once

#include <QMargins>
#include <QRect>
#include <QSizeF>

#include <optional>

namespace host::qt {

// The smallest scale a window is drawn at, however small the screen.
inline constexpr double kMinDrawScale = 0.25;

// The largest scale, at most 1, at which a client of `layout` logical pixels
// (at scale 1) with `frame` round it fits `available`. WindowFit calls it for
// every window it places, with the client whose fit sets the window's scale.
double fitScale(QSizeF layout, QMargins frame, QRect available);

// A client of `layout` logical pixels drawn at `scale`: its size.
QSize scaledSize(QSizeF layout, double scale);

// The scale a client of `layout` logical pixels (at scale 1) is drawn at in a
// window that gives it `client`: `fit`, the scale chosen for its screen, when
// that fits; otherwise the largest that fits whole. WindowFit calls it
// whenever the window's size changes (a tile, a resize, a new screen).
double windowScale(QSizeF layout, double fit, QSize client);

// The smallest client that shows a `layout` (at scale 1) whole at `scale`,
// within `client`: the window's size once a desktop gave it less than it
// asked for, so that no strip of background stands beside the board.
QSize proportionalSize(QSizeF layout, double scale, QSize client);

// What a Wayland compositor tells a client of the room it has is its output
// only, not its panels nor the title bar it draws over a window (Qt reports
// the whole output as free). The area a window is fitted to there: the
// output less a panel, and less a title bar unless the frame round the window
// is known (`frame`, Qt's own title bar where it draws one).
inline constexpr int kPanelAllowance = 48, kTitleBarAllowance = 40;
QRect untoldBarsAllowed(QRect output, QMargins frame);

// Where Qt puts a window of `logical` geometry in device pixels on a screen
// whose top-left is `origin` at `ratio` device pixels to a logical one: the
// offset from the origin and the size, each rounded.
QRect toDevice(QRect logical, QPoint origin, double ratio);

// The part of a screen's `available` area (logical pixels, as Qt rounds them
// from device pixels) that a window may take so that, rounded back to device
// pixels by Qt, it stays on the screen: of the device areas that round to
// `available`, the smallest (a whole multiple taken as exact). WindowFit's
// placement calls it, then nudges the window with `intoDevice`.
QRect deviceSafeArea(QRect available, QPoint origin, double ratio);

// `window` (logical) with `frame` round it moved, or failing that made
// smaller, by the pixel that Qt's rounding may put it past an edge of the
// device area that `available` stands for. WindowFit's placement calls it last.
QRect intoDevice(QRect window, QMargins frame, QRect available, QPoint origin, double ratio);

// Where a client of `size` opens: its top-left at `at`, or centred when there
// is none, then moved the least distance that brings it and its frame wholly
// inside `available` (the top-left corner wins where it cannot fit).
QRect placeClient(QSize size, QMargins frame, QRect available, std::optional<QPoint> at);

}  // namespace host::qt
