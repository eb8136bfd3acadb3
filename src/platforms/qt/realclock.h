#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "host/clock.h"
#include "paintbatch.h"

namespace host::qt {

// Real time for the scheduler: one precise single-shot Qt timer, armed for the
// next period the scheduler asked for only, so that with every game timer off
// nothing wakes. Made and owned by QtProgram.
class RealClock : public Clock {
public:
    RealClock();

    long long nowMs() const override { return m_elapsed.elapsed(); }
    void wakeAt(long long periodStartMs) override;
    // What a period asks to be repainted, painted as it ends.
    PaintBatch& paints() { return m_paints; }

private:
    void fire();
    void arm();

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    long long m_targetMs = -1;
    PaintBatch m_paints;
};

}  // namespace host::qt
