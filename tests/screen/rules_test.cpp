#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "host/scheduler.h"
#include "recorder.h"
#include "view/lines.h"
#include "view/repaint.h"
#include "view/titlecard.h"
#include "view/twips.h"
#include "view/wakeup.h"

namespace {

using Lines = std::vector<std::string_view>;

TEST(LineBreaks, CharacterThirteenAloneAndCrLfAndLfEachBreakOnce) {
    struct Case {
        std::string_view text;
        Lines lines;
        std::string_view withLineFeeds;
    } const cases[] = {
        {"Score", {"Score"}, "Score"},
        {"a\rb", {"a", "b"}, "a\nb"},
        {"a\r\nb", {"a", "b"}, "a\nb"},
        {"a\nb", {"a", "b"}, "a\nb"},
        {"a\r\rb", {"a", "", "b"}, "a\n\nb"},
        {"a\n\rb", {"a", "", "b"}, "a\n\nb"},  // LF then CR: two breaks
        {"a\r", {"a", ""}, "a\n"},
        {"", {""}, ""},
        {std::string_view("a\0\rb", 4),
         {std::string_view("a\0", 2), "b"},
         std::string_view("a\0\nb", 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view::splitLines(c.text), c.lines);
        EXPECT_EQ(view::withLineFeeds(c.text), c.withLineFeeds);
        EXPECT_EQ(view::splitLines(view::withLineFeeds(c.text)), c.lines);
    }
}

TEST(Twips, FifteenToAPixelAtEveryScale) {
    EXPECT_DOUBLE_EQ(view::toPixels(13920, 1), 928);
    EXPECT_DOUBLE_EQ(view::toPixels(6840, 0.5), 228);
    EXPECT_FLOAT_EQ(view::toTwips(200, 1), 3000);
    EXPECT_FLOAT_EQ(view::toTwips(300, 1.5), 3000);
    // Points at 96 dpi: 18 points are 24 px, 9.75 are 13.
    EXPECT_EQ(view::pixelSize(18, 1), 24);
    EXPECT_EQ(view::pixelSize(9.75f, 1), 13);
    EXPECT_EQ(view::pixelSize(18, 0.5), 12);
    EXPECT_EQ(view::pixelSize(1, 0.1), 1);
}

TEST(TitleCard, TheSplashIsDrawnAtTheScaleOfTheBoard) {
    tests::Forms f;
    EXPECT_TRUE(view::isTitleCard(f.splash));
    EXPECT_FALSE(view::isTitleCard(f.board));
    const view::Layout layout{Form1::kClientWidth, Form1::kClientHeight};
    const view::TwipsSize card = view::fitClient(f.splash, layout);
    EXPECT_EQ(card.width, 13920);
    EXPECT_EQ(card.height, 10800);
    const view::TwipsSize own = view::fitClient(f.splash, {});
    EXPECT_EQ(own.width, f.splash.ClientWidth);
    const view::TwipsSize board = view::fitClient(f.board, {1, 1});
    EXPECT_EQ(board.width, 13920);
}

// A view that keeps the area each write asks to repaint, before and after.
class Areas final : public host::FormView {
public:
    std::vector<std::string> areas;
    void controlChanging(host::Control& c, host::Prop p) override { note("old", c, p); }
    void controlChanged(host::Control& c, host::Prop p) override { note("new", c, p); }
    void showForm() override {}
    void hideForm() override {}

private:
    void note(const char* when, const host::Control& c, host::Prop p) {
        if (!view::repaints(c, p)) return;
        const host::RectF r = view::repaintArea(c, m_boxes);
        areas.push_back(std::string(when) + " " + c.name() + " " +
                        std::to_string(static_cast<int>(r.left)) + "," +
                        std::to_string(static_cast<int>(r.top)));
    }
    view::DesignBoxes m_boxes;
};

TEST(Repaint, AWriteRepaintsTheOldAndTheNewAreaOfWhatShows) {
    tests::Forms f;
    Areas view;
    f.board.setView(&view);
    f.board.Shape2.Left = 7000;
    f.board.Shape1(4).Visible = false;
    f.board.Label2.Caption = "10";
    f.board.Timer1.Enabled = true;  // a timer shows nowhere
    f.board.Shape2.Left = 7000;     // no change, no repaint
    f.board.setView(nullptr);
    EXPECT_EQ(view.areas,
              (std::vector<std::string>{"old Shape2 6840,9360", "new Shape2 7000,9360",
                                        "old Shape1(4) 6240,1440", "new Shape1(4) 6240,1440",
                                        "old Label2 3960,10080", "new Label2 3960,10080"}));
    // A frame's control lies where the frame puts it.
    EXPECT_EQ(view::clientBounds(f.splash.lblVersion).left, 120 + 5115);
}

TEST(Repaint, TheAreaCoversWholeDevicePixelsWithAMarginForInk) {
    const host::RectF ball{6840, 9360, 375, 375};  // 456, 624; 25 x 25 px
    struct Case {
        double scale, ratio;
        int originX;
        view::PixelRect pixels;
    } const cases[] = {
        {1, 1, 0, {455, 623, 28, 28}},
        {1, 2, 0, {455, 623, 28, 28}},    // every logical pixel is whole device ones
        {1, 1.5, 0, {454, 622, 30, 30}},  // on the even pixels, where 1.5 lands whole
        {1, 1, 3, {458, 623, 28, 28}},    // a title card's edge before its client
        {0.5, 1, 0, {227, 311, 16, 16}},  // 228, 312; 12.5 px: to 241 then a margin
    };
    for (const Case& c : cases)
        EXPECT_EQ(view::repaintPixels(ball, c.scale, c.ratio, c.originX, 0), c.pixels)
            << c.scale << " " << c.ratio;
}

TEST(LatePeriods, AWakeUpRunsThePeriodItIsInOnce) {
    struct Case {
        long long target, now, run;
    } const cases[] = {
        {30, 30, 30},      // on time
        {30, 29, 30},      // a little early: as if on time
        {30, 16, 30},      // early by less than a period
        {30, 15, -1},      // a whole period early: a long wait in steps, armed again
        {30, 44, 30},      // late within the period
        {30, 45, 45},      // a period late: that period, the one missed dropped
        {30, 2031, 2025},  // a 2 s stall: the period of now
    };
    for (const Case& c : cases)
        EXPECT_EQ(view::periodToRun(c.target, c.now), c.run) << c.target << " at " << c.now;
}

// A clock whose timer fires when the test says, late or not, and runs what
// the rule says: as every platform's clock does.
class StalledClock final : public host::Clock {
public:
    long long now = 0;
    long long nowMs() const override { return now; }
    void wakeAt(long long periodStartMs) override { target = periodStartMs; }
    void fire() {
        const long long period = view::periodToRun(target, now);
        if (period >= 0) runPeriod(period);
    }
    long long target = -1;
};

class Count final : public host::TimerDispatch {
public:
    int ticks = 0;
    void dispatchTimer(host::Timer&) override { ++ticks; }
};

TEST(LatePeriods, AStallOfTwoSecondsCostsTwoSecondsOfPlay) {
    StalledClock clock;
    Count count;
    host::Scheduler scheduler(count, clock);
    host::Timer mover;
    mover.Interval = 4;
    scheduler.add(mover);
    mover.Enabled = true;
    for (int k = 0; k < 10; ++k) {
        clock.now = clock.target;
        clock.fire();
    }
    EXPECT_EQ(count.ticks, 10);
    // The page's timer is held back 2 s: one tick at its end, then on as before.
    clock.now = clock.target + 2000;
    clock.fire();
    EXPECT_EQ(count.ticks, 11);
    const long long resumed = clock.target;
    EXPECT_GT(resumed, clock.now);
    EXPECT_LE(resumed, clock.now + host::kCommonPeriodMs);
    for (int k = 0; k < 10; ++k) {
        clock.now = clock.target;
        clock.fire();
    }
    EXPECT_EQ(count.ticks, 21);
}

}  // namespace
