#pragma once

#include <string>
#include <string_view>

namespace host {

class Menu;
class MenuEntry;

enum class MsgIcon { Error, Information };

struct InputResult {
    bool ok = false;  // false: the player cancelled
    std::string text;
};

// The platform's modal dialogs and the popup menu. Every call comes from the
// host, on the user-interface thread, with the scheduler suspended; each
// returns when the player dismisses it.
class Dialogs {
public:
    // From a handler's MsgBox. Character 13 breaks lines.
    virtual void msgBox(std::string_view text, MsgIcon icon, std::string_view title) = 0;
    // From a handler's InputBox.
    virtual InputResult inputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultText) = 0;
    // From a handler's PopupMenu: opens the menu at the pointer; returns the
    // chosen entry or null.
    virtual MenuEntry* popup(Menu& menu) = 0;
    // From Host::close, when a form is closed while a dialog or the menu is
    // open (from inside its event loop): shuts it, so that the call waiting
    // on it returns at once (not ok, or null).
    virtual void closeModal() {}
    // From the dispatch boundary, on a run-time error: the host's message, in
    // an error box under the program's name, just before the program ends.
    virtual void runtimeError(std::string_view message) = 0;

protected:
    ~Dialogs() = default;
};

}  // namespace host
