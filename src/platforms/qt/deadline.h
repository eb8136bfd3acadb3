#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace host::qt {

// The toolkit's opening of its display, against the clock: a server that
// takes the connection and never answers (X forwarded over a dead link, a
// stopped compositor) would keep it waiting forever, without a word. Unless
// stopped within ten seconds, ends the program with status 1 and two lines
// naming the display that did not answer. Made by StartupGuard before the
// QApplication, stopped once the application is made.
class DisplayDeadline {
public:
    // Starts the clock, on a thread of its own; with no thread to spare, the
    // toolkit goes without the deadline.
    DisplayDeadline();
    ~DisplayDeadline();
    DisplayDeadline(const DisplayDeadline&) = delete;
    DisplayDeadline& operator=(const DisplayDeadline&) = delete;

    // The display has answered. Called again, does nothing.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace host::qt
