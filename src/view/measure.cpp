#include "measure.h"

#include <algorithm>
#include <cmath>

#include "lines.h"
#include "twips.h"

namespace view {

bool operator==(const FontRequest& a, const FontRequest& b) {
    return a.font == b.font && a.pixelSize == b.pixelSize && a.stretch == b.stretch;
}

FontRequest fontAt(const host::Font& font, double scale) {
    return {&font, pixelSize(font.points, scale), 100};
}

double inkWidth(const InkExtents& line) {
    // Centred on its advance, a line needs room for its wider overhang on both sides.
    return std::max(
        {line.advance, line.advance - 2 * line.inkLeft, 2 * line.inkRight - line.advance});
}

double inkWidth(const TextMeasure& measure, const FontRequest& font, std::string_view text) {
    double widest = 0;
    forEachLine(text, [&](std::string_view line) {
        if (!line.empty()) widest = std::max(widest, inkWidth(measure.measureLine(font, line)));
    });
    return widest;
}

namespace {
int firstStretch(double needed, double width) {
    return std::clamp(static_cast<int>(std::floor(100 * width / needed)), kMinStretch, 99);
}
}  // namespace

double condenseFactor(double needed, double width) {
    if (needed <= width || needed <= 0) return 1;
    return firstStretch(needed, width) / 100.0;
}

FontRequest fitFont(const TextMeasure& measure, FontRequest font, std::string_view text,
                    double width) {
    double needed = inkWidth(measure, font, text);
    if (needed <= width || needed <= 0) return font;
    // From the ratio down, a percent at a time: a face's hinting does not
    // condense in proportion.
    for (font.stretch = firstStretch(needed, width);; --font.stretch) {
        needed = inkWidth(measure, font, text);
        if (needed <= width || font.stretch == kMinStretch) break;
    }
    while (needed > width && font.pixelSize > 1) {
        --font.pixelSize;
        needed = inkWidth(measure, font, text);
    }
    return font;
}

}  // namespace view
