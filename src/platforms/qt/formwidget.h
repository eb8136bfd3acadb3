#pragma once

#include <QMargins>
#include <QWidget>

#include <utility>
#include <vector>

#include "clientframe.h"
#include "formsurface.h"
#include "host/form.h"
#include "twips.h"
#include "view/boxes.h"
#include "view/router.h"
#include "windowfit.h"

namespace host {
class Host;
}

namespace host::qt {

class ControlWidget;

// One form on screen, made by QtPlatform on the form's first show: the QWidget
// that shows the form's changes and passes the pointer and the close back to
// it. The controls that take their own mouse events get child widgets
// (ControlWidget); the pointer over the window and those children and Space
// on the paddle go to the view layer's router (view/router.h), which says
// what reaches the form's handlers. The rest of the form is its surface
// (FormSurface), and its place and scale are the fit's (WindowFit).
class FormWidget : public QWidget, public FormView {
    Q_OBJECT

public:
    FormWidget(Form& form, Host& host, const Layout& layout = {});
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
    QRect clientRect() const {
        return QRect(m_client.origin(), size().shrunkBy(m_client.margins()));
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The children's pointer events and Space, for the router.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Called by m_fit with the scale that fits, whenever it places the window
    // or the window's size changes: a new scale lays the children out again
    // and repaints.
    void rescaleTo(double scale);
    void createChildren();
    void placeChild(const Control& control, ControlWidget& widget);
    ControlWidget* childFor(const Control& control) const;
    Control* controlOf(const QObject* widget) const;
    void repaintArea(const Control& control, Prop prop);
    // `inWindow`: the event's position in this window's logical pixels.
    void route(const QMouseEvent& event, QPointF inWindow);

    // Where the router finds the controls: a child's widget as placed.
    class Boxes final : public view::ControlBoxes {
    public:
        explicit Boxes(const FormWidget& window) : m_window(window) {}
        RectF boxOf(const Control& control) const override;

    private:
        const FormWidget& m_window;
    };
    // The router's calls: the form's handlers, and the paddle drawn pressed.
    class Calls final : public view::FormCalls {
    public:
        Calls(FormWidget& window, Host& host, Form& form)
            : FormCalls(host, form), m_window(window) {}
        void pressedChanged(const Control* pressed) override;

    private:
        FormWidget& m_window;
    };

    Form& m_form;
    Host& m_host;
    const ClientFrame m_client;  // the edge round the client, and what sets the scale
    TwipsScale m_twips;          // the scale the form is drawn at
    FormSurface m_surface;
    std::vector<std::pair<Control*, ControlWidget*>> m_children;
    Boxes m_boxes{*this};
    Calls m_calls;
    view::PointerRouter m_router;
    WindowFit m_fit;
    bool m_shownOnce = false;  // the first show gives the keyboard focus
};

}  // namespace host::qt
