#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/platform.h"

namespace host {

// A clock that moves only when told to, straight to each period the scheduler
// asked to be woken at.
class ManualClock : public Clock {
public:
    long long nowMs() const override { return m_nowMs; }
    void wakeAt(long long periodStartMs) override { m_wakeMs = periodStartMs; }
    // Where the scheduler last asked to be woken, or -1.
    long long wakeMs() const { return m_wakeMs; }

    // Moves on by `periods` common periods, running every tick that falls due.
    // Periods in which no timer is due are skipped at no cost.
    void advance(long long periods);

private:
    long long m_nowMs = 0;
    long long m_wakeMs = -1;
};

// What the scripted platform was asked to do, in order.
struct ScriptEvent {
    enum class Type { Attach, MsgBox, InputBox, Beep, Popup, Error, End };
    Type type;
    std::string title;
    std::string text;                   // message, prompt, error message, or the menu's caption
    std::string defaultText;            // input box
    std::optional<std::string> answer;  // input box: what it returned, nullopt for Cancel
    MsgIcon icon = MsgIcon::Information;
    int status = 0;  // End
};

// A platform with no windows: dialogs answer from queues, and everything is
// logged. An input box with nothing queued returns its default on OK; a popup
// with nothing queued closes with no choice.
class ScriptedPlatform : public Platform {
public:
    std::deque<std::optional<std::string>> answers;  // nullopt: Cancel
    std::deque<std::string> choices;                 // entry caption; "" for none
    std::vector<ScriptEvent> log;
    bool keepLog = true;
    std::function<void(const ScriptEvent&)> onEvent;

    void attach(Form& form) override;
    void msgBox(std::string_view text, MsgIcon icon, std::string_view title) override;
    InputResult inputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void beep() override;
    MenuEntry* popup(Menu& menu) override;
    void runtimeError(std::string_view message) override;
    void end(int status) override;

    int count(ScriptEvent::Type type) const;
    bool ended() const { return m_ended; }
    int status() const { return m_status; }
    // True while one of its dialogs or popups is open (for invariant checks).
    bool modalOpen() const { return m_modal; }

private:
    void record(ScriptEvent e);
    bool m_ended = false;
    int m_status = 0;
    bool m_modal = false;
};

}  // namespace host
