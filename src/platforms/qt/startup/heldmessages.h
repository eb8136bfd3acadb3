#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace host::qt {

// What the toolkit said while it started, kept back from the player until it
// is known whether start-up worked, and what those lines told of a failure.
// One for the program, fed by the log hooks and emptied by the start-up guard.
class HeldMessages {
public:
    // A message with copies of its context's strings (they may belong to a
    // plugin that failed to load).
    struct Line {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };
    // What the lines told of a failed start, for its explanation.
    struct Signs {
        QString notFound;  // a platform plugin that is not installed
        QString failed;    // a platform plugin that was found but would not start
        bool xcbNoDisplay = false;
    };

    static HeldMessages& instance();

    // From the guard's start: lines are held, not printed.
    void begin();
    bool holding();
    // Holds the line, or says false once holding has ended.
    bool hold(Line line);
    // A platform failed and another is tried: its lines are of no use to a
    // start that works, and one that fails is explained from the signs.
    void dropHeld();
    // Ends holding, handing back what was held.
    std::vector<Line> release();

    // The signs so far, and a change to them, under the holder's lock.
    Signs signs();
    template <typename Change>
    void note(Change change) {
        std::lock_guard lock(m_mutex);
        change(m_signs);
    }

private:
    HeldMessages() = default;

    std::mutex m_mutex;
    std::vector<Line> m_held;
    Signs m_signs;
    bool m_holding = false;
};

}  // namespace host::qt
