#pragma once

#include <QMargins>
#include <QRect>
#include <QSizeF>

#include <optional>

namespace host::qt {

// The smallest scale a window is drawn at, however small the screen.
inline constexpr double kMinDrawScale = 0.25;

// The largest scale, at most 1, at which a client of `layout` logical pixels
// (at scale 1) with `frame` round it fits `available`. FormWidget calls it
// with the board's layout for every window, so that all are drawn alike.
double fitScale(QSizeF layout, QMargins frame, QRect available);

// A client of `layout` logical pixels drawn at `scale`: its size.
QSize scaledSize(QSizeF layout, double scale);

// Where a client of `size` opens: its top-left at `at`, or centred when there
// is none, then moved the least distance that brings it and its frame wholly
// inside `available` (the top-left corner wins where it cannot fit).
QRect placeClient(QSize size, QMargins frame, QRect available, std::optional<QPoint> at);

}  // namespace host::qt
