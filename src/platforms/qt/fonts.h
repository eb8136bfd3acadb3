#pragma once

#include <QFont>
#include <QString>

#include "host/appearance.h"
#include "view/measure.h"

namespace host::qt {

// Takes the OpenType copies of faces that Qt can thicken only from those; the
// program calls it once, as the application starts, before any widget.
void preferOpenTypeCopies();

// The nearest installed face to a named one, of the same size, weight and
// slant: the name itself if installed, else the first of its fallbacks in the
// view layer's face table. At `scale`, its size is that of a form drawn at
// that scale. The paddle calls it as it is laid out, and again when its scale
// changes.
QFont resolveFont(const Font& font, double scale = 1);
// The font the view layer asks for: resolved, at its pixel size and stretch.
QFont toQFont(const view::FontRequest& font);

// Text measured as the view layer's label layout and caption fit ask
// (QFontMetricsF, each line left-aligned from its origin). Each label keeps
// one, which keeps the fonts it made last: a new caption is measured again in
// the same few fonts.
class FontMeasure final : public view::TextMeasure {
public:
    view::InkExtents measureLine(const view::FontRequest& font,
                                 std::string_view line) const override;
    double textHeight(const view::FontRequest& font, int lines) const override;
    // toQFont, of the fonts kept.
    const QFont& font(const view::FontRequest& font) const;

private:
    struct Kept {
        view::FontRequest request;
        QFont font;
    };
    mutable Kept m_kept[2];
    mutable int m_next = 0;
};

// The width that `text` takes in `font` when centred so that no ink falls
// outside it (view::inkWidth), for a text as Qt shows it (lines broken on
// line feeds).
qreal inkWidth(const QFont& font, const QString& text);

}  // namespace host::qt
