#include "scheduler.h"

#include <algorithm>

namespace host {

Scheduler::Scheduler(TimerDispatch& dispatch, Clock& clock) : m_dispatch(dispatch), m_clock(clock) {
    m_clock.m_runner = this;
}

Scheduler::~Scheduler() {
    m_clock.wakeAt(-1);
    m_clock.m_runner = nullptr;
}

long long Scheduler::effectiveIntervalMs(const Timer& timer) {
    return std::max<long long>(timer.Interval, kCommonPeriodMs);
}

void Scheduler::add(Timer& timer) {
    timer.m_watcher = this;
    m_timers.push_back({&timer, 0});
    if (timer.Enabled) enabledChanged(timer);
}

long long Scheduler::periodStartMs() const {
    return m_inPeriod ? m_periodStartMs : periodStartBeforeMs(m_clock.nowMs());
}

void Scheduler::enabledChanged(Timer& timer) {
    // Every change lands here, off as well as on (equal writes do not notify,
    // so a running timer written true keeps its next tick). A timer switched
    // on during a period first ticks in the next one; each change rearms the
    // clock, so that with the last timer off nothing wakes.
    if (timer.Enabled) {
        for (Entry& e : m_timers)
            if (e.timer == &timer) e.nextDueMs = periodStartMs() + effectiveIntervalMs(timer);
    }
    if (!m_inPeriod) rearm();
}

void Scheduler::runPeriod(long long periodStartMs) {
    if (m_suspended > 0 || m_stopped || m_inPeriod) return;
    const long long now = periodStartMs;
    m_inPeriod = true;
    m_periodStartMs = now;
    // By index over the timers there were as the period began: a handler may
    // create a form, whose timers join the list (and may move it) meanwhile.
    const std::size_t count = m_timers.size();
    for (std::size_t k = 0; k < count; ++k) {
        Timer* timer = m_timers[k].timer;
        long long& due = m_timers[k].nextDueMs;
        if (!timer->Enabled || due > now) continue;
        // Step from the due time, not from now, so long intervals do not drift;
        // a tick that fell too far behind is dropped.
        due += effectiveIntervalMs(*timer);
        if (due <= now) due = now + effectiveIntervalMs(*timer);
        m_dispatch.dispatchTimer(*timer);
        if (m_stopped) break;
    }
    m_inPeriod = false;
    rearm();
}

long long Scheduler::nextDueMs() const {
    long long due = -1;
    if (m_stopped) return due;
    for (const Entry& e : m_timers) {
        if (e.timer->Enabled && (due < 0 || e.nextDueMs < due)) due = e.nextDueMs;
    }
    return due;
}

void Scheduler::suspend() {
    if (m_suspended++ == 0) m_clock.wakeAt(-1);
}

void Scheduler::resume() {
    if (m_suspended == 0 || --m_suspended > 0) return;
    // The real time, not the start of a period that a dialog interrupted.
    const long long now = periodStartBeforeMs(m_clock.nowMs());
    for (Entry& e : m_timers) {
        // A timer still to tick in the period a dialog interrupted keeps that tick.
        const bool dueThisPeriod = m_inPeriod && e.nextDueMs <= m_periodStartMs;
        if (e.timer->Enabled && e.nextDueMs <= now && !dueThisPeriod)
            e.nextDueMs = now + effectiveIntervalMs(*e.timer);
    }
    if (!m_inPeriod) rearm();
}

void Scheduler::stop() {
    m_stopped = true;
    m_clock.wakeAt(-1);
}

void Scheduler::rearm() {
    const long long due = m_suspended > 0 ? -1 : nextDueMs();
    m_clock.wakeAt(due < 0 ? -1 : periodStartAfterMs(due));
}

}  // namespace host
