#pragma once

#include "descriptors.h"

namespace host::qt {

// The process made safe for the toolkit in a world that may be hostile to it.
// Called by main, in this order, before the QApplication is made:
// reopenStandardDescriptors (descriptors.h), then checkEnvironment.

// Drops what in the toolkit's environment would break the game: a scale
// factor out of range (scalefactors.h), the shared-memory drawing where its
// descriptor could be lost (descriptors.h); ends the program where too few
// descriptors are left to start. Keeps the session bus from being
// started for the game where there is none, and picks the platform Qt tries
// first where the player has not (platformorder.h).
void checkEnvironment();

// What Qt is given for argv[0]: the program's own name, and nothing after it,
// so that no option of Qt's reaches it from the command line.
char* programName(int argc, char** argv);

}  // namespace host::qt
