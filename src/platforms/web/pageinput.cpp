#include "pageinput.h"

namespace host::web {

namespace {

view::PointerAction actionOf(DomPointer::Type type) {
    switch (type) {
        case DomPointer::Type::Down:
            return view::PointerAction::Down;
        case DomPointer::Type::Up:
            return view::PointerAction::Up;
        case DomPointer::Type::Cancel:
            return view::PointerAction::Cancel;
        case DomPointer::Type::Move:
            break;
    }
    return view::PointerAction::Move;
}

// The game's code of the DOM's button that changed; the back and forward
// buttons have none.
int buttonCode(int domButton) {
    switch (domButton) {
        case 0:
            return view::kLeftButton;
        case 1:
            return view::kMiddleButton;
        case 2:
            return view::kRightButton;
        default:
            return 0;
    }
}

view::PointerType typeOf(const std::string& pointerType) {
    if (pointerType == "touch") return view::PointerType::Touch;
    if (pointerType == "pen") return view::PointerType::Pen;
    return view::PointerType::Mouse;
}

}  // namespace

view::PointerEvent toPointerEvent(const DomPointer& e, float clientWidth, float clientHeight) {
    view::PointerEvent p;
    p.action = actionOf(e.type);
    const bool changes =
        p.action == view::PointerAction::Down || p.action == view::PointerAction::Up;
    p.button = changes ? buttonCode(e.button) : 0;
    // The DOM's bits for the three buttons are the game's codes.
    p.buttons = e.buttons & view::kAllButtons;
    p.shift = view::shiftMask(e.shiftKey, e.ctrlKey, e.altKey);
    // The canvas's box in the page scales to the client's twips.
    p.x = static_cast<float>((e.clientX - e.boxLeft) * clientWidth / e.boxWidth);
    p.y = static_cast<float>((e.clientY - e.boxTop) * clientHeight / e.boxHeight);
    p.type = typeOf(e.pointerType);
    p.pointerId = e.pointerId;
    return p;
}

}  // namespace host::web
