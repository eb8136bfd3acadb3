#pragma once

#include <string_view>

#include "host/appearance.h"

namespace view {

// A font as a platform sets it up to draw and measure: the game's font (its
// face resolved through the face table, faces.h), at a size in pixels of the
// form at its scale, condensed to `stretch` percent of its width.
struct FontRequest {
    const host::Font* font = nullptr;
    int pixelSize = 1;
    int stretch = 100;
};
bool operator==(const FontRequest& a, const FontRequest& b);

// The game's font on a form drawn at `scale`, not condensed.
FontRequest fontAt(const host::Font& font, double scale);

// One line of text as a platform measured it, drawn from its origin with the
// text left-aligned there (never centred: a centred measurement moves the ink
// by half the advance), in pixels: its advance, and the x of the leftmost and
// rightmost ink, negative where ink reaches left of the origin.
struct InkExtents {
    double advance = 0;
    double inkLeft = 0, inkRight = 0;
};

// How the platform measures text: Qt with QFontMetricsF, the page with its
// canvas's measureText (textAlign "left"). Called by the label layout and the
// caption fit, as often as they lay out.
class TextMeasure {
public:
    // `line` holds no line break.
    virtual InkExtents measureLine(const FontRequest& font, std::string_view line) const = 0;
    // The height of `lines` lines of text set in `font`, in pixels.
    virtual double textHeight(const FontRequest& font, int lines) const = 0;

protected:
    ~TextMeasure() = default;
};

// The width a line needs when centred on its advance with none of its ink
// outside: its advance, or more where a glyph's ink overhangs it.
double inkWidth(const InkExtents& line);
// The widest of the lines of `text` (lines.h), by inkWidth.
double inkWidth(const TextMeasure& measure, const FontRequest& font, std::string_view text);

// Condensing keeps a caption's height and weight; below half its width a face
// is no longer readable, so past that a caption shrinks instead.
inline constexpr int kMinStretch = 50;
// `font` condensed, or past kMinStretch made smaller, just enough that `text`
// takes at most `width` pixels by inkWidth; as it is if it fits.
FontRequest fitFont(const TextMeasure& measure, FontRequest font, std::string_view text,
                    double width);
// The condense factor to try first for a caption `needed` pixels wide in a
// box `width` wide: 1 if it fits, else their ratio, no less than kMinStretch.
double condenseFactor(double needed, double width);

}  // namespace view
