#pragma once

#include <string>

#include "host/controls.h"
#include "host/form.h"
#include "host/int16.h"

// Form1, the board: its controls are the game's whole state, and its handlers
// are the game's rules. The host calls every handler; nothing here knows of
// the toolkit, pixels or real time.
class Form1 : public host::Form {
public:
    explicit Form1(host::Host& host);

    static constexpr float kClientWidth = 13920, kClientHeight = 10800;  // twips

    // Controls, in creation order (paint order and timer order).
    host::ControlArray<host::Shape, 27> Shape1;  // bricks
    host::Shape Shape2;                          // the ball
    host::CommandButton Command1;                // the paddle
    host::ControlArray<host::Shape, 3> Shape3;   // life markers
    host::Line Line1, Line2;
    host::Label Label1, Label2, Label3;          // Label2: the score
    host::Timer Timer1, Timer2, Timer3, Timer4;  // movers: up-right, up-left, down-left, down-right
    host::Timer Timer5;                          // bounce rules
    host::Timer Timer6;                          // heading, hits, loss, clear
    host::Menu mnumenu;
    host::MenuEntry mnures, mnuex;

    // Board variables.
    host::Int16 i, j, s, t, sp;
    std::string ud, level;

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
