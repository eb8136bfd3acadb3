#pragma once

namespace host {

// The platform's sound.
class Sound {
public:
    // From a handler's Beep, through the host: plays the desktop's default
    // sound and returns at once, whatever the sound server does.
    virtual void beep() = 0;

protected:
    ~Sound() = default;
};

}  // namespace host
