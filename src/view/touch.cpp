/*
 * Tracks one finger from touch to lift and turns it into router events or direct form calls. A
 * touch begun on the surface goes through the router unless a long press ends it; one begun on a
 * control leaves the router once past the slop. The platform's timer drives the long press through
 * wakeAt() and wake().
 */
#include "touch.h"

#include <cmath>

namespace view {

bool TouchGestures::pastSlop(float x, float y) const {
    return std::hypot(x - m_startX, y - m_startY) > m_slopTwips;
}

void TouchGestures::pointer(const PointerEvent& e, double nowMs) {
    if (e.type != PointerType::Touch) {
        m_router.pointer(e);
        return;
    }
    if (m_state == State::Up) {
        if (e.action != PointerAction::Down) return;
        m_state = State::Down;
        m_finger = e.pointerId;
        m_onControl = m_router.hit(e.x, e.y) != nullptr;
        m_startX = m_x = e.x;
        m_startY = m_y = e.y;
        m_shift = e.shift;
        m_downAt = nowMs;
        m_router.pointer(e);
        return;
    }
    if (e.pointerId != m_finger) return;
    m_x = e.x;
    m_y = e.y;
    m_shift = e.shift;
    const bool lift = e.action == PointerAction::Up || e.action == PointerAction::Cancel;
    switch (m_state) {
        case State::Up:
            return;
        case State::Spent:
            // The menu had it; its lift is no release.
            if (lift) m_state = State::Up;
            return;
        case State::Down:
            if (e.action == PointerAction::Move && pastSlop(e.x, e.y)) {
                m_state = State::Steering;
                if (m_onControl) {
                    // Off the control's own handling, onto the surface's.
                    m_router.cancel();
                    // With the grab dropped, the router would swallow moves over a control, so
                    // this finger's moves and lift now bypass it.
                    m_calls.mouseMove(kLeftButton, e.shift, e.x, e.y);
                    return;
                }
            }
            if (lift) m_state = State::Up;
            m_router.pointer(e);
            return;
        case State::Steering:
            if (lift) m_state = State::Up;
            if (!m_onControl) {
                m_router.pointer(e);
            } else if (e.action == PointerAction::Move) {
                m_calls.mouseMove(kLeftButton, e.shift, e.x, e.y);
            } else if (e.action == PointerAction::Up) {
                m_calls.mouseUp(kLeftButton, e.shift, e.x, e.y);
            }
            return;
    }
}

double TouchGestures::wakeAt() const {
    // Steering or lifting leaves Down and so calls off the wait; down at 1000 ms gives 1500.
    return m_state == State::Down && !m_onControl ? m_downAt + kLongPressMs : -1;
}

void TouchGestures::wake(double nowMs) {
    const double due = wakeAt();
    // A timer that fires early or after the finger moved on does nothing.
    if (due < 0 || nowMs < due) return;
    // Spent first: its lift may come while the menu is open.
    m_state = State::Spent;
    // Drops the left button's grab, so the form gets only the right release.
    m_router.cancel();
    m_calls.mouseUp(kRightButton, m_shift, m_x, m_y);
}

}  // namespace view
