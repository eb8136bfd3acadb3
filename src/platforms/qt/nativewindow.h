#pragma once

class QWindow;

namespace host::qt {

// Clears the title a shown window carries on every property a desktop reads
// (WM_NAME and _NET_WM_NAME on X, the xdg_toplevel's title on Wayland). Qt
// puts the program's name there when a window's own title is empty, and kwin
// then numbers the next window of that name ("Tamborel <2>"). Called after
// each show, as Qt gives a Wayland window a new toplevel every time.
void clearNativeTitle(QWindow& window);

}  // namespace host::qt
