#pragma once

#include <memory>

namespace host::qt {

class DisplayDeadline;

// Made by main just before the QApplication, alive through exec(): a toolkit
// that cannot start, or whose display stops answering, ends the program with
// status 1 and a line or two saying what to check, in place of Qt's abort or
// a silent wait. The toolkit's own messages meanwhile (libwayland's too) are
// held; those of a platform that failed while another started are dropped,
// the others passed on once it has started.
class StartupGuard {
public:
    StartupGuard();
    ~StartupGuard();
    StartupGuard(const StartupGuard&) = delete;
    StartupGuard& operator=(const StartupGuard&) = delete;

    // Right after the QApplication is made (which ends the wait on its
    // display): whether its screen can show the game (an 8-bit display
    // cannot); says why not on stderr, and says so where no font at all
    // would leave the captions as boxes.
    bool screenUsable();
    // The toolkit has started: its held messages go out, and its later ones
    // pass; only a thread or a descriptor it cannot get still ends the program.
    void started();

private:
    std::unique_ptr<DisplayDeadline> m_deadline;
    bool m_active = true;
};

}  // namespace host::qt
