#pragma once

#include <memory>
#include <vector>

#include "host/view.h"
#include "pageinput.h"
#include "pagemeasure.h"
#include "view/titlecard.h"

namespace host {
class Host;
}

namespace host::web {

class Bridge;
class FormCanvas;

// The forms on the page: a canvas each (page/canvas.js), fitted to the
// window and drawn from the items this view hands it, each property write
// repainting only the area the view layer says it changed; the page's
// pointer and Space go through each form's router to the handlers. Owned by
// WebPlatform.
class PageView : public Views {
public:
    PageView(const Bridge& bridge, const view::Layout& layout);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    // The host whose forms this view shows, and whose dispatch boundary the
    // page's input goes through: set by WebProgram before any form is shown.
    void serve(Host& host) { m_host = &host; }

    void attach(Form& form) override;

    // From the page's events, through WebProgram.
    void pointer(int formId, const DomPointer& event);
    void space(bool down, bool repeat);
    void viewportChanged(const Viewport& viewport);
    void facesChanged();
    // Sends the page what changed since the last call: WebProgram after each
    // of the page's events, WebPlatform before a dialog opens.
    void flush();

private:
    FormCanvas* front() const;

    const Bridge& m_bridge;
    view::Layout m_layout;
    PageMeasure m_measure;
    Host* m_host = nullptr;
    Viewport m_viewport;
    std::vector<std::unique_ptr<FormCanvas>> m_canvases;
    long long m_raised = 0;  // how many times a form was brought to the front
};

}  // namespace host::web
