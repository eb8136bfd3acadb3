#include "pageclock.h"

#include <algorithm>

#include "bridge.h"

namespace host::web {

PageClock::PageClock(const Bridge& bridge) : m_bridge(bridge), m_originMs(bridge.nowMs()) {}

long long PageClock::nowMs() const {
    return static_cast<long long>(m_bridge.nowMs() - m_originMs);
}

void PageClock::wakeAt(long long periodStartMs) {
    m_targetMs = periodStartMs;
    if (m_targetMs < 0) {
        m_bridge.wakeAfter(-1);
        return;
    }
    arm();
}

void PageClock::arm() {
    const double delay = static_cast<double>(m_targetMs) - (m_bridge.nowMs() - m_originMs);
    m_bridge.wakeAfter(std::max(0.0, delay));
}

void PageClock::due() {
    if (m_targetMs < 0) return;
    const long long now = nowMs();
    // A browser may fire a timeout a little early; a whole period early, wait on.
    if (m_targetMs - now >= kCommonPeriodMs) {
        arm();
        return;
    }
    // A late wake-up (a busy or a background tab) runs the period it lands
    // in, once: the periods it missed are dropped, not played fast.
    runPeriod(std::max(m_targetMs, periodStartBeforeMs(now)));
}

}  // namespace host::web
