/*
 * Joins the bridge's events to the clock and the view. Each handler lets the event take effect
 * first and flushes after, so the changes it caused go out together.
 */
#include "webprogram.h"

namespace host::web {

WebProgram::WebProgram(const view::Layout& layout)
    : m_clock(m_bridge), m_platform(m_bridge, layout), m_host(m_platform, m_clock) {
    // The view gets its host before listening starts, so no event arrives ahead of it.
    m_platform.view().serve(m_host);
    m_bridge.listen(this);
}

WebProgram::~WebProgram() {
    // Events are cut off before the scheduler stops and the members go.
    m_bridge.listen(nullptr);
    m_host.scheduler().stop();
}

void WebProgram::periodDue() {
    m_clock.due();
    m_platform.view().flush();
}

void WebProgram::pointer(int formId, const DomPointer& event) {
    m_platform.view().pointer(formId, event);
    m_platform.view().flush();
}

void WebProgram::space(bool down, bool repeat) {
    m_platform.view().space(down, repeat);
    m_platform.view().flush();
}

void WebProgram::viewportChanged(const Viewport& viewport) {
    m_platform.view().viewportChanged(viewport);
    m_platform.view().flush();
}

void WebProgram::facesChanged() {
    m_platform.view().facesChanged();
    m_platform.view().flush();
}

}  // namespace host::web
