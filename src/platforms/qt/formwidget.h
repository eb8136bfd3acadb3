#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "clientframe.h"
#include "exactpointer.h"
#include "formsurface.h"
#include "host/form.h"
#include "paintbatch.h"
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
    // The form's repaints go through `paints`.
    FormWidget(Form& form, Host& host, PaintBatch& paints, const Layout& layout = {});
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
        return QRect(QPoint(m_client.edgePx(), m_client.edgePx()),
                     size().shrunkBy(m_client.margins()));
    }
    // Where the menu the keyboard asked for opens, in global pixels, while
    // the form's handler of it runs; none for a right click's.
    std::optional<QPoint> keyboardMenuAt() const { return m_keyboardMenuAt; }
    // The client as drawn, in the window's pixels; the dialogs open over it.
    QRect boardArea() const { return m_fit.boardArea(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The children's pointer events and Space, for the router.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Called by m_fit with the scale that fits and the client's offset,
    // whenever it places the window or the window's size changes: a change
    // lays the children out again and repaints.
    void rescaleTo(double scale, QPoint offset);
    void createChildren();
    void placeChild(const Control& control, ControlWidget& widget);
    ControlWidget* childFor(const Control& control) const;
    Control* controlOf(const QObject* widget) const;
    void repaintArea(const Control& control, Prop prop);
    void menuFromKeyboard(Qt::KeyboardModifiers modifiers);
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
    PaintBatch& m_paints;
    Host& m_host;
    ClientFrame m_client;  // the edge round the client, its offset, and what sets the scale
    TwipsScale m_twips;    // the scale the form is drawn at
    FormSurface m_surface;
    std::vector<std::pair<Control*, ControlWidget*>> m_children;
    Boxes m_boxes{*this};
    Calls m_calls;
    view::PointerRouter m_router;
    WindowFit m_fit;
    ExactPointer m_pointer;    // the pointer unrounded, from the first show on
    bool m_shownOnce = false;  // the first show gives the keyboard focus
    std::optional<AccessibleNames> m_names;
    std::optional<QPoint> m_keyboardMenuAt;
    QRect m_lastUpdate;  // the area last asked to be repainted, until the paint
};

}  // namespace host::qt
