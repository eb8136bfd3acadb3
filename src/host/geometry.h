#pragma once

namespace host {

// An area in twips (1/1440 inch), the unit of every place and size the game
// lays out; what a twip is on screen is each platform's.
struct RectF {
    float left = 0, top = 0, width = 0, height = 0;
};

}  // namespace host
