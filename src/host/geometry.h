#pragma once

namespace host {

// Twips: 1/1440 inch, 15 to a logical pixel at 96 dpi.
inline constexpr float kTwipsPerPixel = 15.0f;

struct RectF {
    float left = 0, top = 0, width = 0, height = 0;
};

}  // namespace host
