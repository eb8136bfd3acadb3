#include "dialogs.h"

#include <QCursor>
#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

#include "host/controls.h"
#include "text.h"

namespace host::qt {

namespace {

// A window manager shortens a title wider than its bar: the box is made at
// least as wide as its title in a bold title face, with room beside it for
// the bar's icon and buttons (about seven title heights).
void fitTitle(QMessageBox& box) {
    constexpr int kTitleBarAllowanceInHeights = 7;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics title(font);
    const int width =
        title.horizontalAdvance(box.windowTitle()) + kTitleBarAllowanceInHeights * title.height();
    // QMessageBox lays itself out afresh on showing: a spacer in its grid holds.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// Centres a dialog's frame over its parent's and keeps it inside the screen,
// once the dialog has taken its size on showing: Qt's own placement allows
// for a frame that is not there without a window manager. A frame not yet
// known is taken to be like the parent's.
void centreOverParent(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] {
        const QWidget* parent = dialog.parentWidget();
        if (!parent) return;
        const QMargins frame =
            parent->windowHandle() ? parent->windowHandle()->frameMargins() : QMargins();
        const QRect available = parent->screen()->availableGeometry();
        QRect r(QPoint(), dialog.size().grownBy(frame));
        r.moveCenter(parent->frameGeometry().center());
        r.moveLeft(
            std::max(available.left(), std::min(r.left(), available.right() - r.width() + 1)));
        r.moveTop(
            std::max(available.top(), std::min(r.top(), available.bottom() - r.height() + 1)));
        dialog.move(r.topLeft());
    });
}

}  // namespace

void showMessageBox(QWidget* parent, std::string_view text, MsgIcon icon, std::string_view title) {
    QMessageBox box(icon == MsgIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    fromUtf8(title), displayText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    fitTitle(box);
    centreOverParent(box);
    box.exec();
}

InputResult askText(QWidget* parent, std::string_view prompt, std::string_view title,
                    std::string_view defaultText) {
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(fromUtf8(title));
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(fromUtf8(defaultText));
    centreOverParent(dialog);
    if (dialog.exec() != QDialog::Accepted) return {false, {}};
    return {true, toUtf8(dialog.textValue())};
}

MenuEntry* PopupMenu::exec(QWidget* parent, Menu& menu) {
    QMenu qmenu(parent);
    std::vector<std::pair<QAction*, MenuEntry*>> actions;
    for (MenuEntry* entry : menu.entries)
        actions.emplace_back(qmenu.addAction(fromUtf8(entry->Caption)), entry);
    m_open = &qmenu;
    QAction* chosen = qmenu.exec(QCursor::pos());
    m_open = nullptr;
    for (const auto& [action, entry] : actions)
        if (action == chosen) return entry;
    return nullptr;
}

void PopupMenu::close() {
    if (m_open) m_open->close();
}

}  // namespace host::qt
