#pragma once

#include <string>
#include <string_view>

namespace host {

class Form;
class Menu;
class MenuEntry;

enum class MsgIcon { Error, Information };

struct InputResult {
    bool ok = false;  // false: the player cancelled
    std::string text;
};

// What the game takes from its windowing toolkit: the Qt half implements it
// for the real program, ScriptedPlatform for tests and tools. Every call comes
// from the host, on the one user-interface thread.
class Platform {
public:
    virtual ~Platform() = default;

    // A form is shown for the first time: make its on-screen view.
    virtual void attach(Form& form) = 0;
    // Modal dialogs; they return when dismissed. Character 13 breaks lines.
    virtual void msgBox(std::string_view text, MsgIcon icon, std::string_view title) = 0;
    virtual InputResult inputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultText) = 0;
    // Plays the desktop's default sound and returns at once.
    virtual void beep() = 0;
    // Opens the menu at the pointer; returns the chosen entry or null.
    virtual MenuEntry* popup(Menu& menu) = 0;
    // Shuts the open dialog or popup menu, if any, so that the call waiting on
    // it returns at once (not ok, or null). Called by the host when a form is
    // closed meanwhile, from inside that dialog's or menu's event loop.
    virtual void closeModal() {}
    // A run-time error: the host's message, shown in an error box under the
    // program's name, just before end(1).
    virtual void runtimeError(std::string_view message) = 0;
    // The program ends with this status: close every window, leave the event loop.
    virtual void end(int status) = 0;
};

}  // namespace host
