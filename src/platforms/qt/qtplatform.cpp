/*
 * Carries out the host's requests with Qt widgets and owns the view of each attached form.
 * Dialogs, the error box and the menu take their parent from openModal and run through the one
 * Modality, which closeModal closes. serve must come before the first attach, which dereferences
 * the host.
 */
#include "qtplatform.h"

#include <QApplication>
#include <QWindow>

#include <utility>

#include "accessibility.h"
#include "dialogboxes.h"
#include "formwidget.h"
#include "host/host.h"
#include "popupmenu.h"

namespace host::qt {

QtPlatform::QtPlatform(const Identity& identity, const Layout& layout, PaintBatch& paints)
    : m_errorTitle(identity.name),
      m_paints(paints),
      m_layout(layout),
      m_beeper(identity.name, identity.id),
      m_modality([this](const QObject* window) {
          for (const auto& w : m_widgets)
              if (window == w.get() || window == static_cast<QObject*>(w->windowHandle()))
                  return true;
          return false;
      }) {
    installAccessibility();
}

QtPlatform::~QtPlatform() = default;

// Matches by address, so a copy of a form would not be found; null for a form not attached, or
// after dropViews.
FormWidget* QtPlatform::widgetFor(const Form& form) const {
    for (const auto& w : m_widgets)
        if (&w->form() == &form) return w.get();
    return nullptr;
}

void QtPlatform::dropViews() {
    m_widgets.clear();
}

void QtPlatform::onFirstView(std::function<void(QWidget&)> work) {
    m_firstView = std::move(work);
}

void QtPlatform::attach(Form& form) {
    m_widgets.push_back(std::make_unique<FormWidget>(form, *m_host, m_paints, m_layout));
    // Emptied before it is called, so the work runs once even if it attaches another form itself.
    if (m_firstView) std::exchange(m_firstView, nullptr)(*m_widgets.back());
}

// The active window may be a dialog already open, and a nested one then gets it as parent. With no
// window active, the visible form attached last is taken; null if none is visible.
QWidget* QtPlatform::openModal() {
    m_paints.flush();
    QWidget* active = QApplication::activeWindow();
    if (active) return active;
    for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it)
        if ((*it)->isVisible()) return it->get();
    return nullptr;
}

void QtPlatform::msgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    showMessageBox(m_modality, openModal(), text, icon, title);
}

InputResult QtPlatform::inputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultText) {
    return askText(m_modality, openModal(), prompt, title, defaultText);
}

void QtPlatform::beep() {
    m_beeper.beep();
}

MenuEntry* QtPlatform::popup(Menu& menu) {
    QWidget* parent = openModal();
    // Null when the parent is a dialog or there is none; the menu then opens at the pointer.
    const auto* form = qobject_cast<FormWidget*>(parent);
    return popupMenu(m_modality, parent, menu, form ? form->keyboardMenuAt() : std::nullopt);
}

void QtPlatform::closeModal() {
    m_modality.close();
}

void QtPlatform::runtimeError(std::string_view message) {
    showMessageBox(m_modality, openModal(), message, MsgIcon::Error, m_errorTitle);
}

void QtPlatform::end(int status) {
    // Only hidden: the views stay in m_widgets, where widgetFor still finds them, until dropViews
    // or destruction.
    for (const auto& w : m_widgets) w->hide();
    // Leaves every running event loop, nested dialogs' included.
    QApplication::exit(status);
}

}  // namespace host::qt
