#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/platform.h"
#include "host/scheduler.h"

namespace host::web {

// The page's time: milliseconds since the module started, on the page's own
// timers. One timeout at a time, set only while a timer of the game is
// enabled, so a page at rest runs nothing.
class PageClock : public Clock {
public:
    PageClock();
    long long nowMs() const override;
    void wakeAt(long long periodStartMs) override;
    // The page's timeout fired (tamborel_period): run that period.
    void reached(long long periodStartMs) { runPeriod(periodStartMs); }

private:
    double m_originMs;
};

class FormCanvas;

// What the program's layout asks of the page beyond each form's own
// properties; given once, by main.
struct Layout {
    // A title card is drawn at the scale at which this client (twips) fits
    // the page, so that it and the window it leads to look alike.
    float titleCardFitWidth = 0, titleCardFitHeight = 0;
};

// The game's services over the page: each form a canvas drawn by the page's
// script (page/game.js), the dialogs and the popup menu in the page itself,
// waited on through Asyncify so the handler that opened them resumes with the
// answer, the bell through Web Audio, and the end as a page that says so.
class WebPlatform : public Platform {
public:
    explicit WebPlatform(const Layout& layout);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    void attach(Form& form) override;
    void msgBox(std::string_view text, MsgIcon icon, std::string_view title) override;
    InputResult inputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void beep() override;
    MenuEntry* popup(Menu& menu) override;
    void closeModal() override;
    void runtimeError(std::string_view message) override;
    void end(int status) override;

    // The form the page knows by `id`, or null.
    Form* form(int id) const;

private:
    Layout m_layout;
    std::vector<std::unique_ptr<FormCanvas>> m_canvases;
    std::string m_error;  // the run-time error the end page shows, if any
};

}  // namespace host::web
