// The board window's layout, the serve, the difficulty prompt, the game end
// and Reset.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game.h"

namespace {

using host::ScriptEvent;

// Plays the board through a scripted host and a manual clock and compares its fields, its timers
// and the host's event log with what play should leave. Each test builds its own Game, so no state
// passes between tests. An answer must be queued before the press that opens the prompt, because
// the box takes it from the queue at once. The first serve logs attach at 0 and the input box at
// 1, and the tests index the log in that order. In the flag strings the first character is Timer1,
// brick 0 or marker 0.
const char* const kPrompt =
    "Enter\r'e' Or 'E' for EASY\r'm' Or 'M' for MEDIUM\r'h' Or 'H' for HARD";

TEST(Layout, ControlsStartWhereTheBoardPutsThem) {
    Game g;
    Form1& b = g.board;
    EXPECT_EQ(b.Caption, "Tamborel");
    EXPECT_EQ(b.ClientWidth, 13920);
    EXPECT_EQ(b.ClientHeight, 10800);
    EXPECT_EQ(b.ClientLeft, 2415);
    EXPECT_EQ(b.ClientTop, 540);
    EXPECT_EQ(b.BorderStyle, host::BorderStyle::Sizable);

    // Bricks are numbered from the lowest row up, nine to a row. Brick 18 has column 0 and row 2,
    // so its Top is 1440 - 1440 = 0. The pitch is 1560 by 720 and the size 1575 by 735, so
    // neighbours overlap by 15 both ways.
    for (int k = 0; k < 27; ++k) {
        const host::Shape& brick = b.Shape1(k);
        const int column = k % 9, row = k / 9;
        EXPECT_EQ(brick.Left, 1560.0f * column) << k;
        EXPECT_EQ(brick.Top, 1440.0f - 720.0f * row) << k;
        EXPECT_EQ(brick.Width, 1575);
        EXPECT_EQ(brick.Height, 735);
        EXPECT_TRUE(brick.Visible);
        EXPECT_EQ(brick.FillColor.rgb, 0x008000u);
        EXPECT_EQ(brick.BorderColor.rgb, 0xFFFFFFu);
    }
    EXPECT_EQ(b.Shape1(8).Left, 12480);
    EXPECT_EQ(b.Shape1(8).Top, 1440);
    EXPECT_EQ(b.Shape1(18).Left, 0);
    EXPECT_EQ(b.Shape1(18).Top, 0);

    EXPECT_EQ(b.Shape2.Style, host::ShapeKind::Circle);
    EXPECT_EQ(b.Shape2.Width, 375);
    EXPECT_EQ(b.Shape2.FillColor.rgb, 0xFF0000u);
    EXPECT_EQ(b.Command1.Width, 1815);
    EXPECT_EQ(b.Command1.Height, 240);
    EXPECT_EQ(b.Command1.BackColor.rgb, 0xFF0000u);
    EXPECT_EQ(b.Command1.Font.family, "MS Sans Serif");
    EXPECT_EQ(b.Command1.Font.points, 9.75f);
    EXPECT_TRUE(b.Command1.Font.bold);
    const float markers[] = {11040, 12000, 12960};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.Shape3(k).Left, markers[k]);
        EXPECT_EQ(b.Shape3(k).Top, 10200);
        EXPECT_TRUE(b.Shape3(k).Visible);
    }
    EXPECT_EQ(b.Line1.Y1, 9960);
    EXPECT_EQ(b.Line1.X2, 13920);
    EXPECT_EQ(b.Line2.X1, 6120);
    EXPECT_EQ(b.Line2.Y2, 11160);

    // Holds a reference to the label, so the table must not outlive the Game that owns the board.
    struct LabelCase {
        const host::Label& label;
        float left, top, width, height;
        const char* caption;
        const char* font;
        float points;
    };
    const LabelCase labels[] = {
        {b.Label1, 1080, 10200, 1695, 375, "Score", "Bambi Bold", 18},
        {b.Label2, 3960, 10080, 855, 615, "0", "OCR A Extended", 24},
        {b.Label3, 6600, 10200, 3855, 375, "Balls Remaining", "Bambi Bold", 18},
    };
    for (const LabelCase& c : labels) {
        EXPECT_EQ(c.label.Left, c.left);
        EXPECT_EQ(c.label.Top, c.top);
        EXPECT_EQ(c.label.Width, c.width);
        EXPECT_EQ(c.label.Height, c.height);
        EXPECT_EQ(c.label.Caption.get(), c.caption);
        EXPECT_EQ(c.label.Font.family, c.font);
        EXPECT_EQ(c.label.Font.points, c.points);
        EXPECT_EQ(c.label.Alignment, host::Alignment::Center);
        EXPECT_TRUE(c.label.Transparent);
    }
    EXPECT_TRUE(b.Label2.Border);
    EXPECT_FALSE(b.Label2.Font.bold);

    const host::Timer* timers[] = {&b.Timer1, &b.Timer2, &b.Timer3,
                                   &b.Timer4, &b.Timer5, &b.Timer6};
    // In timer order: the four movers, then Timer5 and Timer6.
    const int intervals[] = {4, 4, 4, 4, 2, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(timers[k]->Interval, intervals[k]);

    // Stops the test here if the size is wrong, since the next lines index the entries.
    ASSERT_EQ(b.mnumenu.entries.size(), 2u);
    EXPECT_EQ(b.mnumenu.entries[0]->Caption, "&Reset");
    EXPECT_EQ(b.mnumenu.entries[1]->Caption, "E&xit");
}

