#pragma once

#include <QMargins>
#include <QPixmap>
#include <QWidget>

#include <utility>
#include <vector>

#include "host/form.h"
#include "twips.h"

namespace host {
class Host;
}

class QScreen;

namespace host::qt {

class ControlWidget;

// One form on screen, made by QtPlatform on the form's first show: a QWidget
// that is placed and scaled to fit the screen, paints the background picture
// and the shapes and lines, and turns pointer events over its own surface into
// the form's handler calls. The controls that take their own mouse events get
// child widgets (ControlWidget), so events over those never reach the form.
class FormWidget : public QWidget, public FormView {
public:
    FormWidget(Form& form, Host& host);
    ~FormWidget() override;

    void controlChanging(Control& control, Prop prop) override;
    void controlChanged(Control& control, Prop prop) override;
    void showForm() override;
    void hideForm() override;

    Form& form() const { return m_form; }
    // The child widget of a control that takes its own mouse events, or null.
    QWidget* widgetFor(const Control& control) const;
    // The scale the form is drawn at, and where its client area lies in the
    // window (inside the edge that a title card draws round itself).
    double scale() const { return m_twips.scale(); }
    QRect clientRect() const { return QRect(m_origin, size().shrunkBy(edgeMargins())); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMargins edgeMargins() const { return {m_edge, m_edge, m_edge, m_edge}; }
    enum class Placing { Opening, Framed, ScreenChanged };
    // Chooses the scale and the place on the screen for a window frame of
    // `frame`, and lays the form out at that scale: when the window is built,
    // when its frame becomes known, and when its screen changes. A window that
    // no longer fits its screen is placed again as at start; one that does
    // keeps its place, and its size if the frame or another program set it.
    void place(QMargins frame, Placing why);
    // Draws the form at the scale that fits the window's present size.
    void fitToWindow();
    // From the first show on, a change of the window's screen, or of that
    // screen's size or free area, places the window again.
    void watchScreens();
    void watchScreen(QScreen* screen);
    // Once the window is mapped, a window manager's frame may turn out not to
    // fit where the window was put without it.
    void checkFrame();
    void createChildren();
    void placeChild(const Control& control, ControlWidget& widget);
    ControlWidget* childFor(const Control& control) const;
    void repaintArea(const Control& control);
    QRect paintArea(const Control& control) const;
    QPointF toPixels(float x, float y) const;
    const QPixmap& scaledPicture();

    Form& m_form;
    Host& m_host;
    TwipsScale m_twips;     // the scale the form is drawn at
    double m_fitScale = 1;  // the scale chosen for its screen
    int m_edge = 0;         // the edge a frameless dialog draws round its client
    QPoint m_origin;        // the client's top-left in the window
    QMargins m_frame;       // the window manager's frame the placement allowed for
    QSize m_placedSize;     // the size the placement last gave the window
    QPixmap m_picture;
    QPixmap m_scaled;  // m_picture at the form's scale and the screen's pixel ratio
    std::vector<std::pair<const Control*, ControlWidget*>> m_children;
    std::vector<QMetaObject::Connection> m_screenWatch;
    bool m_watching = false;
    bool m_shownOnce = false;
    bool m_paintedOnce = false;
};

}  // namespace host::qt
