#pragma once

#include <QtGlobal>

namespace host::qt {

// The program's start in a world that may be hostile to it. Called by main,
// in this order, before the QApplication is made.

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// the first file or socket the program opens cannot become one of them.
void reopenStandardDescriptors();

// Drops what in the toolkit's environment would break the game, with a
// one-line warning: a scale factor that is not a positive number.
void checkEnvironment();

// What Qt is given for argv[0]: the program's own name, and nothing after it,
// so that no option of Qt's reaches it from the command line.
char* programName(int argc, char** argv);

// Alive from before the QApplication is made until it has started: a toolkit
// that cannot start ends the program with status 1 and a line or two saying
// what to check, in place of Qt's abort. The toolkit's own messages meanwhile
// are held, and passed on once it has started.
class StartupGuard {
public:
    StartupGuard();
    ~StartupGuard();
    StartupGuard(const StartupGuard&) = delete;
    StartupGuard& operator=(const StartupGuard&) = delete;

    // After the QApplication is made: whether its screen can show the game
    // (an 8-bit display cannot); says why not on stderr.
    bool screenUsable() const;
    // The toolkit has started: its held messages go out, and its later ones
    // are no longer watched.
    void started();

private:
    QtMessageHandler m_previous = nullptr;
    bool m_active = true;
};

}  // namespace host::qt
