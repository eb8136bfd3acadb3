/*
 * Checks that Qt's mouse events and the DOM's lead to the same handler calls. A row of a table
 * goes through throughQt or throughPage and becomes a view::PointerEvent; run feeds these to a
 * PointerRouter, whose calls a Recorder keeps as strings. Rows give places in pixels at scale 1
 * and both helpers multiply by the scale, so one list of expected twips serves all the scales. The
 * second test stops short of the router and compares the two events field by field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platforms/qt/pointerinput.h"
#include "platforms/web/pageinput.h"
#include "recorder.h"
#include "view/boxes.h"
#include "view/router.h"

// One table of pointer events, as a player makes them, through the desktop's
// adapter (Qt's events) and the page's (the DOM's): the same handler calls.
namespace {

using Calls = std::vector<std::string>;

enum class Act { Press, DoublePress, Move, Release };
// The order matters: throughPage uses the value as an index into its table of DOM codes.
enum class Btn { None, Left, Right, Middle, Back };
// These bits reach the handlers with the same values: Ctrl and Alt held give 2 + 4, the 6 in "up 4
// 6 3000 4500".
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

// One event: the button that changed and those held after it (the game's
// codes), the keys held, the place in logical pixels of the client at the
// desktop's scale.
struct Event {
    Act act;
    Btn button;
    // A release's own button is already gone from here, so the last button up has 0.
    int held;
    int keys;
    double x, y;
};

Qt::MouseButton qtButton(Btn b) {
    switch (b) {
        case Btn::Left:
            return Qt::LeftButton;
        case Btn::Right:
            return Qt::RightButton;
        case Btn::Middle:
            return Qt::MiddleButton;
        case Btn::Back:
            return Qt::BackButton;
        case Btn::None:
            break;
    }
    return Qt::NoButton;
}

// Qt's flags are built bit by bit; throughPage passes the same number on as it is, because these
// bits are the DOM's too.
Qt::MouseButtons qtButtons(int held) {
    Qt::MouseButtons b;
    if (held & 1) b |= Qt::LeftButton;
    if (held & 2) b |= Qt::RightButton;
    if (held & 4) b |= Qt::MiddleButton;
    if (held & 8) b |= Qt::BackButton;
    return b;
}

view::PointerEvent throughQt(const Event& e, double scale) {
    // Qt sends the second press of a double click as MouseButtonDblClick in place of a press, so
    // it needs a kind of its own here to prove that it presses the paddle again.
    const QEvent::Type type = e.act == Act::Press         ? QEvent::MouseButtonPress
                              : e.act == Act::DoublePress ? QEvent::MouseButtonDblClick
                              : e.act == Act::Move        ? QEvent::MouseMove
                                                          : QEvent::MouseButtonRelease;
    Qt::KeyboardModifiers keys;
    if (e.keys & kShift) keys |= Qt::ShiftModifier;
    if (e.keys & kCtrl) keys |= Qt::ControlModifier;
    if (e.keys & kAlt) keys |= Qt::AltModifier;
    // A move names no changed button, and the place is in scaled pixels: 200 at scale 1.5 goes in
    // as 300 and has to come out as 300 / 1.5 * 15 = 3000 twips.
    return host::qt::toPointerEvent(type, e.act == Act::Move ? Qt::NoButton : qtButton(e.button),
                                    qtButtons(e.held), keys, QPointF(e.x * scale, e.y * scale),
                                    scale);
}

// The canvas lies somewhere in the page, drawn at `scale`.
view::PointerEvent throughPage(const Event& e, double scale, const host::Form& form) {
    host::web::DomPointer d;
    d.type = e.act == Act::Move      ? host::web::DomPointer::Type::Move
             : e.act == Act::Release ? host::web::DomPointer::Type::Up
                                     : host::web::DomPointer::Type::Down;
    // MouseEvent.button: 0 left, 1 middle, 2 right, 3 back; -1 in a move.
    const int dom[] = {-1, 0, 2, 1, 3};
    // Btn's numbers are not the DOM's: Middle is 3 here and becomes 1, Back is 4 and becomes 3.
    d.button = e.act == Act::Move ? -1 : dom[static_cast<int>(e.button)];
    d.buttons = e.held;  // the DOM's bits: 1 left, 2 right, 4 middle, 8 back
    d.shiftKey = e.keys & kShift;
    d.ctrlKey = e.keys & kCtrl;
    d.altKey = e.keys & kAlt;
    // A corner away from 0, 0 shows that the adapter takes it off the pointer's place; at 0, 0 a
    // missing subtraction would go unseen.
    d.boxLeft = 37.5;
    d.boxTop = 12;
    // Twips to pixels, then to the size drawn: the board's 13920 twips are 928 pixels, or 1392 at
    // scale 1.5.
    d.boxWidth = form.ClientWidth / 15 * scale;
    d.boxHeight = form.ClientHeight / 15 * scale;
    d.clientX = d.boxLeft + e.x * scale;
    d.clientY = d.boxTop + e.y * scale;
    // No scale is passed, so the adapter has to work it out from the box and the client's twips:
    // 337.5 - 37.5 = 300 of 1392 pixels is 3000 of 13920 twips.
    return host::web::toPointerEvent(d, form.ClientWidth, form.ClientHeight);
}

// Board, in pixels at the desktop's scale: the surface, the paddle, the score.
constexpr double kSx = 200, kSy = 300, kPx = 466, kPy = 656, kLx = 286, kLy = 686;
constexpr int L = 1, R = 2, M = 4, B = 8;

// The rows are one session: the router remembers what was pressed, so a row moved or dropped
// changes the calls of those after it.
const std::vector<Event> kBoard = {
    {Act::Move, Btn::None, 0, kShift, kSx, kSy},
    {Act::Move, Btn::None, 0, 0, kLx, kLy},
    {Act::Press, Btn::Left, L, 0, kPx, kPy},
    {Act::Move, Btn::None, L, 0, kSx, kSy},
    {Act::Move, Btn::None, L, 0, kPx, kPy},
    {Act::Release, Btn::Left, 0, 0, kPx, kPy},
    {Act::Press, Btn::Right, R, 0, kSx, kSy},
    {Act::Release, Btn::Right, 0, 0, kSx, kSy},
    {Act::Press, Btn::Middle, M, kCtrl | kAlt, kSx, kSy},
    {Act::Release, Btn::Middle, 0, kCtrl | kAlt, kSx, kSy},
    {Act::Press, Btn::Back, B, 0, kSx, kSy},
    {Act::Release, Btn::Back, 0, 0, kSx, kSy},
    {Act::Press, Btn::Left, L, 0, kSx, kSy},
    {Act::Move, Btn::None, L, 0, kLx, kLy},
    {Act::Press, Btn::Right, L | R, 0, kLx, kLy},
    {Act::Release, Btn::Left, R, 0, kLx, kLy},
    {Act::Release, Btn::Right, 0, 0, -10, 800},
    {Act::Press, Btn::Left, L, 0, kPx, kPy},
    {Act::Release, Btn::Left, 0, 0, kPx, kPy},
    {Act::DoublePress, Btn::Left, L, 0, kPx, kPy},
    {Act::Release, Btn::Left, 0, kShift, kPx, kPy},
};
// Places are the rows' pixels times 15: 286, 686 gives 4290 10290 and -10, 800 gives -150 12000.
// The back button leaves no line, nor does the move over the score with nothing held.
const Calls kBoardCalls = {
    "move 0 1 3000 4500",  "pressed Command1",  "pressed none",      "pressed Command1",
    "pressed none",        "click Command1",    "up 2 0 3000 4500",  "up 4 6 3000 4500",
    "move 1 0 4290 10290", "up 1 0 4290 10290", "up 2 0 -150 12000", "pressed Command1",
    "pressed none",        "click Command1",    "pressed Command1",  "pressed none",
    "click Command1",
};

// Splash: the frame's own surface, the title, the logo.
constexpr double kFx = 474, kFy = 266, kTx = 200, kTy = 120, kGx = 66, kGy = 133;
const std::vector<Event> kSplash = {
    {Act::Move, Btn::None, 0, 0, kFx, kFy},     {Act::Press, Btn::Left, L, 0, kTx, kTy},
    {Act::Release, Btn::Left, 0, 0, kTx, kTy},  {Act::Press, Btn::Left, L, 0, kGx, kGy},
    {Act::Release, Btn::Left, 0, 0, kFx, kFy},  {Act::Press, Btn::Right, R, 0, kFx, kFy},
    {Act::Release, Btn::Right, 0, 0, kFx, kFy}, {Act::Press, Btn::Left, L, 0, kFx, kFy},
    {Act::Release, Btn::Left, 0, 0, kTx, kTy},
};
// The last pair of rows alone clicks: a left press on the frame's own surface, let go over the
// title. Presses on the title or the logo and the right button give nothing.
const Calls kSplashCalls = {"click Frame1"};

// Each run has a new router and recorder, so no grab or press carries over from the run before.
Calls run(const host::Form& form, const std::vector<Event>& events, bool page, double scale) {
    tests::Recorder calls;
    const view::DesignBoxes boxes;
    view::PointerRouter router(form, calls, boxes);
    for (const Event& e : events)
        router.pointer(page ? throughPage(e, scale, form) : throughQt(e, scale));
    return calls.calls;
}

TEST(Parity, OneTableOfEventsGivesTheSameCallsOnBothPlatforms) {
    // The forms can be shared by all the runs because the Recorder only writes calls down: no
    // handler runs, so nothing hides or moves between scales.
    tests::Forms f;
    for (double scale : {1.0, 0.75, 1.5, 2.0}) {
        EXPECT_EQ(run(f.board, kBoard, false, scale), kBoardCalls) << "desktop at " << scale;
        EXPECT_EQ(run(f.board, kBoard, true, scale), kBoardCalls) << "page at " << scale;
        EXPECT_EQ(run(f.splash, kSplash, false, scale), kSplashCalls) << "desktop at " << scale;
        EXPECT_EQ(run(f.splash, kSplash, true, scale), kSplashCalls) << "page at " << scale;
    }
}

TEST(Parity, BothAdaptersMakeTheSameEvent) {
    tests::Forms f;
    for (const auto* events : {&kBoard, &kSplash}) {
        // The cast gives both branches the type host::Form; the two forms' own types have no
        // common one for the ?: to pick.
        const host::Form& form = events == &kBoard ? static_cast<host::Form&>(f.board) : f.splash;
        for (const Event& e : *events) {
            const view::PointerEvent q = throughQt(e, 1.5), p = throughPage(e, 1.5, form);
            EXPECT_EQ(q.action, p.action);
            EXPECT_EQ(q.button, p.button);
            EXPECT_EQ(q.buttons, p.buttons);
            EXPECT_EQ(q.shift, p.shift);
            // Compared as floats with a tolerance, since the two adapters may round differently on
            // their way to twips.
            EXPECT_FLOAT_EQ(q.x, p.x);
            EXPECT_FLOAT_EQ(q.y, p.y);
        }
    }
}

}  // namespace
