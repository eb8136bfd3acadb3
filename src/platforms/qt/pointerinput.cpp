/*
 * Translates a Qt mouse event into the view layer's PointerEvent: the event type becomes an
 * action, buttons and modifier keys become the view's codes, and the position goes from pixels to
 * twips at the given scale. The functions keep no state, so each event is translated on its own.
 */
#include "pointerinput.h"

#include <utility>

#include "view/twips.h"

namespace host::qt {

namespace {
// The game's code of each mouse button; other buttons have none.
constexpr std::pair<Qt::MouseButton, int> kButtonCodes[] = {
    {Qt::LeftButton, view::kLeftButton},
    {Qt::RightButton, view::kRightButton},
    {Qt::MiddleButton, view::kMiddleButton}};
}  // namespace

// A single Qt::MouseButton converts to this flag set, so toPointerEvent uses the same loop for the
// one button that changed and for those still held. With left and right down the result is
// kLeftButton | kRightButton.
int buttonCode(Qt::MouseButtons buttons) {
    int code = 0;
    for (const auto& [button, value] : kButtonCodes)
        if (buttons & button) code |= value;
    return code;
}

int shiftMask(Qt::KeyboardModifiers m) {
    return view::shiftMask(m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier);
}

view::PointerEvent toPointerEvent(QEvent::Type type, Qt::MouseButton button,
                                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                  QPointF clientPx, double scale) {
    view::PointerEvent e;
    switch (type) {
        // A second press in quick succession is a press like the first.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            e.action = view::PointerAction::Down;
            break;
        case QEvent::MouseMove:
            e.action = view::PointerAction::Move;
            break;
        case QEvent::MouseButtonRelease:
            e.action = view::PointerAction::Up;
            break;
        default:
            e.action = view::PointerAction::Cancel;
            break;
    }
    // On a release Qt has already taken the button out of `buttons`, so only e.button tells which
    // one went up. A move or a cancel changes no button and leaves the field as PointerEvent
    // initialises it.
    if (e.action == view::PointerAction::Down || e.action == view::PointerAction::Up)
        e.button = buttonCode(button);
    e.buttons = buttonCode(buttons);
    e.shift = shiftMask(modifiers);
    e.x = view::toTwips(clientPx.x(), scale);
    e.y = view::toTwips(clientPx.y(), scale);
    return e;
}

}  // namespace host::qt
