#include "form.h"

namespace host {

void Form::Form_MouseMove(Int16, Int16, float, float) {}
void Form::Form_MouseUp(Int16, Int16, float, float) {}
void Form::Form_Unload(Int16&) {}

void Form::setView(FormView* view) {
    m_view = view;
    for (Control* c : m_controls) c->m_observer = view;
}

void Form::add(Control& control, std::string name, Control* container) {
    control.m_name = std::move(name);
    control.m_container = container;
    control.m_observer = m_view;
    m_controls.push_back(&control);
    if (control.kind() == Kind::Timer) m_host.adopt(static_cast<Timer&>(control));
}

void Form::addEntry(Menu& menu, MenuEntry& entry) {
    menu.entries.push_back(&entry);
}

}  // namespace host
