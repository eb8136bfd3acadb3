#pragma once

#include <vector>

namespace host {

class Clock;
class Host;
class Timer;

// Runs the timers of every form. Time advances in common periods; intervals
// below the period are raised to it, so the board's 1, 2 and 4 ms timers all
// tick once per period. In each period every due timer ticks once, in creation
// order, with Enabled checked right before its call.
class Scheduler {
public:
    static constexpr int kCommonPeriodMs = 15;

    Scheduler(Host& host, Clock& clock);

    // Form::add registers each timer here, in creation order.
    void add(Timer& timer);
    // The clock calls this once the start of `period` is reached.
    void runPeriod(long long period);
    // The earliest due time of an enabled timer, or -1 if none is enabled.
    long long nextDueMs() const;

    // While a modal dialog is open nothing is dispatched; ticks that fall due
    // meanwhile are dropped. Calls nest.
    void suspend();
    void resume();
    bool suspended() const { return m_suspended > 0; }
    // The program ended: no timer ever ticks again.
    void stop();

    static int effectiveIntervalMs(const Timer& timer);

private:
    friend class Timer;
    void enabledChanged(Timer& timer);
    long long periodStartMs() const;
    void rearm();

    Host& m_host;
    Clock& m_clock;
    std::vector<Timer*> m_timers;
    int m_suspended = 0;
    bool m_inPeriod = false;
    bool m_stopped = false;
    long long m_periodStartMs = 0;
};

}  // namespace host
