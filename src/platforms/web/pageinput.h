#pragma once

#include <string>

#include "view/pointer.h"

namespace host::web {

// A DOM pointer event on a form's canvas, as page/input.js sends it: the
// fields of the browser's own event, and the canvas's box on the page.
struct DomPointer {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Move;
    int button = 0;   // MouseEvent.button: 0 left, 1 middle, 2 right, -1 none
    int buttons = 0;  // MouseEvent.buttons: 1 left, 2 right, 4 middle, added up
    bool shiftKey = false, ctrlKey = false, altKey = false;
    double clientX = 0, clientY = 0;
    std::string pointerType = "mouse";  // PointerEvent.pointerType
    int pointerId = 0;
    // The canvas's bounding box in the page's CSS pixels.
    double boxLeft = 0, boxTop = 0, boxWidth = 1, boxHeight = 1;
};

// The neutral event of a DOM pointer event on the canvas of a form whose
// client is `clientWidth` x `clientHeight` twips: the view layer's router
// takes it as it takes the desktop's. Called by PageView for every pointer
// event the page sends; plain C++, so that the routing's parity test runs
// it natively beside the Qt adapter.
view::PointerEvent toPointerEvent(const DomPointer& e, float clientWidth, float clientHeight);

// The page's window: its inner size in CSS pixels and its device pixel ratio.
struct Viewport {
    double width = 0, height = 0, ratio = 1;
};

}  // namespace host::web
