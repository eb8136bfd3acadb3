#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <thread>

namespace host::qt {

// The desktop's bell sound through libcanberra's pulse driver (which PipeWire
// and PulseAudio desktops serve), or the toolkit's beep where that fails.
// Prints nothing on a machine without sound. Beeps asked for together (a lost
// ball's four) play one after the other.
//
// The sound library may wait on its server for as long as the server likes,
// so it lives on a worker thread of its own: beep() only queues and returns
// at once, and a beep the queue has no room for is dropped.
class Beeper {
public:
    // The application's name and id, as the sound server lists its streams.
    Beeper(std::string name, std::string id);
    // Gives the worker a moment to finish; one stuck in a stalled sound server
    // is left behind (see strandedWorkers).
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    // Called on the user-interface thread.
    void beep();

    // Workers left behind in the sound library by a destroyed Beeper. Called by
    // main at exit: while one is, the process must leave without running the
    // libraries' teardown under it.
    static int strandedWorkers();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    QObject m_relay;  // the toolkit's beep is posted to it, for the UI thread
};

}  // namespace host::qt
