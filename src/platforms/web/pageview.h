#pragma once

#include <memory>
#include <vector>

#include "host/view.h"
#include "pageinput.h"

namespace host {
class Host;
}

namespace host::web {

class Bridge;
class FormCanvas;

// What the program's layout asks of the page beyond each form's own
// properties; given once, by main.
struct Layout {
    // A title card is drawn at the scale at which this client (twips) fits
    // the page, so that it and the window it leads to look alike.
    float titleCardFitWidth = 0, titleCardFitHeight = 0;
};

// The forms on the page: a canvas each (page/canvas.js), fitted to the
// window and drawn from the items this view hands it, each property write
// repainting only the area it changed; the page's pointer and Space routed
// to the handlers. Owned by WebPlatform.
class PageView : public Views {
public:
    PageView(const Bridge& bridge, const Layout& layout);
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
    // of the page's events, the dialogs before they open.
    void flush();

private:
    FormCanvas* front() const;

    const Bridge& m_bridge;
    Layout m_layout;
    Host* m_host = nullptr;
    Viewport m_viewport;
    std::vector<std::unique_ptr<FormCanvas>> m_canvases;
    long long m_raised = 0;  // how many times a form was brought to the front
};

}  // namespace host::web
