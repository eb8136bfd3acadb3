#pragma once

#include "host/controls.h"
#include "measure.h"

namespace view {

// An area in whole logical pixels of a window or a control's parent.
struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(double x, double y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};
bool operator==(const PixelRect& a, const PixelRect& b);

// `twips` at `scale`, its place and size each rounded to whole pixels, as the controls
// that take their own pointer are placed.
PixelRect toPixelRect(const host::RectF& twips, double scale);

// A label's single-line border, and the clear column by each side of a
// caption in a fixed box; logical pixels at every scale.
inline constexpr int kLabelBorderPx = 1;
inline constexpr int kLabelClearPx = 2;

// How a label shows on a form drawn at a scale: where its widget or its area
// of the canvas goes, the font its caption is drawn in, and where the text
// sits. Its caption is drawn with the label's alignment inside `box`, less
// the border, at the top or centred vertically.
struct LabelLayout {
    // In its parent: the design box; for a label sized to its text (AutoSize)
    // the text's box plus the border, anchored by the alignment: its centre,
    // its right edge or its left edge stay where the design box has them, and
    // so does its top.
    PixelRect box;
    // Its font at the scale; in a fixed box condensed so that the caption
    // fits whole between the clear columns (fitFont), never clipped.
    FontRequest font;
    int borderPx = 0;
    // A face taller than the fixed box is centred in it rather than losing
    // its lower half; judged at the desktop's scale, so that the label looks
    // the same at every scale.
    bool centredVertically = false;
};

// Lays out `label` for a form at `scale`, `design` being its design box in
// pixels of its parent (toPixelRect of its bounds). Each platform's view
// calls it when the label is placed, rescaled, or its caption is written.
LabelLayout layOutLabel(const host::Label& label, PixelRect design, double scale,
                        const TextMeasure& measure);

}  // namespace view
