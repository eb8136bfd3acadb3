#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;
class QWindow;

namespace host::qt {

// The pointer where the window system put it. Qt's widgets round a mouse
// event's position to whole logical pixels, two device pixels apart at
// 200 %; the event of the widget's window, which comes first, keeps the
// fraction. A FormWidget watches its window from its first show and reads
// each mouse event's position through it, so that the paddle lands within a
// device pixel of where the pointer says.
class ExactPointer : public QObject {
public:
    void watch(QWindow* window);
    // Where `event`, delivered to `widget`, happened, in the widget's
    // logical pixels; its own rounded position when the window's is unknown.
    QPointF position(const QMouseEvent& event, const QWidget& widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_window;
    QPointF m_global;  // the last mouse event's, unrounded
    bool m_known = false;
};

}  // namespace host::qt
