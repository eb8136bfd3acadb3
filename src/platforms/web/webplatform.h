#pragma once

#include <string>

#include "host/platform.h"
#include "pagedialogs.h"
#include "pagesound.h"
#include "pageview.h"

namespace host::web {

class Bridge;

// The game's services over the page, called by the host: a canvas for each
// form (PageView), the dialogs and the popup menu in the page (PageDialogs),
// the bell (PageSound), and the end as a page that says so. WebProgram owns it.
class WebPlatform : public Platform {
public:
    WebPlatform(const Bridge& bridge, const view::Layout& layout);

    PageView& view() { return m_view; }

    void attach(Form& form) override;
    void msgBox(std::string_view text, MsgIcon icon, std::string_view title) override;
    InputResult inputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void beep() override;
    MenuEntry* popup(Menu& menu) override;
    void closeModal() override;
    void runtimeError(std::string_view message) override;
    void end(int status) override;

private:
    const Bridge& m_bridge;
    PageView m_view;
    PageDialogs m_dialogs;
    PageSound m_sound;
    std::string m_error;  // the run-time error the end page shows, if any
};

}  // namespace host::web
