#pragma once

#include <string_view>

#include "host/platform.h"

class QMenu;
class QWidget;

namespace host::qt {

// The real modal dialogs and the popup menu, opened by QtPlatform over
// `parent` (the form in front). Each returns when the player is done with it;
// character 13 in a text breaks its line.

// A message box with one OK button, at least as wide as its title needs.
void showMessageBox(QWidget* parent, std::string_view text, MsgIcon icon, std::string_view title);
// A text prompt: the edited text on OK, not ok on Cancel.
InputResult askText(QWidget* parent, std::string_view prompt, std::string_view title,
                    std::string_view defaultText);

// A menu opened at the pointer, which a close of the program may shut early.
class PopupMenu {
public:
    // The chosen entry, or null when the menu closed without a choice.
    MenuEntry* exec(QWidget* parent, Menu& menu);
    // Shuts the menu that exec waits on, if any: exec then returns null.
    void close();

private:
    QMenu* m_open = nullptr;
};

}  // namespace host::qt
