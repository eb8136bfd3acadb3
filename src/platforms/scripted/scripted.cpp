/*
 * Carries out the clock's and the platform's requests without real time or windows, so a program
 * can be driven step by step and what it asked for read back. Dialogs and popups return at once,
 * with replies taken from the front of queues the caller fills beforehand. Each service goes
 * through record(), which passes the event to onEvent and the log. Time moves only in advance(),
 * which runs the due periods one after another.
 */
#include "scripted.h"

#include <algorithm>

#include "host/clock.h"
#include "host/controls.h"

namespace host {

namespace {
class ModalFlag {
public:
    // Held for the whole of a dialog call, so onEvent, called from record(), sees modalOpen()
    // true; every return path clears it.
    explicit ModalFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ModalFlag() { m_flag = false; }
    ModalFlag(const ModalFlag&) = delete;
    ModalFlag& operator=(const ModalFlag&) = delete;

private:
    bool& m_flag;
};
}  // namespace

void ManualClock::advance(long long periods) {
    const long long targetMs = m_nowMs + std::max(0LL, periods) * kCommonPeriodMs;
    // Straight to each period the scheduler asked for, while it asks.
    while (m_nowMs < targetMs && m_wakeMs >= 0) {
        // At least one common period on, so a wake time already reached can't hold the loop in
        // place. A wake five periods ahead is reached in one step.
        const long long nextMs = std::max(m_nowMs + kCommonPeriodMs, m_wakeMs);
        // A wake beyond the target stays in m_wakeMs for a later call.
        if (nextMs > targetMs) break;
        // Set before the period runs, so that its code reads this time from nowMs().
        m_nowMs = nextMs;
        runPeriod(m_nowMs);
    }
    m_nowMs = std::max(m_nowMs, targetMs);  // a dialog may have let time pass meanwhile
}

void ScriptedPlatform::record(ScriptEvent e) {
    // Called even when keepLog is off, and before the log has the event.
    if (onEvent) onEvent(e);
    if (keepLog) log.push_back(std::move(e));
}

void ScriptedPlatform::attach(Form&) {
    record({ScriptEvent::Type::Attach, {}, {}, {}, {}});
}

void ScriptedPlatform::msgBox(std::string_view text, MsgIcon icon, std::string_view title) {
    ModalFlag modal(m_modal);
    ScriptEvent e{ScriptEvent::Type::MsgBox, std::string(title), std::string(text), {}, {}};
    e.icon = icon;
    record(std::move(e));
}

InputResult ScriptedPlatform::inputBox(std::string_view prompt, std::string_view title,
                                       std::string_view defaultText) {
    ModalFlag modal(m_modal);
    std::optional<std::string> answer = std::string(defaultText);
    if (!answers.empty()) {
        answer = std::move(answers.front());
        answers.pop_front();
    }
    // The event gets a copy, since the answer itself is moved out to the caller below.
    record({ScriptEvent::Type::InputBox, std::string(title), std::string(prompt),
            std::string(defaultText), answer});
    if (!answer) return {false, {}};
    return {true, std::move(*answer)};
}

void ScriptedPlatform::beep() {
    record({ScriptEvent::Type::Beep, {}, {}, {}, {}});
}

MenuEntry* ScriptedPlatform::popup(Menu& menu) {
    ModalFlag modal(m_modal);
    record({ScriptEvent::Type::Popup, {}, menu.Caption, {}, {}});
    if (choices.empty()) return nullptr;
    // Used up even if no entry matches; of entries with equal captions the first is returned.
    const std::string choice = std::move(choices.front());
    choices.pop_front();
    for (MenuEntry* entry : menu.entries)
        if (entry->Caption == choice) return entry;
    return nullptr;
}

void ScriptedPlatform::runtimeError(std::string_view message) {
    record({ScriptEvent::Type::Error, {}, std::string(message), {}, {}});
}

void ScriptedPlatform::end(int status) {
    m_ended = true;
    m_status = status;
    ScriptEvent e{ScriptEvent::Type::End, {}, {}, {}, {}};
    e.status = status;
    record(std::move(e));
}

int ScriptedPlatform::count(ScriptEvent::Type type) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [type](const ScriptEvent& e) { return e.type == type; }));
}

}  // namespace host
