#pragma once

struct ca_context;

namespace host::qt {

// The desktop's bell sound through libcanberra's pulse driver (which PipeWire
// and PulseAudio desktops serve), or the toolkit's beep where that fails.
// Never blocks, and prints nothing on a machine without sound.
class Beeper {
public:
    Beeper() = default;
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    void beep();

private:
    void open();
    ca_context* m_context = nullptr;
    bool m_opened = false;
};

}  // namespace host::qt
