#pragma once

namespace host::qt {

// What the display the QApplication opened can show, checked by the start-up
// guard once it is made.

// Whether its screen can show the game (an 8-bit display cannot); says why
// not on stderr.
bool screenUsable();
// With no font at all, every caption is drawn as boxes: one line says so,
// and the game plays on.
void checkFaces();

}  // namespace host::qt
