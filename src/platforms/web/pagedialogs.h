#pragma once

#include <string_view>

#include "host/dialogs.h"

namespace host::web {

class Bridge;

// The message box, the prompt and the popup menu in the page (page/dialogs.js
// and page/menu.js), over the board: the handler that opens one waits for the
// player's answer. Texts go as the page shows them, character 13 as a line
// break. Owned by WebPlatform, which calls `before` first so that what the
// handler drew so far is on screen under the dialog.
class PageDialogs {
public:
    explicit PageDialogs(const Bridge& bridge) : m_bridge(bridge) {}

    void msgBox(std::string_view text, MsgIcon icon, std::string_view title);
    InputResult inputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText);
    MenuEntry* popup(Menu& menu);
    void closeModal();

private:
    const Bridge& m_bridge;
};

}  // namespace host::web
