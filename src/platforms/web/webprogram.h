#pragma once

#include "bridge.h"
#include "host/host.h"
#include "pageclock.h"
#include "webplatform.h"

namespace host::web {

// The program in the page, made once by main and kept for the page's whole
// life (the module's runtime never exits): the bridge to the page's script,
// the page's clock, the platform and the host on them. It takes the page's
// events, one at a time, and after each sends the page what it changed.
class WebProgram : private PageEvents {
public:
    explicit WebProgram(const view::Layout& layout);
    ~WebProgram();
    WebProgram(const WebProgram&) = delete;
    WebProgram& operator=(const WebProgram&) = delete;

    Host& host() { return m_host; }
    // After the host started its first form: the page draws it.
    void started() { m_platform.view().flush(); }

private:
    void periodDue() override;
    void pointer(int formId, const DomPointer& event) override;
    void space(bool down, bool repeat) override;
    void viewportChanged(const Viewport& viewport) override;
    void facesChanged() override;

    Bridge m_bridge;
    PageClock m_clock;
    WebPlatform m_platform;
    Host m_host;
};

}  // namespace host::web

namespace host {
using web::WebProgram;
}
