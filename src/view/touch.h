#pragma once

#include "pointer.h"
#include "router.h"

namespace view {

// How long a finger held still opens the menu, and how far it may wander
// meanwhile or in a tap, in the screen's pixels (the page's CSS pixels).
inline constexpr double kLongPressMs = 500;
inline constexpr double kTouchSlopPx = 10;

// A finger on a form, playing what the mouse plays, in front of the form's
// PointerRouter (a mouse's and a pen's events go straight through to it):
// - a tap, down and up within the slop, is the left button's press and
//   release where it went down: on the paddle, a press of the paddle;
// - a finger that moves past the slop steers, wherever it went down, the
//   paddle included: its moves are the surface's, with the left button
//   held, and its lift the left button's release;
// - a finger held still on the surface for kLongPressMs is a right-button
//   release where it is, which opens the menu where a right click opens it;
//   on a control that takes its own pointer it opens nothing, as the right
//   button there does;
// - only the first finger down counts: the others of a pinch go nowhere.
// The platform's view makes one for each form's router and hands it every
// pointer event, and wakes it at wakeAt() for the long press.
class TouchGestures {
public:
    TouchGestures(PointerRouter& router, PointerCalls& calls) : m_router(router), m_calls(calls) {}

    // The screen's pixels to a twip of the form, as it is drawn: on every fit.
    void setScale(double pixelsPerTwip) { m_slopTwips = kTouchSlopPx / pixelsPerTwip; }

    // Every pointer event over the form, at `nowMs` on the platform's clock.
    void pointer(const PointerEvent& event, double nowMs);
    // When wake() is due next, on the same clock, or a negative value for never.
    double wakeAt() const;
    // The time wakeAt() gave has come.
    void wake(double nowMs);

private:
    enum class State : unsigned char { Up, Down, Steering, Spent };

    bool pastSlop(float x, float y) const;

    PointerRouter& m_router;
    PointerCalls& m_calls;
    double m_slopTwips = kTouchSlopPx * 15;
    State m_state = State::Up;
    int m_finger = 0;          // the pointer id that counts
    bool m_onControl = false;  // went down on a control that takes its own pointer
    float m_startX = 0, m_startY = 0, m_x = 0, m_y = 0;
    int m_shift = 0;
    double m_downAt = 0;
};

}  // namespace view
