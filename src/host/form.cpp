/*
 * Forwards a form's requests to its host and keeps its controls wired to the current view.
 * Controls are registered through add, which also hands timers to the host. A later setView
 * reaches them all through the same list.
 */
#include "form.h"

namespace host {

void Form::Show() {
    m_host.show(*this);
}

void Form::Hide() {
    m_host.hide(*this);
}

void Form::Form_MouseMove(Int16, Int16, float, float) {}
void Form::Form_MouseUp(Int16, Int16, float, float) {}
void Form::Form_Unload(Int16&) {}

void Form::setView(FormView* view) {
    m_view = view;
    // Null detaches every control, so later writes cannot call a destroyed view.
    for (Control* c : m_controls) c->m_observer = view;
}

void Form::add(Control& control, std::string name, Control* container) {
    control.m_name = std::move(name);
    control.m_container = container;
    // Still null while the form's constructor runs, so property writes there reach no view.
    control.m_observer = m_view;
    m_controls.push_back(&control);
    if (control.kind() == Kind::Timer) m_host.adopt(static_cast<Timer&>(control));
}

void Form::addEntry(Menu& menu, MenuEntry& entry) {
    menu.entries.push_back(&entry);
}

void Form::MsgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    m_host.msgBox(text, icon, title);
}

std::string Form::InputBox(std::string_view prompt, std::string_view title,
                           std::string_view defaultText) {
    return m_host.inputBox(prompt, title, defaultText);
}

void Form::Beep() {
    m_host.beep();
}

void Form::End() {
    throw EndRequest{};
}

void Form::PopupMenu(Menu& menu) {
    m_host.popupMenu(menu);
}

}  // namespace host
