#include "popupmenu.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>

#include <utility>
#include <vector>

#include "modality.h"
#include "text.h"

namespace host::qt {

MenuEntry* popupMenu(Modality& modality, QWidget* parent, Menu& menu,
                     std::optional<QPoint> keyboardAt) {
    QMenu qmenu(parent);
    std::vector<std::pair<QAction*, MenuEntry*>> actions;
    for (MenuEntry* entry : menu.entries)
        actions.emplace_back(qmenu.addAction(fromUtf8(entry->Caption)), entry);
    // Opened from the keyboard, an entry is under the player's hand at once,
    // and the screen reader says which.
    if (keyboardAt && !actions.empty())
        QTimer::singleShot(
            0, &qmenu, [&qmenu, first = actions.front().first] { qmenu.setActiveAction(first); });
    QAction* chosen = modality.exec(qmenu, keyboardAt.value_or(QCursor::pos()));
    for (const auto& [action, entry] : actions)
        if (action == chosen) return entry;
    return nullptr;
}

}  // namespace host::qt
