/*
 * Builds a temporary QMenu from the entries and maps the chosen action back to its entry.
 */
#include "popupmenu.h"

#include <QCursor>
#include <QMenu>

#include <utility>
#include <vector>

#include "modality.h"
#include "text.h"

namespace host::qt {

MenuEntry* popupMenu(Modality& modality, QWidget* parent, Menu& menu) {
    QMenu qmenu(parent);
    std::vector<std::pair<QAction*, MenuEntry*>> actions;
    for (MenuEntry* entry : menu.entries)
        actions.emplace_back(qmenu.addAction(fromUtf8(entry->Caption)), entry);
    QAction* chosen = modality.exec(qmenu, QCursor::pos());
    // Matched by pointer, so equal captions stay distinct; a null `chosen` matches no action and
    // gives null.
    for (const auto& [action, entry] : actions)
        if (action == chosen) return entry;
    return nullptr;
}

}  // namespace host::qt
