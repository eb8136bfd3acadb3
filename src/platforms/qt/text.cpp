/*
 * Converts between UTF-8 and QString, and normalises line breaks for display.
 */
#include "text.h"

namespace host::qt {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
    return text.toStdString();
}

QString displayText(std::string_view text) {
    QString s = fromUtf8(text);
    // Pairs go first: otherwise "\r\n" would become two line feeds.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace host::qt
