#include "modality.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <utility>

namespace host::qt {

// Marks a dialog or menu open for as long as exec waits on it; the input
// filter is on while anything is.
class Modality::Opened {
public:
    Opened(Modality& modality, QWidget& open) : m_modality(modality), m_before(modality.m_open) {
        m_modality.m_open = &open;
        if (!m_before) qApp->installEventFilter(&m_modality);
    }
    ~Opened() {
        m_modality.m_open = m_before;
        if (!m_before) qApp->removeEventFilter(&m_modality);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

private:
    Modality& m_modality;
    QPointer<QWidget> m_before;
};

Modality::Modality(std::function<bool(const QObject*)> isForm) : m_isForm(std::move(isForm)) {}

Modality::~Modality() {
    if (qApp) qApp->removeEventFilter(this);
}

int Modality::exec(QDialog& dialog) {
    dialog.setWindowModality(Qt::NonModal);
    Opened opened(*this, dialog);
    QEventLoop loop;
    connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    // Qt gives the keyboard to a modal dialog as it shows, not to this one.
    dialog.activateWindow();
    // Returns at once once the program has ended: the dialog then goes unanswered.
    loop.exec(QEventLoop::DialogExec);
    dialog.hide();
    // The keyboard goes back to the window the dialog stood over, and with
    // it the screen reader: with no window manager, or one that leaves it,
    // it would go nowhere.
    if (QWidget* over = dialog.parentWidget(); over && over->window()->isVisible())
        over->window()->activateWindow();
    return dialog.result();
}

QAction* Modality::exec(QMenu& menu, QPoint pos) {
    Opened opened(*this, menu);
    return menu.exec(pos);
}

void Modality::close() {
    if (!m_open) return;
    if (auto* dialog = qobject_cast<QDialog*>(m_open.data()))
        dialog->reject();
    else
        m_open->close();
}

bool Modality::isFormInput(QObject* receiver) const {
    const QObject* top = receiver;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) top = widget->window();
    return m_isForm(top);
}

void Modality::handBackFocus() {
    // After the activation that is under way, not inside it.
    QTimer::singleShot(0, m_open, [open = m_open] {
        if (!open || !open->isVisible() || qobject_cast<QMenu*>(open.data())) return;
        open->raise();
        open->activateWindow();
    });
}

void Modality::restoreMinimised() {
    QTimer::singleShot(0, m_open, [open = m_open] {
        if (!open || !open->isVisible()) return;
        // The window it stands over first, so that the dialog lands above it.
        if (QWidget* parent = open->parentWidget(); parent && parent->window()->isMinimized())
            parent->window()->showNormal();
        open->showNormal();
        open->raise();
        open->activateWindow();
    });
}

bool Modality::eventFilter(QObject* watched, QEvent* event) {
    if (!m_open) return false;
    switch (event->type()) {
        case QEvent::WindowStateChange:
            // Some window managers minimise a dialog whatever its hints say,
            // and the board with it (Openbox): the game would then wait on an
            // answer nobody can see. Both come back at once.
            if (watched == m_open && m_open->isMinimized() && !qobject_cast<QMenu*>(m_open.data()))
                restoreMinimised();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
            // Where a popup gets no grab (Wayland), its keys and the click
            // that dismisses it come to the form's window, which hands them on
            // to the popup, never to the form's widgets.
            if (qobject_cast<QMenu*>(m_open.data()) && QApplication::activePopupWidget() &&
                !watched->isWidgetType() && watched->isWindowType())
                return false;
            return isFormInput(watched);
        case QEvent::WindowActivate:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                isFormInput(watched))
                handBackFocus();
            return false;
        default:
            return false;
    }
}

}  // namespace host::qt
