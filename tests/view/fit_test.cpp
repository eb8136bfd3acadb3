// The fit of a window on its screen (view/fit.h), as arithmetic alone: the
// scale, the size rounded up, the place, the device pixels, the dialogs over
// the board, the title card's scale. No toolkit, no display.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "view/fit.h"

namespace view {
// Readable failures.
void PrintTo(const PxRect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
void PrintTo(const PxSize& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}
}  // namespace view

namespace {

using view::LayoutSize;
using view::PxMargins;
using view::PxPoint;
using view::PxRect;
using view::PxSize;

const LayoutSize kBoard{928, 720}, kSplash{486, 278};
const PxMargins kNone, kTitled{1, 20, 1, 5}, kEdge{3, 3, 3, 3};

// Where and how large the windows open: the choice itself, screen by screen
// (logical pixels; frames as a window manager draws them). The size is
// rounded up, so that the board's last row and column are in the window.
TEST(Fit, TheBoardFitsEveryScreenAtTheLargestScaleUpToOne) {
    struct Case {
        const char* screen;
        PxRect available;
        PxMargins frame;
        double scale;
        PxRect client, splash;  // the splash window, edge included
    } cases[] = {
        {"1600x1200", {0, 0, 1600, 1200}, kNone, 1, {161, 36, 928, 720}, {554, 458, 492, 284}},
        {"1024x768", {0, 0, 1024, 768}, kNone, 1, {96, 36, 928, 720}, {266, 242, 492, 284}},
        {"1280x720", {0, 0, 1280, 720}, kNone, 1, {161, 0, 928, 720}, {394, 218, 492, 284}},
        {"1280x720 framed",
         {0, 0, 1280, 720},
         kTitled,
         695.0 / 720,
         {161, 20, 896, 695},
         {402, 222, 476, 275}},
        {"1366x768 at 125%",
         {0, 0, 1093, 614},
         kNone,
         614.0 / 720,
         {161, 0, 792, 614},
         {336, 185, 421, 244}},
        {"1280x1024 at 150%",
         {0, 0, 853, 683},
         kNone,
         853.0 / 928,
         {0, 21, 853, 662},
         {200, 210, 453, 262}},
        {"panel above",
         {0, 32, 1366, 736},
         kTitled,
         711.0 / 720,
         {161, 52, 917, 711},
         {440, 259, 486, 281}},
        {"second screen",
         {1600, 0, 1024, 768},
         kNone,
         1,
         {1600, 36, 928, 720},
         {1866, 242, 492, 284}},
        {"tiny", {0, 0, 100, 100}, kNone, view::kMinDrawScale, {0, 0, 232, 180}, {0, 12, 128, 76}},
        // Portrait: the width sets the scale, and the height is rounded up
        // (0.828 of 720 rows is 595.9 of them: 596 rows, not 595).
        {"portrait 768x1366",
         {0, 0, 768, 1366},
         kNone,
         768.0 / 928,
         {0, 36, 768, 596},
         {179, 564, 409, 237}},
        {"portrait at 125%",
         {0, 0, 614, 1093},
         kTitled,
         612.0 / 928,
         {1, 36, 612, 475},
         {143, 451, 327, 190}},
        {"portrait at 150%",
         {0, 0, 512, 911},
         kTitled,
         510.0 / 928,
         {1, 36, 510, 396},
         {119, 376, 274, 159}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const double k = view::fitScale(kBoard, c.frame, c.available);
        EXPECT_DOUBLE_EQ(k, c.scale);
        const PxSize size = view::scaledSize(kBoard, k);
        EXPECT_EQ(view::placeClient(size, c.frame, c.available, PxPoint{161, 36}), c.client);
        // Never past the screen, however the size was rounded.
        if (k > view::kMinDrawScale) {
            EXPECT_TRUE(c.available.contains(view::grownBy(c.client, c.frame)));
        }
        // The whole board: the last row and column of it at this scale.
        EXPECT_GE(size.width, kBoard.width * k - 1e-9);
        EXPECT_GE(size.height, kBoard.height * k - 1e-9);
        EXPECT_LT(size.height, kBoard.height * k + 1);
        // The splash at the board's scale, centred; its edge is its own frame.
        const PxSize card = view::grownBy(view::scaledSize(kSplash, k), kEdge);
        EXPECT_EQ(view::placeClient(card, kNone, c.available, std::nullopt), c.splash);
    }
}

// At a fractional ratio a window paints only the device rows whose middle
// its logical size covers: the board is sized and scaled so that each device
// row it touches is one of them (on a portrait 768 x 1366 screen at 150 %,
// 509 logical columns paint 763 of their 763.5 device ones).
TEST(Fit, TheBoardEndsOnAWholeDevicePixel) {
    const struct {
        double ratio;
        PxSize client;
    } cases[] = {{1.5, {509, 396}},  {1.25, {612, 475}}, {1.5, {853, 683}}, {1.25, {1093, 613}},
                 {1.75, {700, 500}}, {2, {683, 360}},    {1, {768, 596}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const double k = view::windowScale(kBoard, 1, c.client, c.ratio);
        const PxSize size = view::scaledSize(kBoard, k, c.ratio);
        EXPECT_LE(size.width, c.client.width);
        EXPECT_LE(size.height, c.client.height);
        for (const auto& [logical, length] :
             {std::pair{size.width, kBoard.width * k}, std::pair{size.height, kBoard.height * k}}) {
            const int painted = static_cast<int>(std::ceil(logical * c.ratio - 0.5 - 1e-6));
            EXPECT_GE(painted, static_cast<int>(std::ceil(length * c.ratio - 1e-6))) << logical;
            EXPECT_LT(logical, length + 2) << "no more than a pixel past it";
        }
        // And the window that size asks for keeps that scale.
        EXPECT_DOUBLE_EQ(view::windowScale(kBoard, 1, size, c.ratio), k);
    }
    // The portrait window at 150 %: the board a hair narrower than 509 logical
    // columns, so that its 763 device columns and 592 rows are all painted.
    const double k = view::windowScale(kBoard, 1, {509, 420}, 1.5);
    EXPECT_DOUBLE_EQ(k, 763.0 / (928 * 1.5));
    EXPECT_EQ(view::scaledSize(kBoard, k, 1.5), (PxSize{509, 395}));
}

// A squeezed window asks for the board's proportions at the scale it draws
// at; given that size, it must draw at the same scale and ask for nothing
// more, or a window manager and the game would shrink it step by step.
TEST(Fit, TheBoardsProportionsAreAFixedPoint) {
    for (const double r : {1.0, 1.25, 1.5, 2.0}) {
        for (int w = 200; w <= 1000; w += 7) {
            for (int h = 150; h <= 800; h += 11) {
                const PxSize given{w, h};
                const double k = view::windowScale(kBoard, 1, given, r);
                const PxSize asked = view::proportionalSize(kBoard, k, given, r);
                ASSERT_TRUE(asked.width <= w && asked.height <= h) << w << "x" << h << " " << r;
                ASSERT_EQ(view::windowScale(kBoard, 1, asked, r), k) << w << "x" << h << " " << r;
                ASSERT_EQ(view::proportionalSize(kBoard, k, asked, r), asked)
                    << w << "x" << h << " " << r;
            }
        }
    }
    // GNOME's shell on X11 squeezes the 928 x 720 board to 928 x 699.
    EXPECT_EQ(view::proportionalSize(kBoard, 699.0 / 720, {928, 699}), (PxSize{901, 699}));
    // A window the board fits keeps its scale; a tile larger than the board too.
    EXPECT_EQ(view::windowScale(kBoard, 1, {928, 720}), 1);
    EXPECT_EQ(view::windowScale(kBoard, 1, {1916, 1053}), 1);
    EXPECT_DOUBLE_EQ(view::windowScale(kBoard, 1, {768, 700}), 768.0 / 928);
}

// In a window larger than it the board is drawn from the top left, or in the
// middle where the compositor centres the dialogs on the window; in a smaller
// one it fills what it is drawn at.
TEST(Fit, TheBoardLiesAtTheTopLeftOrInTheMiddleOfItsWindow) {
    EXPECT_EQ(view::drawnArea(kBoard, 1, {1916, 1053}, false), (PxRect{0, 0, 928, 720}));
    EXPECT_EQ(view::drawnArea(kBoard, 1, {1916, 1053}, true), (PxRect{494, 166, 928, 720}));
    // sway's tile at 125 %: the height sets the scale, the width is spare.
    EXPECT_EQ(view::drawnArea(kBoard, 587.0 / 720, {1088, 587}, true), (PxRect{165, 0, 757, 587}));
    EXPECT_EQ(view::drawnArea(kBoard, 1, {928, 720}, true), (PxRect{0, 0, 928, 720}));
}

// Wayland tells no panels and no title bar: the area fitted to is the output
// less room for both, or for the panel alone where the frame is known.
TEST(Fit, WaylandsUntoldBarsAreAllowedFor) {
    const struct {
        PxRect output;
        PxMargins frame;
        PxRect area;
    } cases[] = {
        {{0, 0, 1366, 768}, {}, {0, 88, 1366, 680}},
        {{0, 0, 1093, 614}, {}, {0, 88, 1093, 526}},  // 125 %, in logical pixels
        {{0, 0, 1366, 768}, {3, 30, 3, 3}, {0, 48, 1366, 720}},
        {{1366, 0, 1920, 1080}, {}, {1366, 88, 1920, 992}},
        {{0, 0, 320, 100}, {}, {0, 50, 320, 50}},  // never more than half
    };
    for (const auto& c : cases)
        EXPECT_EQ(view::untoldBarsAllowed(c.output, c.frame), c.area) << c.output.width;
}

// Whatever device size a screen was rounded from, a window that fills the
// safe area, rounded back, lies on it, and the area gives away at most a
// device pixel or two. At a whole ratio a size that is a whole multiple is
// taken as exact (an odd height at 200 % is the one case left a pixel over).
TEST(Fit, TheSafeAreaHoldsForEveryDeviceSizeThatRoundsAlike) {
    for (const double r : {1.25, 1.5, 1.75, 2.0, 2.25}) {
        for (const int native : {599, 600, 767, 768, 1023, 1024, 1080, 1199, 1200, 1365, 1366}) {
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(native));
            if (r == std::round(r) && native % static_cast<int>(r) != 0) continue;
            const int logical = static_cast<int>(std::lround(native / r));
            const PxRect reported{0, 0, logical, logical};
            const PxRect safe = view::deviceSafeArea(reported, {0, 0}, r);
            for (const PxMargins frame :
                 {PxMargins{}, PxMargins{1, 20, 1, 1}, PxMargins{1, 21, 1, 1}}) {
                const PxRect inner{safe.x + frame.left, safe.y + frame.top,
                                   safe.width - frame.left - frame.right,
                                   safe.height - frame.top - frame.bottom};
                const PxRect window = view::intoDevice(inner, frame, reported, {0, 0}, r);
                const PxRect d = view::toDevice(window, {0, 0}, r);
                // The frame's top at its widest, or exact where that is whole.
                const double exact = frame.top * r;
                const int top = exact == std::round(exact)
                                    ? static_cast<int>(exact)
                                    : static_cast<int>(std::ceil((frame.top + 0.5) * r)) - 1;
                EXPECT_LE(d.bottom(), native);
                EXPECT_GE(d.y - top, 0);
                EXPECT_GE(d.height + 3 * r + 1, native - top - std::ceil(r)) << "gives away little";
            }
        }
    }
}

// A dialog opens with its frame centred over the board as drawn, which a tile
// or a maximised window may hold far from the window's own centre, and stays
// on the screen.
TEST(Fit, ADialogOpensOverTheBoard) {
    const PxSize prompt{351, 146};
    const PxMargins frame{1, 20, 1, 1};
    const struct {
        const char* where;
        PxRect board, available;
        PxPoint client;
    } cases[] = {
        // i3's tile of 1920 x 1080 with the board at its top left.
        {"tile", {0, 0, 928, 720}, {0, 0, 1920, 1080}, {288, 296}},
        {"the board's place", {161, 36, 928, 720}, {0, 0, 1366, 768}, {449, 332}},
        // Over a board at the screen's left edge, kept on the screen.
        {"screen edge", {-300, 0, 928, 720}, {0, 0, 1366, 768}, {1, 296}},
        {"second screen", {1600, 36, 928, 720}, {1600, 0, 1024, 768}, {1888, 332}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const PxPoint at = view::centreOver(prompt, frame, c.board, c.available);
        EXPECT_EQ(at.x, c.client.x);
        EXPECT_EQ(at.y, c.client.y);
        const PxRect outer = view::grownBy(PxRect{at.x, at.y, prompt.width, prompt.height}, frame);
        EXPECT_TRUE(c.available.contains(outer));
    }
}

// The splash is drawn at the board's scale, so that the two look alike,
// unless the board's scale is not known before it opens: then at the largest
// at which it fits alone, as on sway, whose tile sets the board's.
TEST(Fit, TheTitleCardTakesTheBoardsScaleWhereItIsKnown) {
    const PxRect laptop{0, 88, 1366, 680}, at200{0, 88, 683, 296};
    EXPECT_DOUBLE_EQ(view::titleCardScale(kBoard, kSplash, kEdge, laptop, true), 680.0 / 720);
    EXPECT_DOUBLE_EQ(view::titleCardScale(kBoard, kSplash, kEdge, laptop, false), 1);
    EXPECT_DOUBLE_EQ(view::titleCardScale(kBoard, kSplash, kEdge, at200, false), 1);
    // Too small for the splash too: the largest that fits, edge included.
    EXPECT_DOUBLE_EQ(view::titleCardScale(kBoard, kSplash, kEdge, {0, 0, 400, 400}, false),
                     394.0 / 486);
}

}  // namespace
