#pragma once

#include <string>
#include <vector>

#include "board/form1.h"
#include "host/host.h"
#include "platforms/scripted/scripted.h"
#include "splash/frmsplash.h"
#include "view/router.h"

namespace tests {

// What a router called, one line a call: "move 1 0 3000 4500", "up 2 0 ...",
// "click Command1", "pressed Command1", "pressed none".
class Recorder final : public view::PointerCalls {
public:
    std::vector<std::string> calls;

    void mouseMove(int button, int shift, float x, float y) override {
        calls.push_back("move " + numbers(button, shift, x, y));
    }
    void mouseUp(int button, int shift, float x, float y) override {
        calls.push_back("up " + numbers(button, shift, x, y));
    }
    void click(host::Control& control) override { calls.push_back("click " + control.name()); }
    void pressedChanged(const host::Control* pressed) override {
        calls.push_back("pressed " + (pressed ? pressed->name() : std::string("none")));
    }

private:
    static std::string numbers(int button, int shift, float x, float y) {
        return std::to_string(button) + " " + std::to_string(shift) + " " + trimmed(x) + " " +
               trimmed(y);
    }
    static std::string trimmed(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
};

// The board and the splash as made, on the scripted host: their controls at
// their design places. Nothing is shown.
struct Forms {
    host::ScriptedPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    Form1& board = host.form<Form1>();
    frmSplash& splash = host.form<frmSplash>();
};

}  // namespace tests
