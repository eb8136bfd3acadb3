/*
 * Measures text through the page's canvas and caches the results by CSS font string. Every lookup
 * goes through cssFont, so a request's stretch never enters a key: measureLine applies it to the
 * cached full-width extents. The caches hold until forget() empties them.
 */
#include "pagemeasure.h"

#include "bridge.h"
#include "host/appearance.h"

namespace host::web {

// Bold 16 px Arial gives: 700 16px "Arial", sans-serif. The quotes keep a family name with spaces
// in one piece.
std::string cssFont(const view::FontRequest& font) {
    const Font& f = *font.font;
    return std::string(f.italic ? "italic " : "") + (f.bold ? "700 " : "") +
           std::to_string(font.pixelSize) + "px \"" + f.family + "\", sans-serif";
}

view::InkExtents PageMeasure::measureLine(const view::FontRequest& font,
                                          std::string_view line) const {
    std::string key = cssFont(font);
    key += '\n';
    key += line;
    auto it = m_lines.find(key);
    if (it == m_lines.end()) {
        const MeasuredLine m = m_bridge.measure(cssFont(font), std::string(line));
        // The canvas reports how far the ink reaches left of the origin as a
        // positive distance.
        it = m_lines.emplace(std::move(key), view::InkExtents{m.advance, -m.left, m.right}).first;
    }
    // Scaled on the way out, so one entry serves every stretch: an advance of 200 at stretch 90
    // returns 180.
    const double s = font.stretch / 100.0;
    return {it->second.advance * s, it->second.inkLeft * s, it->second.inkRight * s};
}

const PageMeasure::Metrics& PageMeasure::metrics(const std::string& font) const {
    auto it = m_metrics.find(font);
    if (it == m_metrics.end()) {
        const LineMetrics m = m_bridge.lineMetrics(font);
        it = m_metrics.emplace(font, Metrics{m.ascent, m.descent}).first;
    }
    // A map's nodes do not move, so this reference holds until forget().
    return it->second;
}

double PageMeasure::textHeight(const view::FontRequest& font, int lines) const {
    const Metrics& m = metrics(cssFont(font));
    return (m.ascent + m.descent) * lines;
}

double PageMeasure::ascent(const view::FontRequest& font) const {
    return metrics(cssFont(font)).ascent;
}

void PageMeasure::forget() {
    m_lines.clear();
    m_metrics.clear();
}

}  // namespace host::web
