/*
 * Wakes the scheduler through one single-shot timer. wakeAt stores the target and arms the timer;
 * when it goes off, fire asks periodToRun which period is due and runs it, or arms again if it is
 * too early. A negative target means no wake-up is wanted.
 */
#include "realclock.h"

#include <algorithm>
#include <limits>

#include "view/wakeup.h"

namespace host::qt {

RealClock::RealClock() {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { fire(); });
}

void RealClock::wakeAt(long long periodStartMs) {
    m_targetMs = periodStartMs;
    if (m_targetMs < 0) {
        m_timer.stop();
        return;
    }
    arm();
}

void RealClock::arm() {
    // QTimer counts in int milliseconds; a longer wait is taken in steps.
    constexpr long long kLongestWaitMs = std::numeric_limits<int>::max();
    // A target already past gives 0, which fires on the next turn of the event loop.
    const long long delay = std::clamp(m_targetMs - nowMs(), 0LL, kLongestWaitMs);
    m_timer.start(static_cast<int>(delay));
}

void RealClock::fire() {
    if (m_targetMs < 0) return;
    const long long period = view::periodToRun(m_targetMs, nowMs());
    if (period < 0) {
        arm();
        return;
    }
    // Must outlive runPeriod: the period's repaints are gathered while it exists.
    const PaintBatch::Period held(m_paints);
    runPeriod(period);
}

}  // namespace host::qt
