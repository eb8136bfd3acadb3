#pragma once

#include "boxes.h"
#include "host/controls.h"
#include "host/form.h"
#include "pointer.h"

namespace host {
class Host;
}

namespace view {

// What the pointer and Space over a form come to. The router calls these;
// FormCalls below makes them the form's handler calls.
class PointerCalls {
public:
    // Form_MouseMove and Form_MouseUp, with the game's button and shift codes
    // and the position in twips of the client.
    virtual void mouseMove(int button, int shift, float x, float y) = 0;
    virtual void mouseUp(int button, int shift, float x, float y) = 0;
    // A click of a control that takes one (the paddle, the splash frame).
    virtual void click(host::Control& control) = 0;
    // The push button to draw pressed changed: `pressed`, or none (null).
    virtual void pressedChanged(const host::Control* pressed) = 0;

protected:
    ~PointerCalls() = default;
};

// One form's pointer routing, the same on every platform. Each platform's
// view makes one for its form and hands it every pointer event over the form
// and its controls (PointerEvent, in client twips) and Space:
// - a control whose kind shows as a window of its own (the kind table) takes
//   the pointer over it for itself: no move or release over it reaches the
//   form's handlers;
// - the control (or the surface) a first button goes down on keeps the pointer
//   until the last button is released, wherever it goes;
// - moves over the surface, or grabbed by it, call Form_MouseMove with the
//   buttons held; a release of a button with a code calls Form_MouseUp;
// - a frame's click is a left press and a left release inside it; a push
//   button's the same, drawn pressed while the left button is held over it,
//   and Space going down and up while it has the focus.
class PointerRouter {
public:
    // `boxes` tells where the controls lie; both outlive the router.
    PointerRouter(const host::Form& form, PointerCalls& calls, const ControlBoxes& boxes);

    void pointer(const PointerEvent& event);
    // Space on the control with the keyboard focus (null: none); a key
    // repeat is no new press.
    void key(KeyAction action, bool repeat, host::Control* focus);
    // The pointer went away unreleased (a dialog or menu took it, a touch
    // was cancelled): no grab, nothing pressed, no click.
    void cancel();

    // The topmost visible control over (x, y) that takes its own pointer, or
    // null for the form's surface.
    host::Control* hit(float x, float y) const;
    // What holds the pointer while a button is down: the grab's target.
    bool grabbed() const { return m_grabbed; }
    host::Control* grab() const { return m_grab; }
    // The push button drawn pressed, or null.
    const host::Control* pressed() const { return m_pressed; }

private:
    void press(host::Control* control);
    bool inside(const host::Control& control, float x, float y) const;

    const host::Form& m_form;
    PointerCalls& m_calls;
    const ControlBoxes& m_boxes;
    bool m_grabbed = false;
    host::Control* m_grab = nullptr;        // null with m_grabbed: the surface
    bool m_leftOnGrab = false;              // a left press on m_grab, not yet released
    host::Control* m_pressed = nullptr;     // drawn pressed
    host::Control* m_keyPressed = nullptr;  // pressed by Space
};

// The router's calls as the form's handler calls, through the host's dispatch
// boundary: Form_MouseMove, Form_MouseUp, and the clicked control's handler
// by its kind. A platform's view derives from it to draw the pressed button.
class FormCalls : public PointerCalls {
public:
    FormCalls(host::Host& host, host::Form& form) : m_host(host), m_form(form) {}

    void mouseMove(int button, int shift, float x, float y) override;
    void mouseUp(int button, int shift, float x, float y) override;
    void click(host::Control& control) override;
    void pressedChanged(const host::Control*) override {}

private:
    host::Host& m_host;
    host::Form& m_form;
};

}  // namespace view
