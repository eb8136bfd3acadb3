/*
 * Puts off a piece of work with an event filter that waits for the window's first paint event,
 * then a timer. The watcher is the window's child, so if the window goes first, the work is
 * dropped with it.
 */
#include "firstframe.h"

#include <QEvent>
#include <QTimer>

#include <utility>

namespace host::qt {

namespace {
constexpr int kRestMs = 20;

class FirstFrameWatch : public QObject {
    Q_OBJECT

public:
    FirstFrameWatch(QWidget& window, std::function<void()> work)
        : QObject(&window), m_work(std::move(work)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        // Later paints must not start the timer again, or the work would run twice.
        watched->removeEventFilter(this);
        // Not at once: the frame just painted is flushed when the loop next waits.
        QTimer::singleShot(kRestMs, this, [this] {
            m_work();
            deleteLater();
        });
        return false;
    }

private:
    std::function<void()> m_work;
};
}  // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work) {
    new FirstFrameWatch(window, std::move(work));
}

}  // namespace host::qt

#include "firstframe.moc"
