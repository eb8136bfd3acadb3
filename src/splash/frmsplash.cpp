/*
 * Builds the title card and hands the player over to the board. The constructor sets up the
 * window, puts a logo and labels into one frame, and connects the two events that lead on: a timer
 * tick and a click on the frame. Both end in showBoard, the tick by way of the ticks count and the
 * click directly. A click leaves the timer running, so the countdown still goes on to its end
 * behind the board.
 */
#include "frmsplash.h"

#include "board/form1.h"
#include "host/host.h"

namespace {
void label(host::Label& l, const char* caption, host::Alignment alignment, host::Font font,
           bool autoSize) {
    l.Caption = caption;
    l.Alignment = alignment;
    l.Font = std::move(font);
    l.AutoSize = autoSize;
    // The frame's own colour shows through, so that a fallback face taller
    // than its box never blanks out the label above it.
    l.Transparent = true;
}
}  // namespace

frmSplash::frmSplash(host::Host& host) : Form(host), m_host(host) {
    Caption = "";
    TitleBar = false;
    BorderStyle = host::BorderStyle::FixedDialog;
    ClientWidth = 7290;
    ClientHeight = 4170;
    StartUpPosition = host::StartPosition::CenterScreen;
    ShowInTaskbar = false;

    // Leaves 7290 - 120 - 7080 = 90 free at the right and 4170 - 4050 = 120 at the bottom.
    Frame1.Move(120, 0, 7080, 4050);
    Frame1.onClick = [this] { Frame1_Click(); };
    add(Frame1, "Frame1");

    Timer1.Interval = 1000;
    Timer1.Enabled = true;
    Timer1.onTimer = [this] { Timer1_Timer(); };
    add(Timer1, "Timer1");

    imgLogo.Move(120, 915, 1935, 2145);
    imgLogo.Picture = ":/assets/logo.png";
    imgLogo.Stretch = true;
    add(imgLogo, "imgLogo", &Frame1);

    using host::Alignment;
    lblLicenseTo.Move(120, 240, 6855, 495);
    label(lblLicenseTo, "Licensed to the player", Alignment::Center,
          {"AtlandSketches BB", 24, false, true}, false);
    add(lblLicenseTo, "lblLicenseTo", &Frame1);

    lblCompanyProduct.Move(2925, 945, 3450, 585);
    label(lblCompanyProduct, "Ruva Ze Vuderiz", Alignment::Center, {"Blade 2", 36, false, true},
          true);
    add(lblCompanyProduct, "lblCompanyProduct", &Frame1);

    // Starts at 1440, while the label above reaches down to 945 + 585 = 1530: the boxes overlap by
    // 90.
    lblProductName.Move(2220, 1440, 4380, 945);
    label(lblProductName, "Tamborel", Alignment::Center, {"Blackadder ITC", 36, true, true}, true);
    add(lblProductName, "lblProductName", &Frame1);

    lblPlatform.Move(3675, 2340, 3180, 360);
    label(lblPlatform, "for the Linux desktop", Alignment::Right,
          {"Baskerville Old Face", 15.75f, true, false}, true);
    add(lblPlatform, "lblPlatform", &Frame1);

    lblVersion.Move(5115, 2700, 1740, 240);
    label(lblVersion, "Version: 6.0", Alignment::Right, {"Arial", 12, true, false}, true);
    add(lblVersion, "lblVersion", &Frame1);

    lblCopyright.Move(4080, 3060, 2895, 255);
    label(lblCopyright, "Copyright \u00a9 2026", Alignment::Left,
          {"Bauhaus 93", 9.75f, false, false}, false);
    add(lblCopyright, "lblCopyright", &Frame1);

    lblCompany.Move(4080, 3270, 2895, 255);
    label(lblCompany, "The Tamborel authors", Alignment::Left, {"Bauhaus 93", 9.75f, false, false},
          false);
    add(lblCompany, "lblCompany", &Frame1);

    lblWarning.Move(120, 3480, 6855, 435);
    label(lblWarning, "All rights reserved", Alignment::Center, {"Apocalypse Now", 24, true, false},
          false);
    add(lblWarning, "lblWarning", &Frame1);
}

void frmSplash::showBoard() {
    m_host.form<Form1>().Show();
    Hide();
}

void frmSplash::Timer1_Timer() {
    // Compared before the count goes up: from 0, with one tick a second, the sixth tick finds 5
    // and shows the board. The count then becomes 6, which stops the timer.
    if (ticks == 5) showBoard();
    ticks = ticks + 1;
    // The countdown is over: left running, the 16-bit count would overflow
    // after about nine hours and end the game in the middle of play.
    if (ticks > 5) Timer1.Enabled = false;
}

void frmSplash::Frame1_Click() {
    showBoard();
}
