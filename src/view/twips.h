#pragma once

namespace view {

// 15 twips to a logical pixel: 1440 to the inch at 96 dpi.
inline constexpr float kTwipsPerPixel = 15.0f;

// Twips and the logical pixels of a form drawn at `scale` (1: the desktop's
// own); each platform's device pixel ratio does the rest. Every control's
// place, shape and line and every pointer position of a form goes through
// these, so the rules see the same twips at every scale.
constexpr double toPixels(float twips, double scale) {
    return static_cast<double>(twips / kTwipsPerPixel) * scale;
}
constexpr float toTwips(double pixels, double scale) {
    return static_cast<float>(pixels * kTwipsPerPixel / scale);
}

// The pixel size of a font of `points` on a form drawn at `scale`: points at
// 96 dpi, as the layout's twips assume, whatever the screen says; at least 1.
int pixelSize(float points, double scale);

}  // namespace view
