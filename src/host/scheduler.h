#pragma once

#include <vector>

#include "clock.h"
#include "controls.h"

namespace host {

// Where the scheduler hands a timer that is due: the host, whose dispatch
// boundary runs its handler. Called by the scheduler only, once per tick.
class TimerDispatch {
public:
    virtual void dispatchTimer(Timer& timer) = 0;

protected:
    ~TimerDispatch() = default;
};

// Runs the timers of every form. Intervals below the common period are raised
// to it, so the board's 1, 2 and 4 ms timers all tick once per period. In each
// period every due timer ticks once, in creation order, with Enabled checked
// right before its call.
class Scheduler : private PeriodRunner, private TimerObserver {
public:
    // The host makes its scheduler, handing it its dispatch and the program's clock.
    Scheduler(TimerDispatch& dispatch, Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The host registers each timer here as its form adds it, in creation order.
    void add(Timer& timer);
    // The earliest due time of an enabled timer, or -1 if none is enabled.
    long long nextDueMs() const;

    // While a modal dialog is open nothing is dispatched; ticks that fall due
    // meanwhile are dropped. Calls nest.
    void suspend();
    void resume();
    bool suspended() const { return m_suspended > 0; }
    // The program ended: no timer ever ticks again.
    void stop();

    static long long effectiveIntervalMs(const Timer& timer);

private:
    struct Entry {
        Timer* timer;
        long long nextDueMs;
    };

    // From the clock only: the period starting at `periodStartMs` is reached.
    void runPeriod(long long periodStartMs) override;
    // From a timer, on every write of Enabled that changed it.
    void enabledChanged(Timer& timer) override;
    long long periodStartMs() const;
    void rearm();

    TimerDispatch& m_dispatch;
    Clock& m_clock;
    std::vector<Entry> m_timers;  // creation order
    int m_suspended = 0;
    bool m_inPeriod = false;
    bool m_stopped = false;
    long long m_periodStartMs = 0;
};

}  // namespace host
