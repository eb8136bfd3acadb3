#pragma once

#include <QString>
#include <QStringList>

#include "heldmessages.h"

namespace host::qt {

// The lines a player reads in place of the toolkit's own when start-up goes
// wrong: what failed, then what to check. Said by the log hooks and the
// display deadline.

// Whether every descriptor the process may have is taken: the toolkit then
// fails in ways that name something else (a plugin "not installed").
bool descriptorsUsedUp();
// The descriptor message: all in use where `free` is 0, else how few are free
// of the `needed` the game takes to start.
QStringList descriptorsLines(int free = 0, int needed = 0);
// A thread the toolkit or GLib could not start, `why` as the system said it.
QStringList threadLines(const QString& why);
// A start that Qt ended with `fatal`, from what its earlier lines told.
QStringList failedStartLines(const HeldMessages::Signs& signs, const QString& fatal);

// The display the toolkit waits on, as the player would name it: from the
// platform plugin it loaded and the variables.
QString displayName();
// Said once the display has kept the toolkit waiting `seconds` without an
// answer, and said if it answers after all.
QString waitingLine(int seconds);
QString answeredLine(int seconds);
// The end of a start whose display gave no answer for `seconds`.
QStringList silentLines(int seconds);

}  // namespace host::qt
