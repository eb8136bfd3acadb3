#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <utility>
#include <vector>

namespace host::qt {

// The repaints the game's writes ask for while a period of its timers runs,
// held until the period ends and painted then, at once. A step of play writes
// the ball's Left and Top and may hide a brick; painted when the period ends,
// with no event posted to ask for the paint, each step costs the event loop
// a turn and the kernel a wake-up fewer. Outside a period a repaint is asked
// for as usual. Owned by RealClock, which holds paints while a period runs;
// the forms' windows repaint through it.
class PaintBatch {
public:
    // Holds paints for as long as it lives, then paints what it held.
    class Period {
    public:
        explicit Period(PaintBatch& batch) : m_batch(batch) { m_batch.m_holding = true; }
        ~Period() {
            m_batch.m_holding = false;
            m_batch.flush();
        }
        Period(const Period&) = delete;
        Period& operator=(const Period&) = delete;

    private:
        PaintBatch& m_batch;
    };

    // Repaints `area` of `window`: when the period ends, or soon.
    void repaint(QWidget& window, const QRect& area);
    // Paints what is held, now: a dialog or the menu that opens during a
    // period shows over what the period wrote before it.
    void flush();

private:
    bool m_holding = false;
    std::vector<std::pair<QPointer<QWidget>, QRegion>> m_held;
};

}  // namespace host::qt
