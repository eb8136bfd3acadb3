#pragma once

namespace host {

// The platform's end of the program.
class LifeCycle {
public:
    // From the host, once, when End runs, the last window is closed or a
    // run-time error was shown: close every window and leave the event loop
    // (nested ones included) with this status.
    virtual void end(int status) = 0;

protected:
    ~LifeCycle() = default;
};

}  // namespace host
