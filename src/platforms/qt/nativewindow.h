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
// centre it over its parent (GNOME's mutter: gtk_shell1's modal hint).
// Called at the dialog's first expose, before its first frame.
void markDialog(QWindow& dialog);
// Takes the mark back once the compositor has placed the dialog by its first
// frame: mutter gives no pointer input to the parent of a modal dialog, and
// the board's close must still end the program at once. Called once the
// first frame is out.
void releaseDialog(QWindow& dialog);

}  // namespace host::qt
