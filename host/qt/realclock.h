#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "host/platform.h"

namespace host {
class Scheduler;
}

namespace host::qt {

// Real time for the scheduler: one precise single-shot Qt timer, armed for the
// next due period only, so that with every game timer off nothing wakes.
class RealClock : public QObject, public Clock {
    Q_OBJECT
public:
    RealClock();
    void setScheduler(Scheduler* scheduler) { m_scheduler = scheduler; }

    long long nowMs() const override { return m_elapsed.elapsed(); }
    void wakeAt(long long dueMs) override;

private:
    void fire();

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    Scheduler* m_scheduler = nullptr;
    long long m_targetPeriod = 0;
};

}  // namespace host::qt
