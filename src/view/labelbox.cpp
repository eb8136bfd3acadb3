/*
 * Works out where a label goes and in what font, in whole pixels. A fixed box keeps its size and
 * the font is fitted to it; an AutoSize label keeps its font and the box is measured from the
 * caption.
 */
#include "labelbox.h"

#include <cmath>

#include "lines.h"
#include "twips.h"

namespace view {

bool operator==(const PixelRect& a, const PixelRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

PixelRect toPixelRect(const host::RectF& t, double scale) {
    // Width is rounded apart from left, so right() can differ by a pixel from the rounded right
    // edge.
    const auto round = [scale](float twips) {
        return static_cast<int>(std::lround(toPixels(twips, scale)));
    };
    return {round(t.left), round(t.top), round(t.width), round(t.height)};
}

LabelLayout layOutLabel(const host::Label& label, PixelRect design, double scale,
                        const TextMeasure& measure) {
    LabelLayout out;
    out.borderPx = label.Border ? kLabelBorderPx : 0;
    out.font = fontAt(label.Font, scale);
    const std::string& caption = label.Caption.get();
    const int border = 2 * out.borderPx;
    if (!label.AutoSize) {
        out.box = design;
        // A bordered box 100 wide leaves 100 - 2 - 4 = 94 for the caption.
        out.font = fitFont(measure, out.font, caption, design.width - border - 2 * kLabelClearPx);
        const int innerHeight = toPixelRect(label.bounds(), 1).height - border;
        out.centredVertically = measure.textHeight(fontAt(label.Font, 1), 1) > innerHeight;
        return out;
    }
    // An empty caption still counts as one line.
    int lines = 0;
    forEachLine(caption, [&lines](std::string_view) { ++lines; });
    const int width = static_cast<int>(std::ceil(inkWidth(measure, out.font, caption))) + border;
    const int height = static_cast<int>(measure.textHeight(out.font, lines)) + border;
    out.box = {design.left, design.top, width, height};
    // With design left 10 and width 100, a box 60 wide starts at 30 centred, at 50 right-aligned.
    if (label.Alignment == host::Alignment::Center)
        out.box.left = design.left + (design.width - width) / 2;
    else if (label.Alignment == host::Alignment::Right)
        out.box.left = design.right() - width;
    return out;
}

}  // namespace view
