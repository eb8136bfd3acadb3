#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace host::qt {

// The game's texts are UTF-8 and break their lines on character 13; Qt's
// break on line feeds. Every text crossing between the two goes through these.
QString fromUtf8(std::string_view text);
std::string toUtf8(const QString& text);
// A caption or dialog text as Qt shows it: character 13 (alone or before a
// line feed) becomes a line feed.
QString displayText(std::string_view text);

}  // namespace host::qt
