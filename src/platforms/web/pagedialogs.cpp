#include "pagedialogs.h"

#include <string>
#include <vector>

#include "bridge.h"
#include "host/controls.h"

namespace host::web {

namespace {
// Character 13, alone or before a line feed, as the page's line break.
std::string shown(std::string_view text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
            out += '\n';
            if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
        } else {
            out += text[k];
        }
    }
    return out;
}
}  // namespace

void PageDialogs::msgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    m_bridge.msgBox(shown(text), icon == MsgIcon::Error, std::string(title));
}

InputResult PageDialogs::inputBox(std::string_view prompt, std::string_view title,
                                  std::string_view defaultText) {
    auto answer = m_bridge.inputBox(shown(prompt), std::string(title), std::string(defaultText));
    if (!answer) return {false, {}};
    return {true, std::move(*answer)};
}

MenuEntry* PageDialogs::popup(Menu& menu) {
    std::vector<std::string> captions;
    captions.reserve(menu.entries.size());
    for (const MenuEntry* e : menu.entries) captions.push_back(e->Caption);
    const int chosen = m_bridge.popup(captions);
    if (chosen < 0 || chosen >= static_cast<int>(menu.entries.size())) return nullptr;
    return menu.entries[static_cast<std::size_t>(chosen)];
}

void PageDialogs::closeModal() {
    m_bridge.closeModal();
}

}  // namespace host::web
