#include "qtplatform.h"

#include <QCursor>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIcon>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "formwidget.h"
#include "pictures.h"

namespace host::qt {

namespace {
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Work that the first frame does not need, run once that frame is on screen:
// after the first window's first paint, and a short rest in which the event
// loop sends the frame to the display server.
class AfterFirstFrame : public QObject {
public:
    explicit AfterFirstFrame(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        constexpr int kRestMs = 20;
        QTimer::singleShot(kRestMs, this, [this] {
            // Slow (the icon themes are searched), and the splash shows no icon.
            QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tamborel")));
            // A turn of the event loop between the two, for any input waiting.
            QTimer::singleShot(0, this, [this] {
                decodePicturesAhead();
                deleteLater();
            });
        });
        return false;
    }
};

// A window manager shortens a title wider than its bar: the box is made at
// least as wide as its title in a bold title face, with room beside it for
// the bar's icon and buttons (about seven title heights).
void fitTitle(QMessageBox& box) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics title(font);
    const int width = title.horizontalAdvance(box.windowTitle()) + 7 * title.height();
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

QtPlatform::QtPlatform(int& argc, char** argv)
    : m_app(argc, argv),
      m_host(*this, m_clock),
      m_modalClose(m_host, [this](quintptr window) -> Form* {
          for (const auto& w : m_widgets)
              if (w->internalWinId() == window) return &w->form();
          return nullptr;
      }) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_app.installNativeEventFilter(&m_modalClose);
    // The splash stays hidden for the program's whole life; only End quits.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Tamborel"));
    // The desktop entry's name, so that shells match the window to its icon.
    QApplication::setDesktopFileName(QStringLiteral("io.github.tamborel.Tamborel"));
}

QtPlatform::~QtPlatform() {
    m_host.scheduler().stop();
    m_widgets.clear();
}

int QtPlatform::exec() {
    if (m_host.ended()) return m_host.exitStatus();
    const int status = QApplication::exec();
    return m_host.ended() ? m_host.exitStatus() : status;
}

FormWidget* QtPlatform::widgetFor(const Form& form) const {
    for (const auto& w : m_widgets)
        if (&w->form() == &form) return w.get();
    return nullptr;
}

void QtPlatform::attach(Form& form) {
    m_widgets.push_back(std::make_unique<FormWidget>(form, m_host));
    if (m_widgets.size() == 1) new AfterFirstFrame(m_widgets.back().get());
}

QWidget* QtPlatform::dialogParent() const {
    QWidget* active = QApplication::activeWindow();
    if (active) return active;
    for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it)
        if ((*it)->isVisible()) return it->get();
    return nullptr;
}

void QtPlatform::msgBox(std::string_view text, std::string_view title, MsgIcon icon) {
    QMessageBox box(icon == MsgIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    fromUtf8(title), displayText(text), QMessageBox::Ok, dialogParent());
    box.setTextFormat(Qt::PlainText);
    fitTitle(box);
    centreOverParent(box);
    box.exec();
}

InputResult QtPlatform::inputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultText) {
    QInputDialog dialog(dialogParent());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(fromUtf8(title));
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(fromUtf8(defaultText));
    centreOverParent(dialog);
    if (dialog.exec() != QDialog::Accepted) return {false, {}};
    return {true, dialog.textValue().toStdString()};
}

void QtPlatform::beep() {
    m_beeper.beep();
}

MenuEntry* QtPlatform::popup(Menu& menu) {
    QMenu qmenu(dialogParent());
    std::vector<std::pair<QAction*, MenuEntry*>> actions;
    for (MenuEntry* entry : menu.entries)
        actions.emplace_back(qmenu.addAction(QString::fromStdString(entry->Caption)), entry);
    m_popup = &qmenu;
    QAction* chosen = qmenu.exec(QCursor::pos());
    m_popup = nullptr;
    for (const auto& [action, entry] : actions)
        if (action == chosen) return entry;
    return nullptr;
}

void QtPlatform::closePopup() {
    if (m_popup) m_popup->close();
}

void QtPlatform::end(int status) {
    m_clock.wakeAt(-1);
    for (const auto& w : m_widgets) w->hide();
    // Leaves every running event loop, nested dialogs' included.
    QApplication::exit(status);
}

}  // namespace host::qt
