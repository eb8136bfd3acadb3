#pragma once

#include <vector>

namespace host {

class Scheduler;
class Timer;

// The host's time: milliseconds since its clock started, which pass in common
// periods of this length. Every timer's ticks land on the start of a period.
constexpr long long kCommonPeriodMs = 15;
// The start of the period that holds `ms`, and of the first one at or after it.
constexpr long long periodStartBeforeMs(long long ms) {
    return ms / kCommonPeriodMs * kCommonPeriodMs;
}
constexpr long long periodStartAfterMs(long long ms) {
    return periodStartBeforeMs(ms + kCommonPeriodMs - 1);
}

// The scheduler's time source: real time in the program, a manual one in tests
// and tools. The scheduler attaches itself to its clock; the clock runs it.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    virtual long long nowMs() const = 0;
    // Called by the scheduler: run it at the start of the period at
    // `periodStartMs`, or never while it is -1 (no timer enabled, or a dialog
    // open), in which case the clock must not wake the program at all.
    virtual void wakeAt(long long periodStartMs) = 0;

protected:
    // The subclass reached the start of a period: every timer due then ticks.
    // This is the scheduler's one way in from its time.
    void runPeriod(long long periodStartMs);

private:
    friend class Scheduler;
    Scheduler* m_scheduler = nullptr;
};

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
class Scheduler {
public:
    // The host makes its scheduler, handing it its dispatch and the program's clock.
    Scheduler(TimerDispatch& dispatch, Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Form::add registers each timer here, in creation order.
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
    friend class Clock;
    friend class Timer;
    // Through Clock::runPeriod only: the period starting at `periodStartMs` is reached.
    void runPeriod(long long periodStartMs);
    void enabledChanged(Timer& timer);
    long long periodStartMs() const;
    void rearm();

    TimerDispatch& m_dispatch;
    Clock& m_clock;
    std::vector<Timer*> m_timers;
    int m_suspended = 0;
    bool m_inPeriod = false;
    bool m_stopped = false;
    long long m_periodStartMs = 0;
};

}  // namespace host
