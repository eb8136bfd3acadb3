/*
 * Drives view::PointerRouter with events already in twips, with no platform adapter in between,
 * and compares the strings a Recorder keeps with the calls expected. The table of cases covers the
 * grab, the paddle's press and click, and the splash's frame; separate tests cover hidden controls
 * and the Space key. The last test puts view::FormCalls in the Recorder's place, so that calls run
 * the forms' real handlers through the host, and looks at what changed on the forms.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder.h"
#include "view/boxes.h"
#include "view/router.h"

namespace {

using tests::Forms;
using tests::Recorder;
using view::PointerAction;
using view::PointerEvent;
using Calls = std::vector<std::string>;

constexpr int L = view::kLeftButton, R = view::kRightButton, M = view::kMiddleButton;

// Here and below, held is the state after the event: a first left press is down(L, L, ...), and
// its release is up(L, 0, ...). The router depends on this to tell a first press from a further
// one.
PointerEvent down(int button, int held, float x, float y, int shift = 0) {
    return {PointerAction::Down, button, held, shift, x, y};
}
// A move has no changed button; what the handler gets as its button is held, so L | R arrives as
// the 3 in "move 3 5 3000 100".
PointerEvent move(int held, float x, float y, int shift = 0) {
    return {PointerAction::Move, 0, held, shift, x, y};
}
PointerEvent up(int button, int held, float x, float y, int shift = 0) {
    return {PointerAction::Up, button, held, shift, x, y};
}

// Board, in twips of its client: its surface, the paddle, the score labels.
constexpr float kSurfaceX = 3000, kSurfaceY = 4500;
// The cases also use 100 twips to the right of this, which must still be on the paddle.
constexpr float kPaddleX = 7000, kPaddleY = 9840;
constexpr float kLabelX = 4300, kLabelY = 10300;  // Label2, the score
// Splash: the frame's own surface, a label and the logo on it.
constexpr float kFrameX = 7120, kFrameY = 3990;
constexpr float kTitleX = 3000, kTitleY = 1800;  // lblProductName
constexpr float kLogoX = 1000, kLogoY = 2000;

struct Case {
    const char* what;
    // Picks the form the events go to: the splash if true, else the board.
    bool splash;
    std::vector<PointerEvent> events;
    Calls calls;
};

// Two cases turn on held alone. A release that never came shows when a move has nothing held, or
// when a press has just its own button held: down(L, L) after down(L, L) drops the paddle's press
// ("pressed none", no click) and grabs anew. By contrast down(R, L | R) is a second button, so the
// first grab stays and the label under the pointer gets nothing.
const Case kCases[] = {
    {"a move over the surface steers, with the buttons held and the shift mask",
     false,
     {move(0, kSurfaceX, kSurfaceY), move(L | R, kSurfaceX, 100, view::kShiftKey | view::kAltKey)},
     {"move 0 0 3000 4500", "move 3 5 3000 100"}},
    {"moves over the labels and the paddle reach no handler",
     false,
     {move(0, kLabelX, kLabelY), move(0, 1500, 10300), move(0, kPaddleX, kPaddleY)},
     {}},
    {"the surface pressed keeps the pointer over a label, and past the window",
     false,
     {down(L, L, kSurfaceX, kSurfaceY), move(L, kLabelX, kLabelY), move(L, -4000, 20000),
      up(L, 0, kLabelX, kLabelY), move(0, kLabelX, kLabelY)},
     {"move 1 0 4300 10300", "move 1 0 -4000 20000", "up 1 0 4300 10300"}},
    {"a label pressed keeps the pointer over the surface",
     false,
     {down(L, L, kLabelX, kLabelY), move(L, kSurfaceX, kSurfaceY), up(L, 0, kSurfaceX, kSurfaceY),
      move(0, kSurfaceX, kSurfaceY)},
     {"move 0 0 3000 4500"}},
    {"each button's release on the surface with its code; one with no code calls nothing",
     false,
     {down(R, R, 10, 10), up(R, 0, 10, 10), down(M, M, 10, 10), up(M, 0, 10, 10),
      up(L, 0, 10, 10, view::kCtrlKey), down(0, 0, 10, 10), up(0, 0, 10, 10)},
     {"up 2 0 10 10", "up 4 0 10 10", "up 1 2 10 10"}},
    {"the grab lasts until the last button is up",
     false,
     {down(L, L, kSurfaceX, kSurfaceY), down(R, L | R, kLabelX, kLabelY),
      up(L, R, kLabelX, kLabelY), move(R, kLabelX, kLabelY), up(R, 0, kLabelX, kLabelY),
      move(0, kLabelX, kLabelY)},
     {"up 1 0 4300 10300", "move 2 0 4300 10300", "up 2 0 4300 10300"}},
    {"the paddle clicks on a left press and release on it, drawn down meanwhile",
     false,
     {down(L, L, kPaddleX, kPaddleY), move(L, kPaddleX + 100, kPaddleY),
      up(L, 0, kPaddleX + 100, kPaddleY)},
     {"pressed Command1", "pressed none", "click Command1"}},
    {"the paddle dragged off shows up, back on down, released off does not click",
     false,
     {down(L, L, kPaddleX, kPaddleY), move(L, kSurfaceX, kSurfaceY), move(L, kPaddleX, kPaddleY),
      move(L, kSurfaceX, kSurfaceY), up(L, 0, kSurfaceX, kSurfaceY)},
     {"pressed Command1", "pressed none", "pressed Command1", "pressed none"}},
    {"the right and middle buttons do not click the paddle",
     false,
     {down(R, R, kPaddleX, kPaddleY), up(R, 0, kPaddleX, kPaddleY), down(M, M, kPaddleX, kPaddleY),
      up(M, 0, kPaddleX, kPaddleY)},
     {}},
    {"a left press that started on the surface does not click the paddle",
     false,
     {down(L, L, kSurfaceX, kSurfaceY), move(L, kPaddleX, kPaddleY), up(L, 0, kPaddleX, kPaddleY)},
     {"move 1 0 7000 9840", "up 1 0 7000 9840"}},
    {"a release lost to a dialog: the next move with nothing held is the surface's again",
     false,
     {down(L, L, kLabelX, kLabelY), move(0, kSurfaceX, kSurfaceY)},
     {"move 0 0 3000 4500"}},
    {"a release lost to a dialog: the next first press starts afresh",
     false,
     {down(L, L, kPaddleX, kPaddleY), down(L, L, kSurfaceX, kSurfaceY),
      up(L, 0, kSurfaceX, kSurfaceY)},
     {"pressed Command1", "pressed none", "up 1 0 3000 4500"}},
    {"a cancel drops the grab and the press without a click",
     false,
     {down(L, L, kPaddleX, kPaddleY), {PointerAction::Cancel}, up(L, 0, kPaddleX, kPaddleY)},
     {"pressed Command1", "pressed none"}},
    {"the frame's own surface clicks; the release may land on a label of it",
     true,
     {down(L, L, kFrameX, kFrameY), up(L, 0, kFrameX, kFrameY), down(L, L, kFrameX, kFrameY),
      up(L, 0, kTitleX, kTitleY)},
     {"click Frame1", "click Frame1"}},
    {"a label or the logo on the frame does not hand over, nor a release past the frame",
     true,
     {down(L, L, kTitleX, kTitleY), up(L, 0, kTitleX, kTitleY), down(L, L, kLogoX, kLogoY),
      up(L, 0, kFrameX, kFrameY), down(L, L, kFrameX, kFrameY), up(L, 0, 7300, kFrameY),
      down(R, R, kFrameX, kFrameY), up(R, 0, kFrameX, kFrameY)},
     {}},
};

TEST(Router, RoutesThePointerAsTheDesktopDoes) {
    for (const Case& c : kCases) {
        // Forms, recorder and router are new for each case, since some cases end with events that
        // would leave a grab behind if the router had a fault, and the next case would then fail
        // instead.
        Forms f;
        Recorder calls;
        const view::DesignBoxes boxes;
        const host::Form& form = c.splash ? static_cast<host::Form&>(f.splash) : f.board;
        view::PointerRouter router(form, calls, boxes);
        for (const PointerEvent& e : c.events) router.pointer(e);
        // The whole list is compared, so an extra call or a wrong order fails as well as a missing
        // one.
        EXPECT_EQ(calls.calls, c.calls) << c.what;
    }
}

TEST(Router, AHiddenControlTakesNothing) {
    Forms f;
    Recorder calls;
    const view::DesignBoxes boxes;
    view::PointerRouter router(f.board, calls, boxes);
    // hit gives the control under a point in twips of the client, and null where the form's own
    // surface takes the pointer.
    EXPECT_EQ(router.hit(kLabelX, kLabelY), &f.board.Label2);
    f.board.Label2.Visible = false;
    EXPECT_EQ(router.hit(kLabelX, kLabelY), nullptr);
    // With the label hidden the surface beneath it takes the move, which makes the one line
    // expected at the end.
    router.pointer(move(0, kLabelX, kLabelY));
    // A frame hidden hides what it holds.
    view::PointerRouter card(f.splash, calls, boxes);
    EXPECT_EQ(card.hit(kTitleX, kTitleY), &f.splash.lblProductName);
    f.splash.Frame1.Visible = false;
    // The label's own Visible was not touched; hiding its frame is enough.
    EXPECT_EQ(card.hit(kTitleX, kTitleY), nullptr);
    // Both routers write to the one recorder, but hit makes no calls, so the list holds the
    // board's move and nothing else.
    EXPECT_EQ(calls.calls, Calls{"move 0 0 4300 10300"});
}

TEST(Router, SpaceOnTheFocusedPaddlePressesAndClicksIt) {
    Forms f;
    Recorder calls;
    const view::DesignBoxes boxes;
    view::PointerRouter router(f.board, calls, boxes);
    using view::KeyAction;
    // The arguments are the action, whether it is a key repeat, and the control with the focus, or
    // null for none.
    router.key(KeyAction::Down, false, &f.board.Command1);
    router.key(KeyAction::Down, true, &f.board.Command1);
    // A release marked as a repeat must not click: Qt, for one, sends release and press pairs
    // while a key is held down.
    router.key(KeyAction::Up, true, &f.board.Command1);
    EXPECT_EQ(calls.calls, Calls{"pressed Command1"}) << "a key repeat is no new press";
    // The real release lets the paddle up first and clicks second, the same order as the mouse
    // gives.
    router.key(KeyAction::Up, false, &f.board.Command1);
    // The parentheses keep the macro from taking the commas inside the braces for its own.
    EXPECT_EQ(calls.calls, (Calls{"pressed Command1", "pressed none", "click Command1"}));
    calls.calls.clear();
    // Up with no down, Space on a label or no focus, and on a hidden paddle: nothing.
    router.key(KeyAction::Up, false, &f.board.Command1);
    // A label with the focus takes neither the press nor the click.
    router.key(KeyAction::Down, false, &f.board.Label1);
    router.key(KeyAction::Up, false, &f.board.Label1);
    router.key(KeyAction::Down, false, nullptr);
    // The paddle is still passed as the focused control below; being hidden is what makes the
    // router ignore the key.
    f.board.Command1.Visible = false;
    router.key(KeyAction::Down, false, &f.board.Command1);
    router.key(KeyAction::Up, false, &f.board.Command1);
    EXPECT_EQ(calls.calls, Calls{});
}

// The router's calls reach the handlers through the host: a click by the
// control's kind, the right button's release opens the menu.
TEST(Router, FormCallsRunTheHandlersOfTheKind) {
    Forms f;
    // The splash is shown first, so that finding it hidden at the end says something.
    f.host.dispatch([&] { f.splash.Show(); });
    view::FormCalls board(f.host, f.board);
    // Queued before the click, because the paddle's click asks the player for a text and takes the
    // answer from here.
    f.platform.answers.push_back("e");
    board.click(f.board.Command1);
    EXPECT_EQ(f.board.sp, 100);
    EXPECT_TRUE(f.board.Timer5.Enabled);
    // The handler moves the paddle with the pointer: at 5000 its left edge comes to 4300, 700
    // twips to the left.
    board.mouseMove(0, 0, 5000, 100);
    EXPECT_EQ(f.board.Command1.Left, 4300);
    // The place does not matter to the check: one release of the right button opens one popup
    // menu.
    board.mouseUp(view::kRightButton, 0, 10, 10);
    EXPECT_EQ(f.platform.count(host::ScriptEvent::Type::Popup), 1);
    board.click(f.board.Label1);  // takes no click
    view::FormCalls card(f.host, f.splash);
    // The test never shows the board itself, so it is this click that shows the board and hides
    // the splash.
    card.click(f.splash.Frame1);
    EXPECT_TRUE(f.board.visible());
    EXPECT_FALSE(f.splash.visible());
}

}  // namespace