// Lets 1000 periods pass before looking, so a timer left on by the load would have moved the ball.
// A wakeMs of -1 means that the clock has nothing to wait for.
TEST(Layout, AfterLoadNothingRunsUntilThePaddleIsPressed) {
    Game g;
    g.tick(1000);
    EXPECT_EQ(g.timers(), "000000");
    EXPECT_EQ(g.board.Shape2.Left, 6840);
    EXPECT_EQ(g.board.Shape2.Top, 9360);
    EXPECT_EQ(g.board.Command1.Left, 6120);
    EXPECT_EQ(g.board.Command1.Top, 9720);
    EXPECT_EQ(g.board.Command1.Caption.get(), "START");
    EXPECT_EQ(g.board.t, 0);
    EXPECT_EQ(g.board.ud, "");
    EXPECT_EQ(g.board.sp, 0);
    EXPECT_EQ(g.board.i, 0);
    EXPECT_EQ(g.board.level, "");
    EXPECT_EQ(g.clock.wakeMs(), -1);
}

// A new Game for each answer is needed, because the prompt opens just while t is 0 and a second
// press would skip it.
TEST(Serve, EachAcceptedAnswerSetsTheStep) {
    const std::pair<const char*, int> answers[] = {{"e", 100}, {"E", 100}, {"m", 150},
                                                   {"M", 150}, {"h", 200}, {"H", 200}};
    for (const auto& [answer, step] : answers) {
        Game g;
        g.serve(answer);
        ASSERT_EQ(g.platform.log.size(), 2u);  // attach, input box
        const ScriptEvent& box = g.platform.log[1];
        EXPECT_EQ(box.type, ScriptEvent::Type::InputBox);
        EXPECT_EQ(box.text, kPrompt);
        EXPECT_EQ(box.title, "Tamborel");
        EXPECT_EQ(box.defaultText, "E");
        EXPECT_EQ(g.board.sp, step) << answer;
        // The answer is kept as typed, so "e" and "E" give the same step but different levels.
        EXPECT_EQ(g.board.level, answer);
        // Timer1, the mover up and to the right, goes on together with Timer5 and Timer6.
        EXPECT_EQ(g.timers(), "100011");
        EXPECT_EQ(g.board.ud, "u");
        EXPECT_EQ(g.board.Command1.Caption.get(), "");
        // The hidden markers count the serves and go from the left, so t = 1 reads "011".
        EXPECT_EQ(g.markers(), "011");
        EXPECT_EQ(g.board.t, 1);
        EXPECT_EQ(g.board.i, 0);
        EXPECT_EQ(g.board.Shape2.Left, 6840) << "the serve moves nothing";
    }
}

TEST(Serve, OkOnThePrefilledDefaultIsEasy) {
    Game g;
    g.press();  // nothing queued: the box returns its default
    EXPECT_EQ(g.board.sp, 100);
    EXPECT_EQ(g.board.level, "E");
}

