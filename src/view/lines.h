#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace view {

// The game's texts break their lines on character 13 alone; CR LF and LF
// break once each too. The lines of `text`, without their breaks: captions,
// dialog texts and prompts are measured and drawn line by line from these.
std::vector<std::string_view> splitLines(std::string_view text);
// `text` with each of its breaks a line feed, for a toolkit that breaks on
// line feeds (Qt's labels and dialogs, the page's text nodes).
std::string withLineFeeds(std::string_view text);

}  // namespace view
