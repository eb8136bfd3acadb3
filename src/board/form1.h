#pragma once

#include <string>

#include "host/controls.h"
#include "host/form.h"
#include "host/int16.h"

// Form1, the board: its controls and variables are the game's state, and its
// handlers are the game's rules. The host calls every handler; nothing here
// knows of the toolkit, pixels or real time. Positions are twips in the
// board's client area, y downward.
class Form1 : public host::Form {
public:
    explicit Form1(host::FormHost& host);

    static constexpr float kClientWidth = 13920, kClientHeight = 10800;  // twips

    // Where ResetForServe puts the paddle and the ball, as laid out.
    static constexpr float kPaddleServeLeft = 6120, kPaddleServeTop = 9720;
    static constexpr float kBallServeLeft = 6840, kBallServeTop = 9360;

    // Controls, in creation order (paint order and timer order).
    host::ControlArray<host::Shape, 27> Shape1;  // bricks
    host::Shape Shape2;                          // the ball
    host::CommandButton Command1;                // the paddle
    host::ControlArray<host::Shape, 3> Shape3;   // life markers
    host::Line Line1;                            // play area above, status strip below
    host::Line Line2;                            // score apart from the life markers
    host::Label Label1, Label2, Label3;          // "Score", the score, "Balls Remaining"
    // The movers: which are enabled is the ball's direction of travel.
    host::Timer Timer1, Timer2, Timer3, Timer4;  // up-right, up-left, down-left, down-right
    host::Timer Timer5;                          // bounce rules; enabled while a ball is in play
    host::Timer Timer6;                          // heading, hits, loss, clear
    host::Menu mnumenu;
    host::MenuEntry mnures, mnuex;

    // Board variables; they live as long as the board.
    host::Int16 i;      // loop index of every loop here, left at its end value
    host::Int16 j;      // bricks found hidden by Timer6's last count
    host::Int16 s;      // score
    host::Int16 t;      // balls served in this game, 0 to 3
    host::Int16 sp;     // ball step in twips a mover tick: 100, 150 or 200
    std::string ud;     // heading as Timer6 last saw it: "u", "d", or empty before a serve
    std::string level;  // the answer typed at the difficulty prompt

    // Handlers. The host calls them; Timer6_Timer also calls Command1_Click.
    void Form_Load() override;
    void Form_MouseMove(host::Int16 Button, host::Int16 Shift, float X, float Y) override;
    void Form_MouseUp(host::Int16 Button, host::Int16 Shift, float X, float Y) override;
    void Form_Unload(host::Int16& Cancel) override;
    void Command1_Click();
    void mnures_Click();
    void mnuex_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    void Timer6_Timer();

    // Puts paddle and ball on their serve spots and stops every timer; called
    // by Form_Load, Reset and a lost ball.
    void ResetForServe();

private:
    struct Bounds {
        float left, right;
    };
    bool inBrickWindow(host::Int16 k);
    Bounds paddleWindow();
    bool inPaddleWindow();
    void enableOnly(host::Timer& mover);
};