// t counts the serves: 1, 2, 3, and a press that finds t at 3 ends the game instead of serving.
// ResetForServe comes before each later press because a press does not turn off movers that are
// already on.
TEST(Serve, LaterPressesServeWithoutAPromptAndTheFourthEndsTheGame) {
    Game g;
    g.serve("m");
    g.call(&Form1::ResetForServe);  // as a lost ball does
    g.press();
    EXPECT_EQ(g.markers(), "001");
    EXPECT_EQ(g.board.t, 2);
    g.call(&Form1::ResetForServe);
    g.press();
    EXPECT_EQ(g.markers(), "000");
    EXPECT_EQ(g.board.t, 3);
    EXPECT_EQ(g.timers(), "100011");
    EXPECT_EQ(g.platform.count(ScriptEvent::Type::InputBox), 1);
    EXPECT_EQ(g.board.sp, 150);

    g.call(&Form1::ResetForServe);
    g.press();
    ASSERT_EQ(g.platform.count(ScriptEvent::Type::MsgBox), 1);
    const ScriptEvent& end = g.platform.log.back();
    // s is still 0 here, as no brick was hit, and the number brings its own leading blank.
    EXPECT_EQ(end.text, "CONGRATS!!!\rYour Score is:  0");
    EXPECT_EQ(end.title, "Game Over");
    EXPECT_EQ(end.icon, host::MsgIcon::Information);
    EXPECT_EQ(g.board.t, 0);
    EXPECT_EQ(g.markers(), "111");
    EXPECT_EQ(g.bricks(), std::string(27, '1'));
    EXPECT_EQ(g.board.Label2.Caption.get(), "0");
    EXPECT_EQ(g.timers(), "000000");
    EXPECT_EQ(g.board.Command1.Caption.get(), "START");
    // Reset leaves i at 3, where its loop over the three markers ends.
    EXPECT_EQ(g.board.i, 3);

    // The game end put t back to 0, which is what makes this press open the prompt.
    g.serve("h");
    EXPECT_EQ(g.platform.count(ScriptEvent::Type::InputBox), 2) << "a new game asks again";
    EXPECT_EQ(g.board.sp, 200);
}

// Setting t to 3 stands for three serves. s = 270 is the score of 27 bricks at 10 points. The
// label is left alone, so the 270 in the message must come from s.
TEST(Serve, GameEndShowsTheScoreAfterTwoBlanks) {
    Game g;
    g.board.t = 3;
    g.board.s = 270;
    g.press();
    EXPECT_EQ(g.platform.log.back().text, "CONGRATS!!!\rYour Score is:  270");
}

// An answer passes only if it is exactly one of the six letters. Padding, extra letters, a
// lookalike from another alphabet, an empty text and a cancel are refused alike.
TEST(Serve, RefusedAnswersEndTheProgramWithNothingServed) {
    const std::optional<std::string> refused[] = {
        "easy",
        " E",
        "E ",
        "x",
        "",
        std::nullopt,
        "\xD0\x95" /* Cyrillic E */,
        "ee",
        "e\r",
        std::string(100000, 'e'),
    };
    for (const auto& answer : refused) {
        Game g;
        // Queued by hand, because serve takes a string and could not pass a cancel.
        g.platform.answers.push_back(answer);
        g.press();
        // Cut to ten characters so that the answer of 100000 letters does not flood a failure
        // message.
        const std::string shown = answer ? answer->substr(0, 10) : "(cancel)";
        ASSERT_EQ(g.platform.count(ScriptEvent::Type::MsgBox), 1) << shown;
        // The log holds attach, input box and then this message. The ASSERT above keeps a missing
        // message from being indexed.
        const ScriptEvent& box = g.platform.log[2];
        EXPECT_EQ(box.text, "Invalid Option");
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon, host::MsgIcon::Error);
        EXPECT_EQ(g.platform.log.back().type, ScriptEvent::Type::End);
        EXPECT_EQ(g.platform.status(), 0);
        EXPECT_EQ(g.board.t, 0) << shown;
        EXPECT_EQ(g.timers(), "000000");
        EXPECT_EQ(g.markers(), "111");
        EXPECT_EQ(g.board.sp, 0);
        // The level is stored before it is judged, so the refused text remains. A cancel leaves it
        // empty.
        EXPECT_EQ(g.board.level, answer.value_or(""));
        EXPECT_EQ(g.board.Command1.Caption.get(), "START");
    }
}

