#pragma once

#include <cstdint>

namespace view {

// The game's codes of the mouse buttons, as Form_MouseMove and Form_MouseUp
// take them; the buttons held in a move are added up.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kAllButtons = kLeftButton | kRightButton | kMiddleButton;

// The game's shift mask.
inline constexpr int kShiftKey = 1;
inline constexpr int kCtrlKey = 2;
inline constexpr int kAltKey = 4;
constexpr int shiftMask(bool shift, bool ctrl, bool alt) {
    return (shift ? kShiftKey : 0) | (ctrl ? kCtrlKey : 0) | (alt ? kAltKey : 0);
}

enum class PointerAction : std::uint8_t { Down, Move, Up, Cancel };
enum class PointerType : std::uint8_t { Mouse, Pen, Touch };

// One pointer event over a form, as each platform's adapter makes it from its
// own (a QMouseEvent, a DOM PointerEvent) and hands it to the form's
// PointerRouter.
struct PointerEvent {
    PointerAction action = PointerAction::Move;
    // The button that went down or up, in the game's code; 0 for a move, a
    // cancel, or a button the game has no code for.
    int button = 0;
    // The buttons held once the event is over, the game's codes added up.
    int buttons = 0;
    int shift = 0;  // the game's shift mask
    // Twips in the form's client area, origin at its top left; outside it
    // while a button is held and the pointer left the window.
    float x = 0, y = 0;
    PointerType type = PointerType::Mouse;
    // Which pointer, where several may be down at once (touch).
    int pointerId = 0;
};

// Space, the one key that presses a control, going down or up.
enum class KeyAction : std::uint8_t { Down, Up };

}  // namespace view
