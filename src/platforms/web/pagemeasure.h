#pragma once

#include <map>
#include <string>
#include <string_view>

#include "view/measure.h"

namespace host::web {

class Bridge;

// Text measured by the page's canvas (textAlign "left"), each line once per
// font until the faces change; a condensed font's extents are its full
// width's, scaled, as the page draws it condensed. The view layer's label
// layout and caption fit measure through it.
class PageMeasure final : public view::TextMeasure {
public:
    explicit PageMeasure(const Bridge& bridge) : m_bridge(bridge) {}

    view::InkExtents measureLine(const view::FontRequest& font,
                                 std::string_view line) const override;
    double textHeight(const view::FontRequest& font, int lines) const override;
    // The ascent of one line, for the baseline.
    double ascent(const view::FontRequest& font) const;
    // A face came in: what was measured in its fallback is measured again.
    void forget();

private:
    struct Metrics {
        double ascent = 0, descent = 0;
    };
    const Metrics& metrics(const std::string& font) const;

    const Bridge& m_bridge;
    mutable std::map<std::string, view::InkExtents, std::less<>> m_lines;
    mutable std::map<std::string, Metrics, std::less<>> m_metrics;
};

// The CSS font the page draws a font request in (its stretch aside, which
// the page draws as a horizontal scale).
std::string cssFont(const view::FontRequest& font);

}  // namespace host::web
