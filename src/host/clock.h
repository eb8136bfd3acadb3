#pragma once

namespace host {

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

// What a clock runs when a period it was asked to wake at starts: the
// scheduler, which is the one thing a clock drives.
class PeriodRunner {
public:
    // Called by the clock, on the user-interface thread, at most once a period.
    virtual void runPeriod(long long periodStartMs) = 0;

protected:
    ~PeriodRunner() = default;
};

// The platform's time source: real time in the program, a manual one in tests
// and tools. The scheduler attaches itself to its clock; the clock runs it.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    // Called by the scheduler whenever it needs the time.
    virtual long long nowMs() const = 0;
    // Called by the scheduler: run it at the start of the period at
    // `periodStartMs`, or never while it is -1 (no timer enabled, or a dialog
    // open), in which case the clock must not wake the program at all.
    virtual void wakeAt(long long periodStartMs) = 0;

protected:
    // The subclass reached the start of a period: every timer due then ticks.
    // This is the scheduler's one way in from its time.
    void runPeriod(long long periodStartMs) {
        if (m_runner) m_runner->runPeriod(periodStartMs);
    }

private:
    // The scheduler sets itself here when it is made, and clears it when gone.
    friend class Scheduler;
    PeriodRunner* m_runner = nullptr;
};

}  // namespace host
