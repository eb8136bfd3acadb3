#pragma once

#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

#include "clientframe.h"
#include "host/form.h"

class QScreen;
class QWidget;

namespace host::qt {

// A form's window on its screen: where it opens and at what scale, and the
// refit when its frame turns out, its screen changes or it is given another
// size. Owned by the FormWidget, which passes its events on; the scale that
// fits goes to `rescale`, with the size and place already set, and with the
// offset of the client in a window larger than it (on Wayland, centred).
class WindowFit : public QObject {
    Q_OBJECT

public:
    // `client`: what the window draws round its form's client, and the client
    // whose fit sets the scale.
    WindowFit(QWidget& window, const Form& form, const ClientFrame& client,
              std::function<void(double, QPoint)> rescale);

    // When the window is built: placed for its screen, without a frame, as
    // without a window manager, until one turns out.
    void open();
    // On every show: from the first on, its screens are watched.
    void shown();
    // On every paint: the first after the first show comes once a window
    // manager has framed the window, so the frame is checked then.
    void painted();
    // On every move and resize of the window.
    void moved();
    void resized();

    // The form's client as drawn, in the window's pixels: the dialogs open
    // over it.
    QRect boardArea() const { return m_board; }

private:
    enum class Placing { Opening, Framed, ScreenChanged };
    // Chooses the scale and the place on the screen for a window frame of
    // `frame`, and lays the form out at that scale: when the window is built,
    // when its frame becomes known, and when its screen changes. A window that
    // no longer fits its screen is placed again as at start; one that does
    // keeps its place, and its size if the frame or another program set it.
    void place(QMargins frame, Placing why);
    // Draws the form at the scale that fits the window's present size.
    void fitToWindow();
    // The form's client at the desktop's own scale, in logical pixels.
    QSizeF ownSize() const;
    // From the first show on, a change of the window's screen, or of that
    // screen's size or free area, places the window again.
    void watchScreens();
    void watchScreen(QScreen* screen);
    // Once the window is mapped, a window manager's frame may turn out not to
    // fit where the window was put without it.
    void checkFrame();

    QWidget& m_window;
    const Form& m_form;
    const ClientFrame& m_client;
    const std::function<void(double, QPoint)> m_rescale;
    const bool m_wayland;    // on Qt's Wayland plugin: the compositor places every window
    double m_fitScale = 1;   // the scale chosen for its screen
    QMargins m_frame;        // the window manager's frame the placement allowed for
    QSize m_placedSize;      // the size the placement last gave the window
    QSize m_answered;        // a smaller size given, answered with the board's proportions
    bool m_guessed = false;  // the area fitted to was a guess (Wayland's untold bars)
    QRect m_board;           // the client as drawn
    std::vector<QMetaObject::Connection> m_screenWatch;
    bool m_watching = false;
    bool m_shownOnce = false;
    bool m_paintedOnce = false;
};

}  // namespace host::qt
