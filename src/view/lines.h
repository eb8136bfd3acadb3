#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace view {

// The game's texts break their lines on character 13 alone; CR LF and LF
// break once each too. The lines of `text`, without their breaks: captions,
// dialog texts and prompts are measured and drawn line by line from these.
std::vector<std::string_view> splitLines(std::string_view text);
// Calls `f` with each line of `text` in turn, as splitLines would list them.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\r' && text[k] != '\n') continue;
        f(text.substr(start, k - start));
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
        start = k + 1;
    }
    f(text.substr(start));
}
// `text` with each of its breaks a line feed, for a toolkit that breaks on
// line feeds (Qt's labels and dialogs, the page's text nodes).
std::string withLineFeeds(std::string_view text);

}  // namespace view
