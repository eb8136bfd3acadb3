// A finger on the board as the view layer plays it (TouchGestures in front
// of the router), and where the keyboard's menu comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder.h"
#include "view/boxes.h"
#include "view/menukey.h"
#include "view/router.h"
#include "view/touch.h"

namespace {

using tests::Forms;
using tests::Recorder;
using view::PointerAction;
using view::PointerEvent;
using view::PointerType;
using Calls = std::vector<std::string>;

constexpr int L = view::kLeftButton;

// A finger's events (the DOM's touch: the left button), `id` the finger.
PointerEvent finger(PointerAction action, float x, float y, int id = 1) {
    // A finger that moves is touching, so a move has the left button held; a lift or a cancel has
    // nothing held.
    const bool held = action == PointerAction::Down || action == PointerAction::Move;
    // Only a press and a lift change a button: a move gives button 0 with L held, a lift gives
    // button L with 0 held.
    const int button = action == PointerAction::Down || action == PointerAction::Up ? L : 0;
    return {action, button, held ? L : 0, 0, x, y, PointerType::Touch, id};
}
PointerEvent down(float x, float y, int id = 1) {
    return finger(PointerAction::Down, x, y, id);
}
PointerEvent move(float x, float y, int id = 1) {
    return finger(PointerAction::Move, x, y, id);
}
PointerEvent up(float x, float y, int id = 1) {
    return finger(PointerAction::Up, x, y, id);
}

// In twips, on the board's own surface and on its paddle.
constexpr float kSurfaceX = 3000, kSurfaceY = 4500;
constexpr float kPaddleX = 7000, kPaddleY = 9840;

// One step: an event at a time on the page's clock, or (no event) the
// platform's wake-up at that time.
struct Step {
    // Counted from whatever start the case likes; only the differences between steps matter, such
    // as 0 to 500 for a long press.
    double ms;
    bool wake = false;
    // Left at its default in a wake-up step, where it is not read.
    PointerEvent event{};
};
Step at(double ms, const PointerEvent& e) {
    return {ms, false, e};
}
Step wake(double ms) {
    return {ms, true, {}};
}

// The numbers in the cases sit on either side of the limits. A move of 100 twips on the paddle is
// within the slop of 150 and still clicks; 300 is past it, so the press is let go with "pressed
// none" and the finger steers from there. On the surface a move of 60 steers at once yet keeps the
// long press alive. When that fires, "up 2 0" comes at the finger's latest place, 3060, and the
// rest of that touch, its lift included, makes no calls.
struct Case {
    const char* what;
    std::vector<Step> steps;
    Calls calls;
};

// At 1 pixel a board pixel, the slop is 10 pixels: 150 twips.
const Case kCases[] = {
    {"a tap on the paddle presses it, a wobble within the slop included",
     {at(0, down(kPaddleX, kPaddleY)), at(60, move(kPaddleX + 100, kPaddleY)),
      at(90, up(kPaddleX + 100, kPaddleY))},
     {"pressed Command1", "pressed none", "click Command1"}},
    {"a drag that starts on the paddle steers, and presses nothing",
     {at(0, down(kPaddleX, kPaddleY)), at(30, move(kPaddleX + 300, kPaddleY)),
      at(60, move(9000, 9500)), at(90, up(9000, 9500))},
     {"pressed Command1", "pressed none", "move 1 0 7300 9840", "move 1 0 9000 9500",
      "up 1 0 9000 9500"}},
    {"a drag that starts on the surface steers from its first move",
     {at(0, down(kSurfaceX, kSurfaceY)), at(30, move(kSurfaceX + 50, kSurfaceY)),
      at(60, move(8000, kSurfaceY)), at(90, up(8000, kSurfaceY))},
     {"move 1 0 3050 4500", "move 1 0 8000 4500", "up 1 0 8000 4500"}},
    {"held still on the surface for half a second: the right button's release there, once",
     {at(0, down(kSurfaceX, kSurfaceY)), at(200, move(kSurfaceX + 60, kSurfaceY)), wake(499),
      wake(500), wake(700), at(800, move(9000, kSurfaceY)), at(900, up(9000, kSurfaceY))},
     {"move 1 0 3060 4500", "up 2 0 3060 4500"}},
    {"a finger that moved past the slop opens no menu",
     {at(0, down(kSurfaceX, kSurfaceY)), at(100, move(kSurfaceX + 400, kSurfaceY)), wake(600),
      at(700, up(kSurfaceX + 400, kSurfaceY))},
     {"move 1 0 3400 4500", "up 1 0 3400 4500"}},
    {"held on the paddle: no menu, as the right button there opens none; then a tap",
     {at(0, down(kPaddleX, kPaddleY)), wake(600), at(900, up(kPaddleX, kPaddleY))},
     {"pressed Command1", "pressed none", "click Command1"}},
    {"a second finger (a pinch) goes nowhere",
     {at(0, down(kSurfaceX, kSurfaceY)), at(10, down(kPaddleX, kPaddleY, 2)),
      at(20, move(kPaddleX + 500, kPaddleY, 2)), at(30, up(kPaddleX + 500, kPaddleY, 2)),
      at(40, move(kSurfaceX + 10, kSurfaceY)), at(50, up(kSurfaceX + 10, kSurfaceY))},
     {"move 1 0 3010 4500", "up 1 0 3010 4500"}},
    {"a cancelled touch clicks nothing, and its lift is no release",
     {at(0, down(kPaddleX, kPaddleY)), at(10, finger(PointerAction::Cancel, kPaddleX, kPaddleY)),
      at(20, up(kPaddleX, kPaddleY)), wake(600)},
     {"pressed Command1", "pressed none"}},
    {"the mouse is the router's: a drag from the paddle does not steer",
     {at(0, {PointerAction::Down, L, L, 0, kPaddleX, kPaddleY}),
      at(30, {PointerAction::Move, 0, L, 0, kSurfaceX, kSurfaceY}),
      at(60, {PointerAction::Up, L, 0, 0, kSurfaceX, kSurfaceY}), wake(600)},
     {"pressed Command1", "pressed none"}},
};

// The board's router with a finger's gestures in front, drawn at `scale`
// screen pixels a board pixel.
struct Fingers {
    // setScale takes screen pixels a twip, and a board pixel is 15 twips: at scale 1, 10 pixels
    // are 150 twips.
    explicit Fingers(double scale) { touch.setScale(scale / 15); }
    // The order of these members matters: they are made from the top down, and the router is given
    // the form, recorder and boxes above it, the gestures the router.
    Forms f;
    Recorder calls;
    const view::DesignBoxes boxes;
    view::PointerRouter router{f.board, calls, boxes};
    // It has the same recorder as the router, so calls made by either land in one list in the
    // order they came.
    view::TouchGestures touch{router, calls};
};

TEST(Touch, AFingerPlaysWhatTheMousePlays) {
    for (const Case& c : kCases) {
        // Made new for each case, so no finger, press or pending wake-up is left from the last
        // one.
        Fingers b(1);
        for (const Step& s : c.steps) {
            // A wake-up step acts as the platform's timer: it is passed on only if one is asked
            // for (wakeAt not negative) and its time has come. So wake(499) does nothing and
            // wake(500) opens the menu.
            if (!s.wake)
                b.touch.pointer(s.event, s.ms);
            else if (b.touch.wakeAt() >= 0 && s.ms >= b.touch.wakeAt())
                b.touch.wake(s.ms);
        }
        EXPECT_EQ(b.calls.calls, c.calls) << c.what;
    }
}

TEST(Touch, TheSlopIsTheScreensAndTheWakeUpOnlyForAFingerStillOnTheSurface) {
    // A board drawn at half size: 10 pixels are 300 twips.
    Fingers b(0.5);
    view::TouchGestures& touch = b.touch;
    // A reference to the recorder's list, so the checks below see the calls as they are added.
    const Calls& calls = b.calls.calls;
    // Below zero means that no wake-up is wanted.
    EXPECT_LT(touch.wakeAt(), 0);
    touch.pointer(down(kPaddleX, kPaddleY), 1000);
    EXPECT_LT(touch.wakeAt(), 0) << "on the paddle";
    // 250 twips are 8.3 pixels at half size, within the slop, so the lift still clicks; at full
    // size they would be 16.7 and a drag.
    touch.pointer(move(kPaddleX + 250, kPaddleY), 1010);
    touch.pointer(up(kPaddleX + 250, kPaddleY), 1020);
    EXPECT_EQ(calls, (Calls{"pressed Command1", "pressed none", "click Command1"}));
    touch.pointer(down(kSurfaceX, kSurfaceY), 2000);
    // The wake-up is set from the press's own time, for the surface only; the paddle above asked
    // for none.
    EXPECT_EQ(touch.wakeAt(), 2000 + view::kLongPressMs);
    touch.wake(2100);  // early: nothing
    // 400 twips are 13.3 pixels, past the slop: the wait for a long press is given up and the move
    // steers as usual.
    touch.pointer(move(kSurfaceX + 400, kSurfaceY), 2200);
    EXPECT_LT(touch.wakeAt(), 0) << "steering";
    EXPECT_EQ(calls.back(), "move 1 0 3400 4500");
}

// The keyboard's menu comes where the player looks.
TEST(MenuKey, AtTheFocusedControlElseThePointerElseTheMiddle) {
    Forms f;
    const view::DesignBoxes boxes;
    const auto& paddle = f.board.Command1;
    // The last point lies on the bottom edge itself: the client is 10800 high, so 10800 counts as
    // outside.
    const view::PointF over{500, 600}, outside{-10, 600}, below{500, 10800};
    view::PointF p = view::menuKeyPoint(f.board, boxes, &paddle, &over);
    // The focused paddle wins over a pointer that is on the board, and the menu comes at its
    // middle.
    EXPECT_EQ(p.x, paddle.Left + paddle.Width / 2);
    EXPECT_EQ(p.y, paddle.Top + paddle.Height / 2);
    p = view::menuKeyPoint(f.board, boxes, nullptr, &over);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 600);
    // With no focus and no usable pointer, whether outside, on the edge or null, the middle of the
    // client is left: 6960, 5400.
    for (const view::PointF* pointer :
         {&outside, &below, static_cast<const view::PointF*>(nullptr)}) {
        p = view::menuKeyPoint(f.board, boxes, nullptr, pointer);
        EXPECT_EQ(p.x, 13920 / 2);
        EXPECT_EQ(p.y, 10800 / 2);
    }
    // The paddle is still passed as the focused control, but once hidden it is passed over and the
    // pointer's place is used.
    f.board.Command1.Visible = false;
    p = view::menuKeyPoint(f.board, boxes, &paddle, &over);
    EXPECT_EQ(p.x, 500) << "a hidden control has no focus to show";
}

}  // namespace
