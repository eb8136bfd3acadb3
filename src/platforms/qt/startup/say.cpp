/*
 * Prints prefixed lines to stderr in the locale's encoding; one path then ends the process.
 */
#include "say.h"

#include <unistd.h>

#include <cstdio>

namespace host::qt {

void say(const QString& line) {
    std::fprintf(stderr, "tamborel: %s\n", line.toLocal8Bit().constData());
}

void sayAndEnd(const QStringList& lines) {
    for (const QString& line : lines) say(line);
    // _exit flushes no stdio buffers, so this must come first.
    std::fflush(stderr);
    _exit(1);
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

}  // namespace host::qt
