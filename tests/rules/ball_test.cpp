// The ball in play: the movers, the bounce rules, brick hits, ball loss and
// the board clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game.h"

namespace {

using host::ScriptEvent;

// A ball in play (answered "m") put at a position with the given movers
// ("1000" = Timer1 only) and heading; optionally with every brick hidden.
struct Play : Game {
    // The serve comes first because it starts the game and its timers; place() then overrides the
    // ball, the four movers and the heading. Timer5 and Timer6 stay on from the serve, so a later
    // tick() runs the rules and the hits as well.
    explicit Play(float left, float top, const char* movers = "1000", const char* heading = "u") {
        serve("m");
        place(left, top, movers, heading);
    }
    // Writes the controls directly, so no handler has run for the new position yet. movers must
    // hold at least four characters, as four are read; a '1' switches the timer on and anything
    // else switches it off.
    void place(float left, float top, const char* movers, const char* heading) {
        board.Shape2.Left = left;
        board.Shape2.Top = top;
        host::Timer* t[] = {&board.Timer1, &board.Timer2, &board.Timer3, &board.Timer4};
        for (int k = 0; k < 4; ++k) t[k]->Enabled = movers[k] == '1';
        board.ud = heading;
    }
    // Takes the bricks out of play for cases that are about a wall alone.
    void hideBricks() {
        for (host::Shape& b : board.Shape1) b.Visible = false;
    }
    std::string movers() const { return timers().substr(0, 4); }
    // Runs the Timer5 handler once by hand. No mover steps and Timer6 does not run, so the ball is
    // judged exactly where place() put it and the bricks stay as they were.
    std::string rules() {
        call(&Form1::Timer5_Timer);
        return movers();
    }
};

TEST(Movers, EachStepsDiagonallyBySp) {
    const struct {
        void (Form1::*tick)();
        float dx, dy;
    } movers[] = {{&Form1::Timer1_Timer, 150, -150},
                  {&Form1::Timer2_Timer, -150, -150},
                  {&Form1::Timer3_Timer, -150, 150},
                  {&Form1::Timer4_Timer, 150, 150}};
    for (const auto& m : movers) {
        // The movers are off because the handler under test is called directly; nothing else may
        // shift the ball.
        Play p(5000, 5000, "0000");
        p.call(m.tick);
        EXPECT_EQ(p.board.Shape2.Left, 5000 + m.dx);
        EXPECT_EQ(p.board.Shape2.Top, 5000 + m.dy);
        p.board.sp = 100;  // read on every tick
        p.call(m.tick);
        // The second step is 100 instead of 150, so the total is 250: for dx = 150 that is 150 *
        // 250 / 150, giving Left 5250, and for dx = -150 it gives 4750.
        EXPECT_EQ(p.board.Shape2.Left, 5000 + m.dx * 250 / 150);
    }
}

TEST(Movers, ArithmeticIsSinglePrecision) {
    // Near 1e8 single-precision values are 8 apart, so 100000150 cannot be held and rounds to
    // 100000152. Arithmetic carried out and kept in double would end at 100000150 and fail.
    Play p(1e8f, 0.1f, "0000");
    p.call(&Form1::Timer4_Timer);
    EXPECT_EQ(p.board.Shape2.Left, 1e8f + 150.0f);  // 100000152 in single precision
    EXPECT_EQ(p.board.Shape2.Top, 0.1f + 150.0f);
}

TEST(Movers, FirstStepFromTheServeSpotGoesUpAndRight) {
    Game g;
    g.serve("m");
    g.tick();
    // One step of 150 from the serve spot 6840,9360: right to 6990 and up to 9210.
    EXPECT_EQ(g.board.Shape2.Left, 6990);
    EXPECT_EQ(g.board.Shape2.Top, 9210);
    EXPECT_EQ(g.timers(), "100011") << "no rule fires at the serve spot";
}

// One row: the state before a single Timer5 tick and the movers expected after it. Both mover
// strings list Timer1 to Timer4 from left to right.
struct Bounce {
    const char* name;
    float left, top;
    const char* movers;
    const char* heading;
    bool bricks;  // visible
    const char* after;
};

TEST(Bounce, OneTimer5Tick) {
    // The corner rows at the end fix the order of the rules. At -241,-1 the top wall turns 0100
    // into 0010, and the left wall, with heading "u", then makes it 1000; the other way round it
    // would end at 0001. At 13321,1000 the right wall turns 1000 into 0100 and the brick turns
    // that into 0010; with the brick first it would end at 0100.
    const Bounce cases[] = {
        // Side walls read only the heading; equality never fires.
        {"right wall exactly", 13320, 5000, "1000", "u", true, "1000"},
        {"right wall heading up", 13321, 5000, "1000", "u", true, "0100"},
        {"right wall heading down", 13321, 5000, "0001", "d", true, "0010"},
        {"right wall with any mover", 13321, 5000, "0010", "u", true, "0100"},
        {"right wall, no heading yet", 13321, 5000, "1000", "", true, "1000"},
        {"left wall exactly", -240, 5000, "0100", "u", true, "0100"},
        {"left wall heading up", -241, 5000, "0100", "u", true, "1000"},
        {"left wall heading down", -241, 5000, "0010", "d", true, "0001"},
        // The top wall reads only the movers.
        {"top wall exactly", 5000, 0, "0100", "d", false, "0100"},
        {"top wall up-left", 5000, -1, "0100", "d", false, "0010"},
        {"top wall up-right", 5000, -1, "1000", "d", false, "0001"},
        {"top wall, two movers: Timer2 wins", 5000, -1, "1100", "d", false, "0010"},
        {"top wall, Timer1 and Timer3", 5000, -1, "1010", "u", false, "0001"},
        {"top wall, no mover", 5000, -1, "0000", "u", false, "0000"},
        {"no mover: a side wall can enable one", 13321, 5000, "0000", "u", true, "0100"},
        // The paddle at 6120: its window is 6000 ... 7680, both ends excluded.
        {"paddle at Top 9360 exactly", 6840, 9360, "0001", "d", true, "0001"},
        {"paddle down-right", 6840, 9361, "0001", "d", true, "1000"},
        {"paddle down-left", 6840, 9361, "0010", "d", true, "0100"},
        {"paddle far below", 6840, 1e6f, "0010", "d", true, "0100"},
        {"paddle left bound", 6000, 9400, "0001", "d", true, "0001"},
        {"paddle inside left bound", 6001, 9400, "0001", "d", true, "1000"},
        {"paddle right bound", 7680, 9400, "0001", "d", true, "0001"},
        {"paddle inside right bound", 7679, 9400, "0001", "d", true, "1000"},
        {"paddle needs heading down", 6840, 9400, "0001", "u", true, "0001"},
        {"paddle, two movers: Timer4 wins", 6840, 9400, "0011", "d", true, "1000"},
        // Brick 0 (0, 1440): window Top < 2160, -130 < Left < 1330.
        {"brick from below", 500, 2159, "1000", "u", true, "0001"},
        {"brick, Top exactly on the bound", 500, 2160, "1000", "u", true, "1000"},
        {"brick left bound", -130, 2000, "1000", "u", true, "1000"},
        {"brick inside left bound", -129, 2000, "1000", "u", true, "0001"},
        {"brick right bound", 1330, 2000, "0100", "u", true, "0100"},
        {"brick inside right bound", 1329, 2000, "0100", "u", true, "0010"},
        {"brick while moving down", 500, 2000, "0001", "d", true, "0001"},
        {"brick needs heading up", 500, 2000, "1000", "d", true, "1000"},
        {"hidden brick", 500, 2000, "1000", "u", false, "1000"},
        {"brick entered from the side", 500, 1000, "0100", "u", true, "0010"},
        {"two bricks of a column at once", 500, 1000, "0100", "u", true, "0010"},
        {"between two columns", 1400, 1000, "0100", "u", true, "0100"},
        // Rules in one tick act on what the groups before them left.
        {"top-left corner ends up-right", -241, -1, "0100", "u", true, "1000"},
        {"top-left, back inside the left wall", -240, -1, "1000", "u", true, "0001"},
        {"right wall and a brick end down-left", 13321, 1000, "1000", "u", true, "0010"},
    };
    for (const Bounce& c : cases) {
        // A new game for each row, so movers or hidden bricks from one case cannot reach the next.
        Play p(c.left, c.top, c.movers, c.heading);
        // Must come before rules(), as visible bricks could have a hand in the turn.
        if (!c.bricks) p.hideBricks();
        EXPECT_EQ(p.rules(), c.after) << c.name;
        // Expected to be 27 in every row, whether a brick turned the ball or not.
        EXPECT_EQ(p.board.i, 27) << c.name;
        EXPECT_EQ(p.board.ud, c.heading) << "the rules never write the heading";
        EXPECT_EQ(p.timers().substr(4), "11") << "Timer5 and Timer6 are left alone";
    }
}

TEST(Bounce, HeadingLagsOneRuleTickAfterAPaddleTurn) {
    Play p(6840, 9400, "0001", "d");
    EXPECT_EQ(p.rules(), "1000");
    // Still "d" until Timer6 runs: a right-wall crossing turns it down-left.
    p.board.Shape2.Left = 13321;
    // Left 13321 is one past the right wall, and Top 5000 is clear of the paddle, the bricks and
    // the top wall, so only the side wall can act.
    p.board.Shape2.Top = 5000;
    // The stale "d" decides this: with heading "u" the same wall would give 0100.
    EXPECT_EQ(p.rules(), "0010");
    p.call(&Form1::Timer6_Timer);
    // Timer3 is the mover now, so the heading is "d" again; the short upward turn never showed in
    // it.
    EXPECT_EQ(p.board.ud, "d");
}

TEST(Bounce, BeyondASideWallTheRunningMoverKeepsTicking) {
    // The first step ends at 13350, still past the wall at 13320, so the rule fires and picks
    // Timer2, which is already running. That must neither stop it nor cost it a step: the ball
    // goes on to 13200 and 13050.
    Play p(13500, 5000, "0100", "u");
    for (int k = 1; k <= 3; ++k) {
        p.tick();
        EXPECT_EQ(p.board.Shape2.Left, 13500 - 150.0f * k);
        EXPECT_EQ(p.movers(), "0100");
    }
}

TEST(Heading, FollowsTheMoversWithUpWinning) {
    // "1010" has an up mover and a down mover on, and up wins. With no mover on the heading keeps
    // its old value, even the empty one.
    const struct {
        const char* movers;
        const char* before;
        const char* after;
    } cases[] = {{"0100", "d", "u"}, {"0001", "u", "d"}, {"1010", "d", "u"},
                 {"0010", "u", "d"}, {"0000", "d", "d"}, {"0000", "", ""}};
    for (const auto& c : cases) {
        Play p(5000, 5000, c.movers, c.before);
        p.call(&Form1::Timer6_Timer);
        EXPECT_EQ(p.board.ud, c.after) << c.movers;
    }
}

TEST(Hits, BrickWindowBounds) {
    // The same bounds as for brick 0 in the bounce table, all excluded: Top 2160, Left -130 and
    // Left 1330. If the two sets drifted apart, a ball could turn without a hit or hit without
    // turning.
    const struct {
        float left, top;
        bool hit;
    } cases[] = {{500, 2159, true},   {500, 2160, false}, {-129, 2000, true},
                 {-130, 2000, false}, {1329, 2000, true}, {1330, 2000, false}};
    for (const auto& c : cases) {
        Play p(c.left, c.top, "1000");
        p.call(&Form1::Timer6_Timer);
        EXPECT_EQ(p.bricks()[0], c.hit ? '0' : '1') << c.left << "," << c.top;
        EXPECT_EQ(p.beeps(), c.hit ? 1 : 0);
        EXPECT_EQ(p.board.s, c.hit ? 10 : 0);
        EXPECT_EQ(p.board.Label2.Caption.get(), c.hit ? "10" : "0");
        EXPECT_EQ(p.board.j, c.hit ? 1 : 0);
        EXPECT_EQ(p.board.i, 27);
    }
}

TEST(Hits, AColumnOfThreeInOneTick) {
    // Top 700 is inside the windows of all three bricks stacked at this Left. They are nine apart
    // in the string: 4, 13 and 22.
    Play p(6840, 700);
    p.call(&Form1::Timer6_Timer);
    EXPECT_EQ(p.bricks(), "111101111111101111111101111");
    EXPECT_EQ(p.beeps(), 3);
    EXPECT_EQ(p.board.s, 30);
    EXPECT_EQ(p.board.Label2.Caption.get(), "30");
    EXPECT_EQ(p.board.j, 3);
    // Only Timer6 was called; turning is left to Timer5.
    EXPECT_EQ(p.movers(), "1000") << "hits never turn the ball";
}

TEST(Hits, TheStripBetweenColumnsAndHiddenBricksScoreNothing) {
    // 7570 ends one column's window and 7670 starts the next, both excluded, with 7620 midway. Top
    // -3000 is high enough for every row of bricks, so Left alone decides.
    for (float left : {7570.0f, 7620.0f, 7670.0f}) {
        Play p(left, -3000);
        p.call(&Form1::Timer6_Timer);
        EXPECT_EQ(p.bricks(), std::string(27, '1')) << left;
        EXPECT_EQ(p.beeps(), 0);
    }
    // The ball stays put for both calls, so the second finds it in the same window with the brick
    // already hidden: one beep and 10, not 20.
    Play p(500, 2000);
    p.call(&Form1::Timer6_Timer);
    p.call(&Form1::Timer6_Timer);
    EXPECT_EQ(p.beeps(), 1) << "a hidden brick is never hit again";
    EXPECT_EQ(p.board.s, 10);
}

TEST(Hits, MoversRulesThenHitsInOnePeriod) {
    // Moving up into brick 4's window: Timer5 turns the ball before Timer6
    // knocks the brick out, so it rebounds from the brick it hits.
    Play p(6840, 2300);
    // The step takes Top from 2300 to 2150, under the bound of 2160. If Timer6 ran before Timer5
    // the brick would already be hidden and the ball would fly on through.
    p.tick();
    EXPECT_EQ(p.board.Shape2.Top, 2150);
    EXPECT_EQ(p.movers(), "0001");
    EXPECT_EQ(p.bricks()[4], '0');
    EXPECT_EQ(p.board.s, 10);
}

TEST(Loss, PaddleWindowBoundsAtTheBottom) {
    // Here 6000 and 7680 still count as over the paddle, while the bounce rule excludes them. A
    // ball exactly on either bound is therefore neither turned nor lost in that tick. At Top 9360
    // nothing is lost, however far away the paddle is.
    const struct {
        float left, top;
        bool lost;
    } cases[] = {{5999, 9361, true},  {6000, 9361, false}, {7681, 9361, true},
                 {7680, 9361, false}, {0, 9360, false},    {13000, 9360, false}};
    for (const auto& c : cases) {
        Play p(c.left, c.top, "0010", "d");
        p.call(&Form1::Timer6_Timer);
        EXPECT_EQ(p.beeps(), c.lost ? 4 : 0) << c.left << "," << c.top;
        // A loss stops all six timers; otherwise they stay as placed, Timer3 with Timer5 and
        // Timer6.
        EXPECT_EQ(p.timers(), c.lost ? "000000" : "001011");
    }
}

TEST(Loss, ALostBallGoesBackAndKeepsTheGame) {
    Play p(100, 9500, "0010", "d");
    // Moved off its start so that its return to 6120 below can be seen.
    p.board.Command1.Left = 9000;
    // One hidden brick, a score of 10 and the caption "10" go together, as after one real hit; the
    // loss must leave the score and the caption alone.
    p.board.Shape1(5).Visible = false;
    p.board.s = 10;
    p.board.Label2.Caption = "10";
    // The step ends at -50,9650: below 9360, far from the paddle and not yet past the left wall at
    // -240.
    p.tick();
    EXPECT_EQ(p.beeps(), 4);
    EXPECT_EQ(p.timers(), "000000");
    EXPECT_EQ(p.board.Shape2.Left, 6840);
    EXPECT_EQ(p.board.Shape2.Top, 9360);
    EXPECT_EQ(p.board.Command1.Left, 6120);
    EXPECT_EQ(p.board.Command1.Caption.get(), "START");
    EXPECT_EQ(p.board.t, 1);
    EXPECT_EQ(p.markers(), "011");
    EXPECT_EQ(p.board.s, 10);
    EXPECT_EQ(p.board.j, 1) << "the count still runs after the loss";
    p.press();
    // The one prompt is from the serve in the constructor.
    EXPECT_EQ(p.platform.count(ScriptEvent::Type::InputBox), 1) << "no prompt for ball 2";
    EXPECT_EQ(p.board.t, 2);
}

TEST(Clear, TheLastBrickEndsTheGameInTheSameTick) {
    Play p(12500, 0);  // in brick 26's window
    // Leaves only brick 26. With 260 set below, the last hit brings the score to the full 270.
    for (int k = 0; k < 26; ++k) p.board.Shape1(k).Visible = false;
    p.board.s = 260;
    // No tick may run while the message is open, however long it stays.
    std::string seen;
    // The handler is called while the message is being shown, so ticking from inside it imitates a
    // player who leaves the box open. If no message came, seen would stay empty and the check
    // would fail too.
    p.platform.onEvent = [&](const ScriptEvent& e) {
        if (e.type != ScriptEvent::Type::MsgBox) return;
        const float left = p.board.Shape2.Left;
        p.tick(50);
        seen = p.board.Shape2.Left == left ? "still" : "moved";
    };
    p.tick();
    EXPECT_EQ(seen, "still");
    ASSERT_EQ(p.platform.count(ScriptEvent::Type::MsgBox), 1);
    // Read from the back of the log, so the message must also be the last event of the tick.
    EXPECT_EQ(p.platform.log.back().text, "CONGRATS!!!\rYour Score is:  270");
    EXPECT_EQ(p.board.t, 0);
    EXPECT_EQ(p.bricks(), std::string(27, '1'));
    EXPECT_EQ(p.markers(), "111");
    EXPECT_EQ(p.board.Label2.Caption.get(), "0");
    EXPECT_EQ(p.timers(), "000000");
    // With the timers off, a hundred periods must leave the ball at the serve spot.
    p.tick(100);
    EXPECT_EQ(p.board.Shape2.Top, 9360);
}

TEST(Game, FromTheFirstServeToTheGameEnd) {
    // Steering under the ball for a number of periods per ball, then away: a
    // long follow clears the board with balls left, a short one loses three.
    for (const int follow : {100000, 300}) {
        Game g;
        std::string ending;
        // -1 is no possible score, so a message that never came cannot pass for one.
        int scoreAtEnd = -1;
        g.platform.onEvent = [&](const ScriptEvent& e) {
            if (e.type == ScriptEvent::Type::MsgBox) {
                ending = e.text;
                // Taken while the message is open, because the board is reset for a new game once
                // it closes.
                scoreAtEnd = g.board.s;
            }
        };
        g.serve("h");
        int balls = 0;
        while (ending.empty() && balls < 3) {
            // The serve has already put the first ball in play; only the second and third need a
            // press.
            if (balls++ > 0) g.press();
            for (int period = 0; g.board.Timer5.Enabled && ending.empty(); ++period) {
                // Turns an endless rally into a failure instead of a hang.
                ASSERT_LT(period, 200000) << "the ball must come down some day";
                // While following, x stays 20 left of the ball's Left (700 - 720); after that
                // -1000 takes the paddle away so that the ball is missed.
                const float x = period < follow ? g.board.Shape2.Left + 700 - 720 : -1000;
                // Comes before the tick, so the rules of this period already see the new paddle
                // position.
                g.host.dispatch(
                    [&] { g.board.Form_MouseMove(host::Int16(0), host::Int16(0), x, 5000); });
                g.tick();
                // Once the game has ended the board is reset, so the running checks below no
                // longer apply.
                if (!ending.empty()) break;
                const std::string bricks = g.bricks();
                const auto hidden = std::count(bricks.begin(), bricks.end(), '0');
                // Holds after every period: ten points for each hidden brick, with the caption in
                // step.
                ASSERT_EQ(g.board.s, 10 * hidden);
                ASSERT_EQ(g.board.Label2.Caption.get(), std::to_string(10 * hidden));
            }
            if (ending.empty()) {
                EXPECT_EQ(g.board.t, balls);
            }
        }
        // Losing the third ball does not end the game by itself; the next press shows the message.
        if (ending.empty()) g.press();  // the press after the third ball
        EXPECT_EQ(ending, "CONGRATS!!!\rYour Score is:  " + std::to_string(scoreAtEnd));
        if (follow > 1000) {
            EXPECT_EQ(scoreAtEnd, 270) << "cleared";
            // The board must be cleared on the first or second ball, so that this ending cannot
            // come from running out of balls.
            EXPECT_LT(balls, 3);
        } else {
            EXPECT_EQ(balls, 3);
            EXPECT_LT(scoreAtEnd, 270);
        }
        // Both endings must leave the same fresh board behind.
        EXPECT_EQ(g.bricks(), std::string(27, '1'));
        EXPECT_EQ(g.markers(), "111");
        EXPECT_EQ(g.timers(), "000000");
        EXPECT_EQ(g.board.t, 0);
    }
}

}  // namespace
