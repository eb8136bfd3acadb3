/*
 * Converts between UTF-8 and QString, turning line breaks before decoding for display.
 */
#include "text.h"

#include "view/lines.h"

namespace host::qt {

QString fromUtf8(std::string_view text) {
    // A view need not end in a null, so its size goes along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
    return text.toStdString();
}

QString displayText(std::string_view text) {
    return fromUtf8(view::withLineFeeds(text));
}

}  // namespace host::qt
