#include "form1.h"

using host::Color;

namespace {
constexpr Color kRed = Color::fromRgb(0xFF0000);
constexpr Color kGreen = Color::fromRgb(0x008000);
constexpr Color kWhite = Color::fromRgb(0xFFFFFF);

constexpr char kCr = '\r';  // dialog lines break on character 13 alone
}  // namespace

Form1::Form1(host::FormHost& host) : Form(host) {
    Caption = "Tamborel";
    ClientWidth = kClientWidth;
    ClientHeight = kClientHeight;
    ClientLeft = 2415;
    ClientTop = 540;
    BorderStyle = host::BorderStyle::Sizable;
    Picture = ":/assets/background.png";
    BackColor = Color::windowText();

    for (int k = 0; k < Shape1.size(); ++k) {
        host::Shape& brick = Shape1(k);
        // Rows count upward from the bottom: k = 10 is row 1, column 1, at left 1560 and top 720,
        // and k = 26 is row 2, column 8, at left 12480 and top 0.
        const int row = k / 9, column = k % 9;
        brick.Style = host::ShapeKind::Rectangle;
        // Neighbours overlap by 15 twips; index 0 is the lowest row's left end.
        brick.Move(1560.0f * column, 1440.0f - 720.0f * row, 1575, 735);
        brick.FillColor = kGreen;
        brick.BorderColor = kWhite;
    }
    add(Shape1, "Shape1");

    Shape2.Style = host::ShapeKind::Circle;
    Shape2.Move(kBallServeLeft, kBallServeTop, 375, 375);
    Shape2.FillColor = Shape2.BorderColor = kRed;
    add(Shape2, "Shape2");

    Command1.Move(kPaddleServeLeft, kPaddleServeTop, 1815, 240);
    Command1.Caption = "START";
    Command1.Font = {"MS Sans Serif", 9.75f, true, false};
    Command1.BackColor = kRed;
    Command1.onClick = [this] { Command1_Click(); };
    add(Command1, "Command1");

    for (int k = 0; k < Shape3.size(); ++k) {
        host::Shape& marker = Shape3(k);
        marker.Style = host::ShapeKind::Circle;
        marker.Move(11040.0f + 960.0f * k, 10200, 375, 375);
        marker.FillColor = marker.BorderColor = kRed;
    }
    add(Shape3, "Shape3");

    Line1.X1 = 0, Line1.Y1 = 9960, Line1.X2 = 13920, Line1.Y2 = 9960;
    Line1.BorderColor = kRed;
    add(Line1, "Line1");
    Line2.X1 = 6120, Line2.Y1 = 9960, Line2.X2 = 6120, Line2.Y2 = 11160;
    Line2.BorderColor = kRed;
    add(Line2, "Line2");

    const host::Font title{"Bambi Bold", 18, true, false};
    Label1.Move(1080, 10200, 1695, 375);
    Label1.Caption = "Score";
    Label1.Font = title;
    Label1.ForeColor = kRed;
    Label1.Alignment = host::Alignment::Center;
    Label1.Transparent = true;
    add(Label1, "Label1");

    Label2.Move(3960, 10080, 855, 615);
    Label2.Caption = "0";
    Label2.Font = {"OCR A Extended", 24, false, false};
    Label2.Alignment = host::Alignment::Center;
    Label2.Border = true;
    Label2.Transparent = true;
    add(Label2, "Label2");

    Label3.Move(6600, 10200, 3855, 375);
    Label3.Caption = "Balls Remaining";
    Label3.Font = title;
    Label3.ForeColor = kRed;
    Label3.Alignment = host::Alignment::Center;
    Label3.Transparent = true;
    add(Label3, "Label3");

    // In creation order, which is the order of ticks due together: the movers,
    // then the bounce rules, then the hits, so a ball rebounds from the brick
    // it knocks out. The host raises intervals this short to its period.
    const struct {
        host::Timer& timer;
        const char* name;
        int intervalMs;
        void (Form1::*handler)();
    } timers[] = {
        {Timer1, "Timer1", 4, &Form1::Timer1_Timer}, {Timer2, "Timer2", 4, &Form1::Timer2_Timer},
        {Timer3, "Timer3", 4, &Form1::Timer3_Timer}, {Timer4, "Timer4", 4, &Form1::Timer4_Timer},
        {Timer5, "Timer5", 2, &Form1::Timer5_Timer}, {Timer6, "Timer6", 1, &Form1::Timer6_Timer},
    };
    for (const auto& [timer, name, intervalMs, handler] : timers) {
        timer.Interval = intervalMs;
        // The member pointer is copied into the lambda because the timers array ends with the
        // constructor, long before the first tick.
        timer.onTimer = [this, h = handler] { (this->*h)(); };
        add(timer, name);
    }

    mnumenu.Caption = "Menu";
    mnures.Caption = "&Reset";
    mnures.onClick = [this] { mnures_Click(); };
    mnuex.Caption = "E&xit";
    mnuex.onClick = [this] { mnuex_Click(); };
    add(mnumenu, "mnumenu");
    addEntry(mnumenu, mnures);
    addEntry(mnumenu, mnuex);
}

