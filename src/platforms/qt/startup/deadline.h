#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host::qt {

// How long the display has kept the toolkit waiting: not the time since the
// start, which a slow link, a starved CPU or a server grabbed by another
// client stretch while it answers all the same, but the time since it last
// answered. Fed a sample now and then; says what is due.
class Silence {
public:
    using Clock = std::chrono::steady_clock;
    // A start-up held up this long without an answer is told why it waits.
    static constexpr std::chrono::seconds kWarnAfter{10};
    // A dead link and a stopped server never answer; a live one stalls at
    // most for TCP's back-off over a lossy link or a grab by a screenshot
    // tool, some tens of seconds. A minute outlasts those, and a player kept
    // waiting longer would rather be told.
    static constexpr std::chrono::seconds kEndAfter{60};

    enum class Due { Nothing, Warn, Answered, End };
    struct Report {
        Due due;
        int seconds;  // the silence so far, or the one the answer ended
    };

    explicit Silence(Clock::time_point start) : m_last(start) {}
    // `answered`: whether the display answered since the last sample. Warns
    // once a silence, and says Answered only after a warning.
    Report sample(Clock::time_point now, bool answered);

private:
    Clock::time_point m_last;
    bool m_warned = false;
};

// The toolkit's opening of its display, watched: a server that takes the
// connection and never answers (X forwarded over a dead link, a stopped
// compositor) would keep it waiting forever, without a word. After ten seconds
// without an answer it says the game is waiting, and after a minute ends the
// program with status 1 and two lines naming the display. Made by
// StartupGuard before the QApplication, stopped once the application is made.
class DisplayDeadline {
public:
    // Starts watching, on a thread of its own, the thread that makes it: the
    // toolkit waits there for each answer. With no thread to spare, the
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
    int m_waiter;  // the watched thread's id
    std::thread m_thread;
};

}  // namespace host::qt
