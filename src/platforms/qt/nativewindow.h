#pragma once

class QWindow;

namespace host::qt {

// Clears the title a shown window carries on every property a desktop reads
// (WM_NAME and _NET_WM_NAME on X, the xdg_toplevel's title on Wayland). Qt
// puts the program's name there when a window's own title is empty, and kwin
// then numbers the next window of that name ("Tamborel <2>"). Called after
// each show, as Qt gives a Wayland window a new toplevel every time.
void clearNativeTitle(QWindow& window);

// Marks a shown dialog, whose transient parent is set, as that parent's
// dialog where the compositor needs more than xdg_toplevel.set_parent to
// centre it over its parent (GNOME's mutter: gtk_shell1's modal hint, taken
// back once the dialog is placed, so that the parent keeps its input and its
// close still ends the program). Called at the dialog's first expose.
void markDialog(QWindow& dialog);

}  // namespace host::qt