void Form1::Form_Load() {
    ResetForServe();
}

// Leaves s, t and the bricks alone, so the next ball continues the same game. Stopping Timer5 also
// freezes the paddle, since Form_MouseMove checks it.
void Form1::ResetForServe() {
    Command1.Left = kPaddleServeLeft;
    Command1.Top = kPaddleServeTop;
    Shape2.Left = kBallServeLeft;
    Shape2.Top = kBallServeTop;
    Timer1.Enabled = false;
    Timer2.Enabled = false;
    Timer3.Enabled = false;
    Timer4.Enabled = false;
    Timer5.Enabled = false;
    Timer6.Enabled = false;
    Command1.Caption = "START";
}

void Form1::Command1_Click() {
    if (t < 3) {
        if (t == 0) {
            level = InputBox(std::string("Enter") + kCr + "'e' Or 'E' for EASY" + kCr +
                                 "'m' Or 'M' for MEDIUM" + kCr + "'h' Or 'H' for HARD",
                             "Tamborel", "E");
            if (level == "e" || level == "E") {
                sp = 100;
            } else if (level == "M" || level == "m") {
                sp = 150;
            } else if (level == "H" || level == "h") {
                sp = 200;
            } else {
                MsgBox("Invalid Option", host::MsgIcon::Error, "Error");
                End();
            }
        }
        Timer1.Enabled = true;
        Timer5.Enabled = true;
        Timer6.Enabled = true;
        // A letter, not the literal "u": GCC 12 at -O3 takes that assignment
        // for an overlapping copy (-Wrestrict) that cannot happen.
        ud = 'u';
        i = 0;
        Command1.Caption = "";
        Shape3(t).Visible = false;
        t = t + 1;
    } else if (t == 3) {
        MsgBox(std::string("CONGRATS!!!") + kCr + "Your Score is: " + host::Str(s),
               host::MsgIcon::Information, "Game Over");
        t = 0;
        mnures_Click();
    }
}

// The only place that shows bricks again and clears the score. With t back at 0, the next click
// asks for the difficulty.
void Form1::mnures_Click() {
    s = 0;
    Label2.Caption = host::CStr(s);
    ResetForServe();
    for (i = 0; i <= 26; i = i + 1) Shape1(i).Visible = true;
    for (i = 0; i <= 2; i = i + 1) Shape3(i).Visible = true;
    t = 0;
}

// Equal steps on both axes keep the ball on a diagonal; y grows downward, so subtracting from Top
// moves it up.
void Form1::Timer1_Timer() {
    Shape2.Left = Shape2.Left + sp;
    Shape2.Top = Shape2.Top - sp;
}

void Form1::Timer2_Timer() {
    Shape2.Left = Shape2.Left - sp;
    Shape2.Top = Shape2.Top - sp;
}

void Form1::Timer3_Timer() {
    Shape2.Left = Shape2.Left - sp;
    Shape2.Top = Shape2.Top + sp;
}

void Form1::Timer4_Timer() {
    Shape2.Left = Shape2.Left + sp;
    Shape2.Top = Shape2.Top + sp;
}

// The ball's top edge more than 15 twips above brick k's lower edge, and a
// horizontal overlap above 245 twips; no bound upward.
bool Form1::inBrickWindow(host::Int16 k) {
    host::Shape& brick = Shape1(k);
    const float below = brick.Top + 720.0f;
    const float leftBound = brick.Left - 130.0f;
    const float rightBound = brick.Left + 1330.0f;
    return Shape2.Top < below && Shape2.Left > leftBound && Shape2.Left < rightBound;
}

