#pragma once

#include <string_view>

#include "host/dialogs.h"

namespace host::web {

class Bridge;

// The message box, the prompt and the popup menu in the page (page/dialogs.js
// and page/menu.js), over the board: the handler that opens one waits for the
// player's answer. Texts go with their line breaks as line feeds, as the
// page's text nodes show them. Owned by WebPlatform, which sends the page
// what the handler drew so far first, so that it is on screen under them.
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
