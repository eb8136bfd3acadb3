#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "clientframe.h"
#include "formsurface.h"
#include "host/form.h"
#include "twips.h"
#include "windowfit.h"

namespace host {
class Host;
}

namespace host::qt {

class ControlWidget;

// One form on screen, made by QtPlatform on the form's first show: the QWidget
// that shows the form's changes and passes the pointer and the close back to
// it. The controls that take their own mouse events get child widgets
// (ControlWidget), so events over those never reach the form; the rest of the
// form is its surface (FormSurface), and its place and scale are the fit's
// (WindowFit).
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
    // Where the menu the keyboard asked for opens, in global pixels, while
    // the form's handler of it runs; none for a right click's.
    std::optional<QPoint> keyboardMenuAt() const { return m_keyboardMenuAt; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Called by m_fit with the scale that fits, whenever it places the window
    // or the window's size changes: a new scale lays the children out again
    // and repaints.
    void rescaleTo(double scale);
    void createChildren();
    void placeChild(const Control& control, ControlWidget& widget);
    ControlWidget* childFor(const Control& control) const;
    void repaintArea(const Control& control);
    void menuFromKeyboard(Qt::KeyboardModifiers modifiers);

    Form& m_form;
    Host& m_host;
    const ClientFrame m_client;  // the edge round the client, and what sets the scale
    TwipsScale m_twips;          // the scale the form is drawn at
    FormSurface m_surface;
    std::vector<std::pair<const Control*, ControlWidget*>> m_children;
    WindowFit m_fit;
    bool m_shownOnce = false;  // the first show gives the keyboard focus
    std::optional<AccessibleNames> m_names;
    std::optional<QPoint> m_keyboardMenuAt;
};

}  // namespace host::qt
