#pragma once

#include <QElapsedTimer>
#include <QObject>

struct ca_context;

namespace host::qt {

// The desktop's bell sound through libcanberra's pulse driver (which PipeWire
// and PulseAudio desktops serve), or the toolkit's beep where that fails.
// Never blocks, and prints nothing on a machine without sound. Beeps asked
// for together (a lost ball's four) play one after the other.
class Beeper {
public:
    Beeper() = default;
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    void beep();

private:
    void open();
    void play();
    ca_context* m_context = nullptr;
    bool m_opened = false;
    QObject m_timers;  // owns the deferred beeps, so none fires after us
    QElapsedTimer m_clock;
    qint64 m_nextFreeMs = 0;  // when the last bell asked for has finished
};

}  // namespace host::qt
