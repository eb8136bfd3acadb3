/*
 * Opens the page's dialogs through the bridge and turns their answers into the host's types. Each
 * call but closeModal returns only once the player has answered.
 */
#include "pagedialogs.h"

#include <string>
#include <vector>

#include "bridge.h"
#include "host/controls.h"
#include "view/lines.h"

namespace host::web {

void PageDialogs::msgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    m_bridge.msgBox(view::withLineFeeds(text), icon == MsgIcon::Error, std::string(title));
}

InputResult PageDialogs::inputBox(std::string_view prompt, std::string_view title,
                                  std::string_view defaultText) {
    auto answer = m_bridge.inputBox(view::withLineFeeds(prompt), std::string(title),
                                    std::string(defaultText));
    if (!answer) return {false, {}};
    return {true, std::move(*answer)};
}

MenuEntry* PageDialogs::popup(Menu& menu) {
    std::vector<std::string> captions;
    captions.reserve(menu.entries.size());
    // One caption per entry, in order, so that the index that comes back picks the same entry.
    for (const MenuEntry* e : menu.entries) captions.push_back(e->Caption);
    const int chosen = m_bridge.popup(captions);
    // Covers -1 for no choice, and an index past the end.
    if (chosen < 0 || chosen >= static_cast<int>(menu.entries.size())) return nullptr;
    return menu.entries[static_cast<std::size_t>(chosen)];
}

void PageDialogs::closeModal() {
    m_bridge.closeModal();
}

}  // namespace host::web
