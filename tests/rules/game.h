#pragma once

#include <string>

#include "board/form1.h"
#include "host/host.h"
#include "platforms/scripted/scripted.h"

// The board on the scripted host and the manual clock, loaded and shown as at
// start-up, without the splash.
struct Game {
    host::ScriptedPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    Form1& board = host.form<Form1>();

    Game() {
        host.dispatch([this] { board.Show(); });
    }

    void tick(long long periods = 1) { clock.advance(periods); }
    void press() { host.dispatch(board.Command1.onClick); }
    void call(void (Form1::*handler)()) {
        host.dispatch([&] { (board.*handler)(); });
    }
    // Serves the first ball of a game with this answer at the prompt.
    void serve(const std::string& answer = "E") {
        platform.answers.push_back(answer);
        press();
    }
    int beeps() const { return platform.count(host::ScriptEvent::Type::Beep); }
    // "100011": the six timers' Enabled flags.
    std::string timers() const {
        std::string s;
        for (const host::Timer* t : {&board.Timer1, &board.Timer2, &board.Timer3, &board.Timer4,
                                     &board.Timer5, &board.Timer6})
            s += t->Enabled ? '1' : '0';
        return s;
    }
    std::string bricks() const {
        std::string s;
        for (const host::Shape& b : board.Shape1) s += b.Visible ? '1' : '0';
        return s;
    }
    std::string markers() const {
        std::string s;
        for (const host::Shape& m : board.Shape3) s += m.Visible ? '1' : '0';
        return s;
    }
};
