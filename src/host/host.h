#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "form.h"
#include "platform.h"
#include "runtimeerror.h"
#include "scheduler.h"

namespace host {

// The host: owns the forms and the scheduler, and is the one place that calls
// into a handler (dispatch). End and run-time errors unwind to it.
class Host : public FormHost, private TimerDispatch {
public:
    // Made by the program (or a test) with its platform's services and clock,
    // which outlive it.
    Host(Platform& platform, Clock& clock);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Scheduler& scheduler() { return m_scheduler; }

    // The form of type T, created on first use: each form exists once, as the
    // game expects of its windows.
    template <class T>
    T& form() {
        if (T* f = findForm<T>()) return *f;
        auto owned = std::make_unique<T>(*this);
        T& f = *owned;
        m_forms.push_back(std::move(owned));
        return f;
    }
    template <class T>
    T* findForm() const {
        for (const auto& f : m_forms)
            if (auto* t = dynamic_cast<T*>(f.get())) return t;
        return nullptr;
    }

    // Program start: the start-up form is created and shown.
    template <class T>
    void start() {
        dispatch([this] { form<T>().Show(); });
    }

    // The dispatch boundary. Handlers run one at a time, each to completion
    // unless End, a run-time error or a close cuts them short: a call while
    // another handler runs (from a nested event loop) or after the program
    // ended is dropped. A close is the one thing kept for later (close).
    template <class F>
    void dispatch(F&& handler) {
        if (m_ended || m_depth > 0) return;
        ++m_depth;
        try {
            handler();
        } catch (const EndRequest&) {
            finish(0);
        } catch (const CloseRequest&) {
            // Carried out below, once this handler is gone.
        } catch (const RuntimeError& e) {
            fail(e.what());
        } catch (const std::bad_alloc&) {
            fail(RuntimeError(ErrorCode::OutOfMemory).what());
        } catch (const std::exception&) {
            fail(RuntimeError(ErrorCode::Internal).what());
        }
        --m_depth;
        if (m_depth == 0 && m_closing) closeLater();
    }
    bool busy() const { return m_depth > 0; }

    // A form's Show and Hide. The first show makes the form's view and runs
    // its Form_Load, once; showing never blocks, and brings a shown form to
    // the front. A hidden form keeps its view and its timers.
    void show(Form& form) override;
    void hide(Form& form) override;

    // The user or the system closes a form's window (its close button, a
    // logout): its Form_Unload runs now. While a handler waits in a dialog or
    // the popup menu, that is shut at once and the handler unwinds from it as
    // from End, showing nothing more; then Form_Unload runs. An open run-time
    // error box is shut too, and the program ends with its status 1. Called by
    // the views, also from inside a dialog's event loop.
    void close(Form& form);
    bool ended() const { return m_ended; }
    int exitStatus() const { return m_exitStatus; }

    // The services; the modal ones suspend the scheduler while they are open,
    // and throw CloseRequest when a close came before or while they were.
    void msgBox(std::string_view text, MsgIcon icon, std::string_view title) override;
    std::string inputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void beep() override;
    void popupMenu(Menu& menu) override;

private:
    // Each form's timers join the scheduler as the form adds them.
    void adopt(Timer& timer) override;
    // The scheduler hands each due timer here, to run at the dispatch boundary.
    void dispatchTimer(Timer& timer) override;
    template <class F>
    auto waitOnPlayer(F&& open);
    void closeLater();
    void finish(int status);
    void fail(const std::string& message);

    Platform& m_platform;
    Scheduler m_scheduler;
    std::vector<std::unique_ptr<Form>> m_forms;
    int m_depth = 0;
    Form* m_closing = nullptr;  // a close that came while a handler ran
    bool m_ended = false;
    int m_exitStatus = 0;
};

}  // namespace host
