/*
 * Turns the scheduler's due times into whole periods: wakeAt arms the timer for the start of one,
 * and fire hands its number to the scheduler.
 */
#include "realclock.h"

#include <algorithm>

#include "host/scheduler.h"

namespace host::qt {

namespace {
constexpr long long kPeriod = Scheduler::kCommonPeriodMs;
}

RealClock::RealClock() {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RealClock::fire);
}

void RealClock::wakeAt(long long dueMs) {
    if (dueMs < 0) {
        m_timer.stop();
        return;
    }
    // Rounds up, so a wake never precedes its due time: with a period of 10, due 25 gives period
    // 3, at 30.
    m_targetPeriod = (dueMs + kPeriod - 1) / kPeriod;
    const long long delay = std::max(0LL, m_targetPeriod * kPeriod - nowMs());
    m_timer.start(static_cast<int>(std::min(delay, 1LL << 30)));
}

void RealClock::fire() {
    if (!m_scheduler) return;
    // Late wake-ups run the period we are in: each timer still ticks once.
    m_scheduler->runPeriod(std::max(m_targetPeriod, nowMs() / kPeriod));
}

}  // namespace host::qt
