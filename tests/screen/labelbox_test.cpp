#include <gtest/gtest.h>

#include <string>

#include "host/controls.h"
#include "view/labelbox.h"
#include "view/measure.h"

namespace {

using view::FontRequest;
using view::InkExtents;
using view::PixelRect;

// A face of the test's own: each letter half the pixel size wide, condensed
// in proportion to the stretch; 'W' a third wider; a closing 'f' overhangs
// the advance by two pixels, an opening 'j' the origin by three.
class Measure final : public view::TextMeasure {
public:
    InkExtents measureLine(const FontRequest& font, std::string_view line) const override {
        // In thirds of a letter, so that a sum is exact.
        int thirds = 0;
        for (const char c : line) thirds += c == 'W' ? 4 : 3;
        const double advance = thirds * font.pixelSize * font.stretch / 600.0;
        const double left = !line.empty() && line.front() == 'j' ? -3 : 0;
        const double right = advance + (!line.empty() && line.back() == 'f' ? 2 : 0);
        return {advance, left, right};
    }
    double textHeight(const FontRequest& font, int n) const override {
        return font.pixelSize * 1.25 * n;
    }
};

TEST(Ink, TheWidthOfALineCentredOnItsAdvanceWithItsOverhangsInside) {
    struct Case {
        InkExtents line;
        double width;
    } const cases[] = {
        {{100, 0, 100}, 100},  {{100, 2, 97}, 100},  // ink within the advance
        {{100, -3, 100}, 106},                       // 3 left of the origin: 3 each side
        {{100, 0, 104}, 108},                        // 4 past the advance: 4 each side
        {{100, -3, 105}, 110},                       // the wider overhang counts
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(view::inkWidth(c.line), c.width);
    // A measurement taken with the text centred reads ink on both sides of the
    // origin: taken as left-aligned it asks for half as much again.
    EXPECT_DOUBLE_EQ(view::inkWidth(InkExtents{100, -50, 50}), 200);
}

TEST(Ink, TheWidestLineCountsAndEveryBreakSplits) {
    const Measure m;
    const host::Font font{"Test", 12};  // 16 px: 8 a letter
    const FontRequest f = view::fontAt(font, 1);
    EXPECT_EQ(f.pixelSize, 16);
    EXPECT_DOUBLE_EQ(view::inkWidth(m, f, "ab\rabcd\r\nabc\nf"), 32);
    EXPECT_DOUBLE_EQ(view::inkWidth(m, f, "f"), 12);
    EXPECT_DOUBLE_EQ(view::inkWidth(m, f, ""), 0);
}

TEST(CaptionFit, CondensesJustEnoughThenShrinksPastHalf) {
    const Measure m;
    const host::Font font{"Test", 12};
    const FontRequest f = view::fontAt(font, 1);  // 8 px a letter
    struct Case {
        const char* text;
        double width;
        int stretch, pixelSize;
    } const cases[] = {
        {"abcd", 32, 100, 16},  // fits exactly
        {"abcd", 40, 100, 16},  // room to spare: never widened
        {"abcd", 31, 96, 16},   // 32 * 0.96 = 30.72, 0.97 would be 31.04
        {"abcd", 16, 50, 16},   // half: still condensed only
        {"abcd", 12, 50, 12},   // past half: condensed to half, then smaller
        {"", 1, 100, 16},       // nothing to fit
        {"ff", 10, 50, 12},     // its overhang of 2 counts on both sides
    };
    for (const Case& c : cases) {
        const FontRequest fitted = view::fitFont(m, f, c.text, c.width);
        EXPECT_EQ(fitted.stretch, c.stretch) << c.text << " in " << c.width;
        EXPECT_EQ(fitted.pixelSize, c.pixelSize) << c.text << " in " << c.width;
        if (*c.text) {
            EXPECT_LE(view::inkWidth(m, fitted, c.text), c.width);
        }
    }
    EXPECT_DOUBLE_EQ(view::condenseFactor(32, 40), 1);
    EXPECT_DOUBLE_EQ(view::condenseFactor(32, 31), 0.96);
    EXPECT_DOUBLE_EQ(view::condenseFactor(32, 4), 0.5);
    EXPECT_DOUBLE_EQ(view::condenseFactor(0, 0), 1);
}

void fill(host::Label& l, const char* caption, host::Alignment alignment, bool autoSize,
          bool border) {
    l.Move(1500, 750, 3000, 450);  // 100, 50; 200 x 30 px at the desktop's scale
    l.Caption = caption;
    l.Font = {"Test", 12};  // 16 px, 8 a letter, 20 a line
    l.Alignment = alignment;
    l.AutoSize = autoSize;
    l.Border = border;
}

TEST(LabelBox, ALabelSizedToItsTextKeepsItsAnchorAndItsTop) {
    using A = host::Alignment;
    const Measure m;
    struct Case {
        const char* caption;
        A alignment;
        bool border;
        PixelRect box;
    } const cases[] = {
        {"abcde", A::Left, false, {100, 50, 40, 20}},
        {"abcde", A::Center, false, {180, 50, 40, 20}},
        {"abcde", A::Right, false, {260, 50, 40, 20}},
        {"abcde", A::Right, true, {258, 50, 42, 22}},
        {"abc\rabcdeg", A::Center, false, {176, 50, 48, 40}},
        {"f", A::Center, false, {194, 50, 12, 20}},  // ink past the advance counts, rounded up
        // Wider than its design box: it grows about its anchor, never condensed.
        {"abcdefghijklmnopqrstuvwxyzab", A::Center, false, {88, 50, 224, 20}},
    };
    for (const Case& c : cases) {
        host::Label l;
        fill(l, c.caption, c.alignment, true, c.border);
        const view::LabelLayout layout =
            view::layOutLabel(l, view::toPixelRect(l.bounds(), 1), 1, m);
        EXPECT_EQ(layout.box, c.box) << c.caption;
        EXPECT_EQ(layout.font.stretch, 100) << c.caption;
        EXPECT_FALSE(layout.centredVertically) << c.caption;
    }
}

TEST(LabelBox, AFixedBoxCondensesItsCaptionBetweenTheClearColumns) {
    const Measure m;
    // 200 px less 2 clear each side: 196; with a border 194.
    host::Label l;
    fill(l, "abcdeghiklmnopqrstuvwxyza", host::Alignment::Center, false, false);
    view::LabelLayout layout = view::layOutLabel(l, view::toPixelRect(l.bounds(), 1), 1, m);
    EXPECT_EQ(layout.box, (PixelRect{100, 50, 200, 30}));
    EXPECT_EQ(layout.font.stretch, 98);  // 25 letters: 200 px, 98 % is 196
    l.Border = true;
    layout = view::layOutLabel(l, view::toPixelRect(l.bounds(), 1), 1, m);
    EXPECT_EQ(layout.font.stretch, 97);
    EXPECT_EQ(layout.borderPx, view::kLabelBorderPx);
    // At twice the scale the font and the box double; the clear columns stay.
    l.Border = false;
    layout = view::layOutLabel(l, view::toPixelRect(l.bounds(), 2), 2, m);
    EXPECT_EQ(layout.box, (PixelRect{200, 100, 400, 60}));
    EXPECT_EQ(layout.font.pixelSize, 32);
    EXPECT_EQ(layout.font.stretch, 99);
}

TEST(LabelBox, AFaceTallerThanItsFixedBoxIsCentredAtEveryScale) {
    const Measure m;
    host::Label l;
    fill(l, "abc", host::Alignment::Left, false, false);
    l.Height = 300;  // 20 px: a 16 px face's 20 px line just fits
    for (double scale : {1.0, 0.5, 2.0})
        EXPECT_FALSE(
            view::layOutLabel(l, view::toPixelRect(l.bounds(), scale), scale, m).centredVertically);
    l.Height = 285;  // 19 px
    for (double scale : {1.0, 0.5, 2.0})
        EXPECT_TRUE(
            view::layOutLabel(l, view::toPixelRect(l.bounds(), scale), scale, m).centredVertically);
    l.Border = true;  // 2 px of the 20 go to the border
    l.Height = 300;
    EXPECT_TRUE(view::layOutLabel(l, view::toPixelRect(l.bounds(), 1), 1, m).centredVertically);
}

}  // namespace
