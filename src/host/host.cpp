#include "host.h"

#include "controls.h"

namespace host {

namespace {
// Suspends the scheduler for as long as a modal dialog or menu is open.
class Modal {
public:
    explicit Modal(Scheduler& s) : m_s(s) { m_s.suspend(); }
    ~Modal() { m_s.resume(); }
    Modal(const Modal&) = delete;
    Modal& operator=(const Modal&) = delete;

private:
    Scheduler& m_s;
};
}  // namespace

Host::Host(Platform& platform, Clock& clock) : m_platform(platform), m_scheduler(*this, clock) {}

void Host::adopt(Timer& timer) {
    m_scheduler.add(timer);
}

void Host::dispatchTimer(Timer& timer) {
    dispatch(timer.onTimer);
}

Host::~Host() {
    m_scheduler.stop();
    // Forms are torn down newest first, and none of their views may outlive them.
    while (!m_forms.empty()) m_forms.pop_back();
}

// A dialog or the menu, with the scheduler suspended while it is open. A
// close shuts it (Host::close), and the handler that waited on it goes no
// further; one that came before it keeps it from opening at all.
template <class F>
auto Host::waitOnPlayer(F&& open) {
    if (m_closing) throw CloseRequest{};
    auto answer = [&] {
        Modal modal(m_scheduler);
        return open();
    }();
    if (m_closing) throw CloseRequest{};
    return answer;
}

void Host::msgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    waitOnPlayer([&] {
        m_platform.msgBox(text, icon, title);
        return true;
    });
}

std::string Host::inputBox(std::string_view prompt, std::string_view title,
                           std::string_view defaultText) {
    InputResult r = waitOnPlayer([&] { return m_platform.inputBox(prompt, title, defaultText); });
    return r.ok ? std::move(r.text) : std::string();
}

void Host::beep() {
    m_platform.beep();
}

void Host::popupMenu(Menu& menu) {
    MenuEntry* chosen = waitOnPlayer([&] { return m_platform.popup(menu); });
    if (chosen && chosen->onClick) chosen->onClick();
}

void Host::show(Form& form) {
    if (!form.m_loaded) {
        form.m_loaded = true;
        m_platform.attach(form);
        form.Form_Load();
    }
    form.m_visible = true;
    if (form.m_view) form.m_view->showForm();
}

void Host::hide(Form& form) {
    form.m_visible = false;
    if (form.m_view) form.m_view->hideForm();
}

void Host::close(Form& form) {
    if (m_ended) return;
    if (m_depth > 0) {
        if (!m_closing) m_closing = &form;
        m_platform.closeModal();
        return;
    }
    Int16 cancel;
    dispatch([&] { form.Form_Unload(cancel); });
}

void Host::closeLater() {
    Form* form = m_closing;
    m_closing = nullptr;
    close(*form);
}

void Host::finish(int status) {
    m_ended = true;
    m_exitStatus = status;
    m_scheduler.stop();
    m_platform.end(status);
}

void Host::fail(const std::string& message) {
    m_scheduler.suspend();
    m_platform.runtimeError(message);
    finish(1);
}

}  // namespace host
