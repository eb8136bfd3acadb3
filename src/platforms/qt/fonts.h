#pragma once

#include <QFont>
#include <QString>

#include "host/appearance.h"

namespace host::qt {

// Takes the OpenType copies of faces that Qt can thicken only from those; the
// program calls it once, as the application starts, before any widget.
void preferOpenTypeCopies();

// The nearest installed face to a named one, of the same size, weight and
// slant: the name itself if installed, else the first of its fallbacks. At
// `scale`, its size is that of a form drawn at that scale. The labels and the
// paddle call it as they are laid out, and again when their scale changes.
QFont resolveFont(const Font& font, double scale = 1);

// The width that `text` takes in `font` when centred so that no ink falls
// outside it: its advance, or more where a glyph's ink overhangs it. Called by
// fitFont, and by a label sized to its text.
qreal inkWidth(const QFont& font, const QString& text);
// `font` condensed, or past what condensing can do made smaller, just enough
// that `text` takes at most `width` pixels by inkWidth; as it is if it fits.
// Labels call it whenever their caption or scale changes.
QFont fitFont(const QFont& font, const QString& text, qreal width);

}  // namespace host::qt
