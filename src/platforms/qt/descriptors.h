#pragma once

namespace host::qt {

// The process's descriptors made safe for the toolkit, by main before the
// QApplication is made.

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// the first file or socket the program opens cannot become one of them.
void reopenStandardDescriptors();

// With a limit on open files this low, draws without the X server's shared
// memory (QT_XCB_NO_MITSHM), unless the player has set it: each window's
// backing store is sent a descriptor by the server, which the kernel drops
// when none is free, and the toolkit then waits for it forever.
void spareDescriptors();

}  // namespace host::qt
