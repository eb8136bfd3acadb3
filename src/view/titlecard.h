#pragma once

#include "host/form.h"

namespace view {

// What the program's layout asks of every platform beyond each form's own
// properties; given once, by each platform's entry point.
struct Layout {
    // A title card is drawn at the scale at which this client (twips) fits
    // the screen or page, so that it and the window it leads to look alike;
    // 0 for the card's own.
    float titleCardFitWidth = 0, titleCardFitHeight = 0;
};

// A form with no title bar and a dialog's frame: the splash. It has no window
// manager's frame, so it draws a raised edge of its own round its client.
bool isTitleCard(const host::Form& form);
inline constexpr int kTitleCardEdgePx = 3;

struct TwipsSize {
    float width = 0, height = 0;
};
// The client whose fit sets `form`'s scale: for a title card the layout's
// when it gives one, so the card is drawn at the scale of the window it
// leads to; else the form's own.
TwipsSize fitClient(const host::Form& form, const Layout& layout);

}  // namespace view
