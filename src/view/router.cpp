#include "router.h"

#include "host/host.h"
#include "host/int16.h"

namespace view {

namespace {

// Shown, and inside frames that are all shown.
bool showing(const host::Control& control) {
    for (const host::Control* c = &control; c; c = c->container())
        if (!c->shown()) return false;
    return true;
}

}  // namespace

PointerRouter::PointerRouter(const host::Form& form, PointerCalls& calls, const ControlBoxes& boxes)
    : m_form(form), m_calls(calls), m_boxes(boxes) {}

bool PointerRouter::inside(const host::Control& control, float x, float y) const {
    const host::RectF b = m_boxes.boxOf(control);
    return x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
}

host::Control* PointerRouter::hit(float x, float y) const {
    // Later controls lie over earlier ones, and a frame's controls over it.
    const auto& controls = m_form.controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if ((*it)->takesOwnMouse() && showing(**it) && inside(**it, x, y)) return *it;
    }
    return nullptr;
}

void PointerRouter::press(host::Control* control) {
    if (m_pressed == control) return;
    m_pressed = control;
    m_calls.pressedChanged(control);
}

void PointerRouter::pointer(const PointerEvent& e) {
    switch (e.action) {
        case PointerAction::Cancel:
            cancel();
            return;
        case PointerAction::Down: {
            if (e.button == 0) return;  // a button the game has no code for
            // A first button starts a grab afresh: one whose release went to a
            // dialog or a menu is over.
            const bool first = (e.buttons & ~e.button & kAllButtons) == 0;
            if (first || !m_grabbed) {
                m_grabbed = true;
                m_grab = hit(e.x, e.y);
                m_leftOnGrab = false;
                if (m_pressed && m_pressed != m_keyPressed) press(nullptr);
            }
            if (e.button == kLeftButton && m_grab && m_grab->clicks() != host::Clicks::No) {
                m_leftOnGrab = true;
                if (m_grab->clicks() == host::Clicks::AsButton) press(m_grab);
            }
            return;
        }
        case PointerAction::Move: {
            // Nothing held: a grab whose release went to a dialog or a menu is over.
            if (m_grabbed && (e.buttons & kAllButtons) == 0) {
                m_grabbed = false;
                m_grab = nullptr;
                m_leftOnGrab = false;
                if (m_pressed && m_pressed != m_keyPressed) press(nullptr);
            }
            host::Control* target = m_grabbed ? m_grab : hit(e.x, e.y);
            // A push button held shows pressed only while the pointer is over it.
            if (m_grabbed && m_leftOnGrab && m_grab->clicks() == host::Clicks::AsButton)
                press(inside(*m_grab, e.x, e.y) ? m_grab : nullptr);
            if (!target) m_calls.mouseMove(e.buttons & kAllButtons, e.shift, e.x, e.y);
            return;
        }
        case PointerAction::Up: {
            host::Control* target = m_grabbed ? m_grab : hit(e.x, e.y);
            bool click = false;
            if (e.button == kLeftButton && m_grabbed && m_grab && m_leftOnGrab) {
                click = inside(*m_grab, e.x, e.y);
                m_leftOnGrab = false;
                if (m_pressed == m_grab) press(nullptr);
            }
            if ((e.buttons & kAllButtons) == 0) {
                m_grabbed = false;
                m_grab = nullptr;
            }
            // Last, as a handler may open a dialog and run events meanwhile.
            if (!target && e.button != 0)
                m_calls.mouseUp(e.button, e.shift, e.x, e.y);
            else if (click)
                m_calls.click(*target);
            return;
        }
    }
}

void PointerRouter::key(KeyAction action, bool repeat, host::Control* focus) {
    if (repeat) return;
    if (action == KeyAction::Down) {
        if (!focus || focus->clicks() != host::Clicks::AsButton || !showing(*focus)) return;
        m_keyPressed = focus;
        press(focus);
        return;
    }
    host::Control* pressed = m_keyPressed;
    if (!pressed) return;
    m_keyPressed = nullptr;
    if (m_pressed == pressed) press(nullptr);
    if (pressed == focus) m_calls.click(*pressed);
}

void PointerRouter::cancel() {
    m_grabbed = false;
    m_grab = nullptr;
    m_leftOnGrab = false;
    m_keyPressed = nullptr;
    press(nullptr);
}

void FormCalls::mouseMove(int button, int shift, float x, float y) {
    const host::Int16 b(button), s(shift);
    m_host.dispatch([&] { m_form.Form_MouseMove(b, s, x, y); });
}

void FormCalls::mouseUp(int button, int shift, float x, float y) {
    const host::Int16 b(button), s(shift);
    m_host.dispatch([&] { m_form.Form_MouseUp(b, s, x, y); });
}

void FormCalls::click(host::Control& control) {
    if (const std::function<void()>* handler = control.clickHandler()) m_host.dispatch(*handler);
}

}  // namespace view
