#include "heldmessages.h"

namespace host::qt {

namespace {
// Start-up says a few lines at most; a flood of them is not worth keeping.
constexpr std::size_t kHeldLimit = 200;
}  // namespace

HeldMessages& HeldMessages::instance() {
    // Never destroyed: the toolkit may still log from its own teardown at exit.
    static HeldMessages& held = *new HeldMessages;
    return held;
}

void HeldMessages::begin() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
    m_held.clear();
    m_signs = {};
}

bool HeldMessages::holding() {
    std::lock_guard lock(m_mutex);
    return m_holding;
}

bool HeldMessages::hold(Line line) {
    std::lock_guard lock(m_mutex);
    if (!m_holding) return false;
    if (m_held.size() < kHeldLimit) m_held.push_back(std::move(line));
    return true;
}

void HeldMessages::dropHeld() {
    std::lock_guard lock(m_mutex);
    m_held.clear();
}

std::vector<HeldMessages::Line> HeldMessages::release() {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    std::vector<Line> held;
    held.swap(m_held);
    return held;
}

HeldMessages::Signs HeldMessages::signs() {
    std::lock_guard lock(m_mutex);
    return m_signs;
}

}  // namespace host::qt
