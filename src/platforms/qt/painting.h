#pragma once

#include <QColor>
#include <QPainter>
#include <QPalette>

#include "circlecache.h"
#include "host/appearance.h"
#include "host/controls.h"

namespace host::qt {

// The pieces a form paints itself, one at a time: a shape or a line (the
// controls with no widget of their own), the raised edge of a title card and
// the game's colours. FormSurface's paint calls them in the form's creation
// order; the control widgets call toQColor for their colours too.

// A colour of the game's, the desktop's own ones taken from `palette`.
QColor toQColor(const Color& color, const QPalette& palette);

// A rectangle or a circle in `box` (logical pixels), sharp at device
// resolution; a circle through `circles`.
void paintShape(QPainter& p, const QRectF& box, const Shape& shape, const QPalette& palette,
                CircleCache& circles);
// A line from a to b (logical pixels), one logical pixel wide.
void paintLine(QPainter& p, QPointF a, QPointF b, const Line& line, const QPalette& palette);
// A raised edge `width` pixels wide just inside `rect`.
void paintRaisedEdge(QPainter& p, const QRect& rect, int width, const QPalette& palette);
// A one-pixel border just inside `rect` (logical pixels of the painter's
// widget), on the device pixels the rectangle rounds to. A child
// widget at a fractional scale starts between two device pixels, where Qt's
// own frame loses its right or bottom side; the label widget calls it.
void paintDeviceBorder(QPainter& p, const QRect& rect, const QColor& color);
// A push button's face of `color` in `face` (logical pixels of its widget,
// not rounded), lit from the top left or, `down`, from the bottom right, on
// the device pixels the face rounds to: the paddle stands within a device
// pixel of where its twips put it, at every scale. Its widget calls it.
void paintButtonFace(QPainter& p, const QRectF& face, const QColor& color, bool down);

}  // namespace host::qt
