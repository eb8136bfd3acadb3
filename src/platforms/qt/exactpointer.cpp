/*
 * Keeps the unrounded global position of the last mouse event a watched window received, and gives
 * it back for the widget event that follows from it.
 */
#include "exactpointer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace host::qt {

void ExactPointer::watch(QWindow* window) {
    if (!window || window == m_window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    // A point kept from the former window must not match this one's events.
    m_known = false;
    window->installEventFilter(this);
}

bool ExactPointer::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            m_global = static_cast<QMouseEvent*>(event)->globalPosition();
            m_known = true;
            break;
        default:
            break;
    }
    return false;
}

// A window event at 100.4 reaches the widget as 100: 0.4 apart, so 100.4 is used. A kept 103 gives
// way to the event's own position.
QPointF ExactPointer::position(const QMouseEvent& event, const QWidget& widget) const {
    const QPointF rounded = event.globalPosition();
    // The same event, as the window had it: no more than the rounding apart.
    if (m_known && std::abs(m_global.x() - rounded.x()) <= 0.5 &&
        std::abs(m_global.y() - rounded.y()) <= 0.5)
        return widget.mapFromGlobal(m_global);
    return event.position();
}

}  // namespace host::qt
