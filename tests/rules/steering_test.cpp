// Steering the paddle, the popup menu, and the program's end.
#include <gtest/gtest.h>

#include <string>

#include "game.h"

namespace {

using host::Int16;
using host::ScriptEvent;

// Sends pointer moves and button releases to the board's own handlers and checks the paddle, the
// popup menu and the program's end. The calls go through host.dispatch, as real events would. A
// menu choice has to be queued before the release, because the popup takes it while the handler
// runs.
void move(Game& g, float x) {
    g.host.dispatch([&] { g.board.Form_MouseMove(Int16(0), Int16(0), x, 5000); });
}
// The button is 1 for left, 2 for right and 4 for middle. The position is fixed, as these tests
// depend on the button alone.
void release(Game& g, int button) {
    g.host.dispatch([&] { g.board.Form_MouseUp(Int16(button), Int16(0), 3000, 5000); });
}

TEST(Steering, ThePaddleFollowsThePointerOnlyWhileABallIsInPlay) {
    const struct {
        float x;
        float left;  // with a ball in play; 6120: unmoved
    } cases[] = {{-256, 6120},           {-255.5f, -955.5f}, {0, -700},     {6000, 5300},
                 {12999.75f, 12299.75f}, {13000, 6120},      {1e30f, 6120}, {-1e30f, 6120}};
    for (const auto& c : cases) {
        Game idle;
        move(idle, c.x);
        EXPECT_EQ(idle.board.Command1.Left, 6120) << "before the serve, x " << c.x;

        Game g;
        g.serve("m");
        move(g, c.x);
        EXPECT_EQ(g.board.Command1.Left, c.left) << c.x;
        EXPECT_EQ(g.board.Command1.Top, 9720);
    }
}

TEST(Steering, BetweenBallsThePaddleStaysOnItsSpot) {
    Game g;
    g.serve("m");
    move(g, 2000);
    g.call(&Form1::ResetForServe);
    // If this move were taken, the paddle would stand at 8300.
    move(g, 9000);
    EXPECT_EQ(g.board.Command1.Left, 6120);
}

TEST(Menu, TheRightButtonOpensItAndChangesNothing) {
    for (const bool inPlay : {false, true}) {
        Game g;
        if (inPlay) g.serve("m");
        // Taken before any button, so that all three releases are measured against the same state.
        const std::string timers = g.timers();
        const int t = g.board.t, i = g.board.i;
        release(g, 1);
        release(g, 4);
        EXPECT_EQ(g.platform.count(ScriptEvent::Type::Popup), 0) << "left and middle do nothing";
        // No choice is queued, so the menu opens and closes with nothing picked.
        release(g, 2);
        EXPECT_EQ(g.platform.count(ScriptEvent::Type::Popup), 1);
        EXPECT_EQ(g.platform.log.back().text, "Menu");
        EXPECT_EQ(g.timers(), timers);
        EXPECT_EQ(g.board.t, t);
        EXPECT_EQ(g.board.i, i);
        EXPECT_FALSE(g.host.ended());
    }
}

TEST(Menu, ResetDuringPlayIsTheGameReset) {
    Game g;
    g.serve("m");
    g.tick(20);
    g.board.Shape1(4).Visible = false;
    g.platform.choices.push_back("&Reset");
    release(g, 2);
    EXPECT_EQ(g.timers(), "000000");
    EXPECT_EQ(g.bricks(), std::string(27, '1'));
    EXPECT_EQ(g.markers(), "111");
    EXPECT_EQ(g.board.t, 0);
    EXPECT_EQ(g.board.Shape2.Top, 9360);
}

// Both ways run with a ball in play, so there are timers that could still fire. Top is read after
// the end and again ten periods later.
TEST(Menu, ExitAndClosingEndTheProgramAtOnceWithoutAMessage) {
    const struct {
        const char* name;
        void (*end)(Game&);
    } ways[] = {{"Exit",
                 [](Game& g) {
                     g.platform.choices.push_back("E&xit");
                     release(g, 2);
                 }},
                {"close", [](Game& g) {
                     Int16 cancel;
                     g.host.dispatch([&] { g.board.Form_Unload(cancel); });
                 }}};
    for (const auto& way : ways) {
        Game g;
        g.serve("m");
        way.end(g);
        EXPECT_TRUE(g.platform.ended()) << way.name;
        EXPECT_EQ(g.platform.status(), 0);
        EXPECT_EQ(g.platform.count(ScriptEvent::Type::MsgBox), 0);
        const float top = g.board.Shape2.Top;
        g.tick(10);
        EXPECT_EQ(g.board.Shape2.Top, top) << "no timer fires after the end";
    }
}

}  // namespace
