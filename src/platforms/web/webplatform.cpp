/*
 * Hands each of the host's requests to the view, the dialogs, the bell or the bridge. The calls
 * that open something over the forms flush the view first, so pending changes are sent before the
 * dialog or menu is asked for.
 */
#include "webplatform.h"

#include "bridge.h"
#include "view/lines.h"

namespace host::web {

WebPlatform::WebPlatform(const Bridge& bridge, const view::Layout& layout)
    : m_bridge(bridge), m_view(bridge, layout), m_dialogs(bridge), m_sound(bridge) {}

void WebPlatform::attach(Form& form) {
    m_view.attach(form);
}

// What the handler drew before it opened a dialog is on screen under it.
void WebPlatform::msgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    m_view.flush();
    m_dialogs.msgBox(text, icon, title);
}

InputResult WebPlatform::inputBox(std::string_view prompt, std::string_view title,
                                  std::string_view defaultText) {
    m_view.flush();
    return m_dialogs.inputBox(prompt, title, defaultText);
}

MenuEntry* WebPlatform::popup(Menu& menu) {
    m_view.flush();
    return m_dialogs.popup(menu);
}

void WebPlatform::beep() {
    m_sound.beep();
}

void WebPlatform::closeModal() {
    m_dialogs.closeModal();
}

void WebPlatform::runtimeError(std::string_view message) {
    // Only kept here, as an own copy; end() sends it. A later message replaces an earlier one, and
    // without any the text is empty.
    m_error = std::string(message);
}

void WebPlatform::end(int status) {
    m_bridge.end(status, view::withLineFeeds(m_error));
}

}  // namespace host::web