// The paddle window's bounds: the ball is in it strictly between them, that
// is with a horizontal overlap of ball and paddle above 255 twips.
Form1::Bounds Form1::paddleWindow() {
    // With the paddle at 6120 the bounds are 6000 and 7680.
    const float paddle = Command1.Left;
    return {paddle - 120.0f, paddle + 1560.0f};
}

bool Form1::inPaddleWindow() {
    const Bounds window = paddleWindow();
    return Shape2.Left > window.left && Shape2.Left < window.right;
}

// Exactly one mover stays enabled, so the ball never gets two shifts in a period. Timer5 and
// Timer6 are not touched.
void Form1::enableOnly(host::Timer& mover) {
    Timer1.Enabled = &mover == &Timer1;
    Timer2.Enabled = &mover == &Timer2;
    Timer3.Enabled = &mover == &Timer3;
    Timer4.Enabled = &mover == &Timer4;
}

void Form1::Timer5_Timer() {
    // Right wall: reads only the heading.
    if (Shape2.Left > 13320.0f && ud == "u") {
        enableOnly(Timer2);
    } else if (Shape2.Left > 13320.0f && ud == "d") {
        enableOnly(Timer3);
    }

    // Sees the mover the right wall may just have chosen: at Left 13400, heading up-right, the
    // wall picks Timer2 and a brick there turns it to Timer3 in the same tick. That disables both
    // movers tested here, so further bricks cannot turn the ball again.
    for (i = 0; i <= 26; i = i + 1) {
        if (inBrickWindow(i) && Shape1(i).Visible && Timer2.Enabled && ud == "u") {
            enableOnly(Timer3);
        } else if (inBrickWindow(i) && Shape1(i).Visible && Timer1.Enabled && ud == "u") {
            enableOnly(Timer4);
        }
    }

    // Top wall: reads only the movers.
    if (Shape2.Top < 0.0f && Timer2.Enabled) {
        enableOnly(Timer3);
    } else if (Shape2.Top < 0.0f && Timer1.Enabled) {
        enableOnly(Timer4);
    }

    // Left wall: reads only the heading.
    if (Shape2.Left < -240.0f && ud == "d") {
        enableOnly(Timer4);
    } else if (Shape2.Left < -240.0f && ud == "u") {
        enableOnly(Timer1);
    }

    // Vertical direction flips and horizontal is kept. Top moves in whole steps of sp from 9360,
    // so at sp 100 the ball is caught at 9460 and the next shift takes it back to 9360, outside
    // this test.
    if (Shape2.Top > 9360.0f && inPaddleWindow() && Timer4.Enabled && ud == "d") {
        enableOnly(Timer1);
    } else if (Shape2.Top > 9360.0f && inPaddleWindow() && Timer3.Enabled && ud == "d") {
        enableOnly(Timer2);
    }
}

void Form1::Timer6_Timer() {
    // The heading lags the movers by up to one tick of this timer; the bounce
    // rules rely on reading it as it was before their own turn.
    if (Timer1.Enabled || Timer2.Enabled) {
        ud = 'u';
    } else if (Timer3.Enabled || Timer4.Enabled) {
        ud = 'd';
    }

    for (i = 0; i <= 26; i = i + 1) {
        if (inBrickWindow(i) && Shape1(i).Visible) {
            Shape1(i).Visible = false;
            Beep();
            s = s + 10;
            Label2.Caption = host::CStr(s);
        }
    }

    // Lost outside the paddle window; a ball exactly on a bound is neither.
    const Bounds paddle = paddleWindow();
    if (Shape2.Top > 9360.0f && (Shape2.Left < paddle.left || Shape2.Left > paddle.right)) {
        Beep();
        Beep();
        Beep();
        Beep();
        ResetForServe();
    }

    j = 0;
    for (i = 0; i <= 26; i = i + 1) {
        if (!Shape1(i).Visible) j = j + 1;
    }

    if (j == 27) {
        t = 3;
        Command1_Click();
    }
}

void Form1::Form_MouseMove(host::Int16, host::Int16, float X, float) {
    // Timer5 stands for a ball in play, so the paddle cannot be moved before a serve. X = 7000
    // puts its left edge at 6300; the limits keep that edge between -956 and 12300.
    if (X > -256.0f && X < 13000.0f && Timer5.Enabled) Command1.Left = X - 700.0f;
}

void Form1::Form_MouseUp(host::Int16 Button, host::Int16, float, float) {
    if (Button == 2) PopupMenu(mnumenu);
}

void Form1::mnuex_Click() {
    End();
}

void Form1::Form_Unload(host::Int16&) {
    End();
}
