/*
 * Rounds font sizes to whole pixels: 9 points at scale 1 give 12.
 */
#include "twips.h"

#include <algorithm>
#include <cmath>

namespace view {

int pixelSize(float points, double scale) {
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * scale)));
}

}  // namespace view