TEST(Serve, PressDuringPlayServesAgainWithoutMovingTheBall) {
    Game g;
    g.serve("m");
    // The ball must be off its serve spot, or a press that put it back there would look the same
    // as one that leaves it alone.
    g.tick(3);
    g.board.Timer1.Enabled = false;  // the ball was turned up-left
    g.board.Timer2.Enabled = true;
    const float left = g.board.Shape2.Left, top = g.board.Shape2.Top;
    g.press();
    // The press turns on Timer1, Timer5 and Timer6 and leaves Timer2 as it was.
    EXPECT_EQ(g.timers(), "110011") << "two movers";
    EXPECT_EQ(g.board.Shape2.Left, left);
    EXPECT_EQ(g.board.Shape2.Top, top);
    EXPECT_EQ(g.board.t, 2);
    EXPECT_EQ(g.markers(), "001");
    EXPECT_EQ(g.board.ud, "u");
    g.tick(1);  // both steps add up: left and right cancel, up twice
    EXPECT_EQ(g.board.Shape2.Left, left);
    // With a step of 150, Timer1 adds 150 to Left and Timer2 takes it away, while both take 150
    // from Top.
    EXPECT_EQ(g.board.Shape2.Top, top - 300);

    g.board.t = 3;
    g.press();
    EXPECT_EQ(g.platform.log.back().title, "Game Over") << "with t = 3 the press ends the game";
}

TEST(Serve, ResetDuringPlayRefillsTheBoardAndAsksAgain) {
    Game g;
    g.serve("h");
    g.tick(5);
    g.board.Shape1(3).Visible = false;
    g.board.Shape1(20).Visible = false;
    // Two hidden bricks at 10 points make 20, set in both s and the label as play would leave
    // them.
    g.board.s = 20;
    g.board.Label2.Caption = "20";
    // A second serve during play, so Reset has t = 2 and two hidden markers to undo.
    g.press();
    g.call(&Form1::mnures_Click);
    EXPECT_EQ(g.timers(), "000000");
    EXPECT_EQ(g.board.Shape2.Left, 6840);
    EXPECT_EQ(g.board.Shape2.Top, 9360);
    EXPECT_EQ(g.board.Command1.Left, 6120);
    EXPECT_EQ(g.bricks(), std::string(27, '1'));
    EXPECT_EQ(g.markers(), "111");
    EXPECT_EQ(g.board.Label2.Caption.get(), "0");
    EXPECT_EQ(g.board.s, 0);
    EXPECT_EQ(g.board.t, 0);
    EXPECT_EQ(g.board.i, 3);
    // The kept step does no harm to the next game, since t = 0 makes the next press ask and set it
    // again.
    EXPECT_EQ(g.board.sp, 200) << "Reset keeps the step";
    EXPECT_EQ(g.board.ud, "u");
    g.serve("e");
    EXPECT_EQ(g.platform.count(ScriptEvent::Type::InputBox), 2);
}

// Separates what a lost ball resets, the timers and the ball's place, from what lasts through a
// game: hidden bricks, markers and t. The ten periods at the end show that the ball stays at rest.
TEST(Serve, ResetForServeStopsMotionAndKeepsTheRest) {
    Game g;
    g.serve("m");
    g.tick(4);
    g.board.Shape1(0).Visible = false;
    g.call(&Form1::ResetForServe);
    EXPECT_EQ(g.timers(), "000000");
    EXPECT_EQ(g.board.Shape2.Left, 6840);
    EXPECT_EQ(g.board.Shape2.Top, 9360);
    EXPECT_EQ(g.bricks()[0], '0');
    EXPECT_EQ(g.markers(), "011");
    EXPECT_EQ(g.board.t, 1);
    g.tick(10);
    EXPECT_EQ(g.board.Shape2.Top, 9360);
}

}  // namespace
