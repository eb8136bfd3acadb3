#pragma once

namespace host {

// The platform's end of the program.
class LifeCycle {
public:
    // From the host's dispatch boundary, once: with 0 when a handler's End
    // reaches it (a close's Form_Unload included), with 1 after a run-time
    // error was shown. Close every window and leave the event loop, nested
    // ones included, with this status.
    virtual void end(int status) = 0;

protected:
    ~LifeCycle() = default;
};

}  // namespace host
