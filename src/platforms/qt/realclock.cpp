#include "realclock.h"

#include <algorithm>
#include <limits>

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
    const long long delay = std::clamp(m_targetMs - nowMs(), 0LL, kLongestWaitMs);
    m_timer.start(static_cast<int>(delay));
}

void RealClock::fire() {
    if (m_targetMs < 0) return;
    const long long now = nowMs();
    // Only a wait cut into steps wakes a whole period early; a timer that
    // fires a little early runs its period as if on time.
    if (m_targetMs - now >= kCommonPeriodMs) {
        arm();
        return;
    }
    // Late wake-ups run the period we are in: each timer still ticks once.
    runPeriod(std::max(m_targetMs, periodStartBeforeMs(now)));
}

}  // namespace host::qt
