#pragma once

#include <QString>
#include <QStringList>

namespace host::qt {

// How start-up speaks to the player: on stderr, before and while the toolkit
// starts, where no window can show anything yet. Called by the hygiene checks,
// the start-up guard and the display deadline.

// One line, as "tamborel: LINE".
void say(const QString& line);
// The lines, then the end of the program with status 1, at once: the toolkit
// may be in no state to be torn down.
[[noreturn]] void sayAndEnd(const QStringList& lines);
// A value as the player would type it: "VALUE".
QString quoted(const QString& s);

}  // namespace host::qt
