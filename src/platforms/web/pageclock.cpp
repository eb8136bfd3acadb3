#include "pageclock.h"

#include <algorithm>

#include "bridge.h"
#include "view/wakeup.h"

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
    // A late timeout (a busy or a background tab) runs the period it lands
    // in, once; the periods it missed are dropped, not played fast.
    const long long period = view::periodToRun(m_targetMs, nowMs());
    if (period < 0)
        arm();
    else
        runPeriod(period);
}

}  // namespace host::web
