#include "deadline.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "explanations.h"
#include "say.h"

namespace host::qt {

namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

// Often enough that the lines come on the second they are due; a sample is
// one small read of /proc.
constexpr std::chrono::milliseconds kSampleEvery{250};

// Whether the display answered the waiting thread, seen from outside it: the
// toolkit waits for each reply asleep, and each reply wakes it (a voluntary
// switch). A thread that is running or ready to run is not waiting on the
// display at all, which is what a starved CPU looks like.
class Answers {
public:
    explicit Answers(int thread) : m_path("/proc/self/task/" + std::to_string(thread) + "/status") {
        read();
    }
    // Since the last call; without /proc to read, never.
    bool since() {
        const long before = m_switches;
        return read() && (m_running || m_switches != before);
    }

private:
    bool read() {
        FILE* status = std::fopen(m_path.c_str(), "re");
        if (!status) return false;
        char line[256];
        bool read = false;
        while (std::fgets(line, sizeof line, status)) {
            char state = 0;
            if (std::sscanf(line, "State: %c", &state) == 1) m_running = state == 'R';
            if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &m_switches) == 1) read = true;
        }
        std::fclose(status);
        return read;
    }

    std::string m_path;
    long m_switches = -1;
    bool m_running = false;
};

}  // namespace

Silence::Report Silence::sample(Clock::time_point now, bool answered) {
    const int quiet = static_cast<int>(duration_cast<seconds>(now - m_last).count());
    if (answered) {
        const Due due = m_warned ? Due::Answered : Due::Nothing;
        m_last = now;
        m_warned = false;
        return {due, quiet};
    }
    if (quiet >= kEndAfter.count()) return {Due::End, quiet};
    if (!m_warned && quiet >= kWarnAfter.count()) {
        m_warned = true;
        return {Due::Warn, quiet};
    }
    return {Due::Nothing, quiet};
}

DisplayDeadline::DisplayDeadline() : m_waiter(static_cast<int>(gettid())) {
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit goes without the deadline.
    }
}

DisplayDeadline::~DisplayDeadline() {
    stop();
}

void DisplayDeadline::stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_opened.notify_one();
    m_thread.join();
}

void DisplayDeadline::run() {
    Answers answers(m_waiter);
    Silence silence(Silence::Clock::now());
    std::unique_lock lock(m_mutex);
    while (!m_opened.wait_for(lock, kSampleEvery, [this] { return m_done; })) {
        const Silence::Report report = silence.sample(Silence::Clock::now(), answers.since());
        switch (report.due) {
            case Silence::Due::Nothing:
                break;
            case Silence::Due::Warn:
                say(waitingLine(report.seconds));
                break;
            case Silence::Due::Answered:
                say(answeredLine(report.seconds));
                break;
            case Silence::Due::End:
                sayAndEnd(silentLines(report.seconds));
        }
    }
    // Stopped: the display answered, perhaps since the last sample.
    const Silence::Report last = silence.sample(Silence::Clock::now(), true);
    if (last.due == Silence::Due::Answered) say(answeredLine(last.seconds));
}

}  // namespace host::qt
