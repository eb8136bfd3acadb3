#pragma once

#include <QString>

namespace host::qt {

// The process's descriptors made safe for the toolkit, by main before the
// QApplication is made.

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// the first file or socket the program opens cannot become one of them.
void reopenStandardDescriptors();

// Draws without the X server's shared memory (QT_XCB_NO_MITSHM), unless the
// player has set it, where the descriptor it comes with could be lost: each
// window's backing store is sent one by the server, which the kernel drops
// when the limit on open files leaves none free, and which a connection over
// TCP cannot carry (a server on this machine reached through its port or a
// forwarding proxy, ssh -X to this host): Qt takes the server's shared memory
// for usable there. The toolkit would then wait for the descriptor forever,
// at the first window's first frame.
void spareDescriptors();

// Ends the program with the descriptor message where the limit on open files
// leaves fewer free than the toolkit takes to start: it would fail on the way
// with lines of its own that name something else (fontconfig's config).
void checkDescriptorsToStart();

// Whether DISPLAY names a host: the game talks to it over TCP.
bool displayOverNetwork(const QString& display);

}  // namespace host::qt
