#pragma once

namespace host::qt {

// Where the toolkit's messages go, Qt's own, libwayland's and GLib's: held
// in HeldMessages while it starts, and a fatal one explained; for the
// program's whole life, a thread or a descriptor it could not get ends the
// program with the game's lines (its work would never be done: a hang
// otherwise). Installed by the start-up guard, once; later calls do nothing.
void installLogHooks();

}  // namespace host::qt
