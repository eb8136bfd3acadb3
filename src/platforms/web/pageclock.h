#pragma once

#include "host/clock.h"

namespace host::web {

class Bridge;

// The page's time for the scheduler: milliseconds since the module started,
// on the page's own clock, with one timeout at a time, set only for the next
// period the scheduler asked for, so a page at rest runs nothing. Made and
// owned by WebProgram.
class PageClock : public Clock {
public:
    explicit PageClock(const Bridge& bridge);

    long long nowMs() const override;
    void wakeAt(long long periodStartMs) override;
    // The page's timeout fired (PageEvents::periodDue).
    void due();

private:
    void arm();

    const Bridge& m_bridge;
    double m_originMs;
    long long m_targetMs = -1;
};

}  // namespace host::web
