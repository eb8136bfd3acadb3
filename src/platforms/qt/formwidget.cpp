/*
 * Shows one form as a window: it makes the child widgets, turns control changes into moves and
 * repaints, and passes input back to the form. Mouse events of the window and of its children meet
 * in route(), which gives the router one stream in the client's coordinates. Control changes come
 * in through controlChanging and controlChanged, and go either to a child widget or to a repaint
 * of the surface. The scale and the client's offset are shared by placing, painting and input, and
 * change together in rescaleTo.
 */
#include "formwidget.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "controlwidgets.h"
#include "host/controls.h"
#include "host/host.h"
#include "pointerinput.h"
#include "text.h"
#include "view/menukey.h"
#include "view/repaint.h"

namespace host::qt {

FormWidget::FormWidget(Form& form, Host& host, PaintBatch& paints, const Layout& layout)
    : m_form(form),
      m_paints(paints),
      m_host(host),
      m_client(form, layout),
      m_surface(*this, form, m_client),
      m_calls(*this, host, form),
      m_router(form, m_calls, m_boxes),
      m_fit(*this, form, m_client,
            [this](double scale, QPoint offset) { rescaleTo(scale, offset); }) {
    Qt::WindowFlags flags = Qt::Window;
    // A frameless dialog rather than a splash: kwin hides a splash on any
    // click before the frame can take it; tiling window managers float both.
    if (!form.TitleBar)
        flags = Qt::Dialog | Qt::FramelessWindowHint;
    else if (!form.ShowInTaskbar)
        flags = Qt::Tool;
    setWindowFlags(flags);
    setWindowTitle(fromUtf8(form.Caption));
    setMouseTracking(true);
    // Qt erases nothing before a paint with this set, so FormSurface::paint has to cover the dirty
    // part itself with the picture or the form's colour.
    setAttribute(Qt::WA_OpaquePaintEvent);

    createChildren();
    m_names.emplace(*this);
    m_fit.open();
    // Last, as controlChanged uses m_names and the children, which have to exist before the form
    // can report to this window.
    form.setView(this);
}

void FormWidget::rescaleTo(double scale, QPoint offset) {
    if (scale == m_twips.scale() && offset == m_client.offset()) return;
    // Scale and offset are both set before the children are placed, as placeChild reads them. The
    // surface has to be told as well, or it would go on drawing the picture at the old scale.
    m_twips = TwipsScale(scale);
    m_client.setOffset(offset);
    for (const auto& [c, w] : m_children) placeChild(*c, *w);
    m_surface.rescaled();
    update();
}

FormWidget::~FormWidget() {
    // The form is left without a pointer to a window that is going away.
    m_form.setView(nullptr);
}

void FormWidget::createChildren() {
    for (Control* c : m_form.controls()) {
        if (!c->takesOwnMouse()) continue;
        // A container has to come before its contents in the form's order: widgetFor finds only
        // the widgets made so far, and a control whose container is not among them becomes a child
        // of the window.
        QWidget* parent = c->container() ? widgetFor(*c->container()) : nullptr;
        ControlWidget* w = makeControlWidget(*c, m_host, parent ? parent : this);
        if (!w) continue;
        // The router hears every move over a child, held or not.
        w->widget().setMouseTracking(true);
        w->widget().installEventFilter(this);
        m_children.emplace_back(c, w);
        placeChild(*c, *w);
        w->widget().setVisible(c->shown());
    }
}

ControlWidget* FormWidget::childFor(const Control& control) const {
    for (const auto& [c, w] : m_children)
        if (c == &control) return w;
    return nullptr;
}

Control* FormWidget::controlOf(const QObject* widget) const {
    for (const auto& [c, w] : m_children)
        if (&w->widget() == widget) return c;
    return nullptr;
}

QWidget* FormWidget::widgetFor(const Control& control) const {
    ControlWidget* w = childFor(control);
    return w ? &w->widget() : nullptr;
}

void FormWidget::placeChild(const Control& control, ControlWidget& w) {
    QRect box = m_twips.toPixelRect(control.bounds());
    // A contained control's bounds count from its container, whose widget already carries the
    // client's origin; adding it again would shift the control twice.
    if (!control.container()) box.translate(m_client.origin());
    w.place(box, m_twips);
}

// The widgets of the other kinds repaint themselves as they move and change.
void FormWidget::repaintArea(const Control& control, Prop prop) {
    if (!control.paintedByForm() || !view::repaints(control, prop)) return;
    // A step of the ball asks for its area after its Left and before its Top
    // change: the same pixels, already waiting for the next paint.
    const QRect area = m_surface.area(control, m_twips);
    // With Left and then Top changing, the requests are the old area, the middle one twice and the
    // new one; the second middle one stops here.
    if (area == m_lastUpdate) return;
    m_lastUpdate = area;
    m_paints.repaint(*this, area);
}

// Asks for the area the control is about to leave; controlChanged asks for the one it then takes.
// Without this call a moved shape would leave its old image behind.
void FormWidget::controlChanging(Control& control, Prop prop) {
    repaintArea(control, prop);
}

void FormWidget::controlChanged(Control& control, Prop prop) {
    m_names->changed(control, prop);
    if (control.paintedByForm()) {
        repaintArea(control, prop);
        return;
    }
    ControlWidget* w = childFor(control);
    if (!w) return;  // a timer or a menu: nothing on screen changes
    switch (prop) {
        case Prop::Left:
        case Prop::Top:
            placeChild(control, *w);
            break;
        case Prop::Visible:
            w->widget().setVisible(control.shown());
            break;
        case Prop::Caption:
            w->captionChanged();
            break;
        case Prop::Enabled:
            break;
    }
}

void FormWidget::showForm() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
    raise();
    activateWindow();
    m_fit.shown();
    // Only after show(), as a window has no handle before it is created and watch() ignores null.
    // On later showings with the same handle it does nothing.
    m_pointer.watch(windowHandle());
    // Only at the first showing, so that a form hidden and shown again does not lose the focus the
    // player gave it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The first control in tab order takes the keyboard focus.
        for (const auto& [c, w] : m_children) {
            // The children stand in the form's control order, which serves as the tab order here.
            // The test is on one bit, so a widget that takes focus by click as well as by Tab also
            // passes.
            if (w->widget().focusPolicy() & Qt::TabFocus) {
                w->widget().setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
    }
}

void FormWidget::hideForm() {
    hide();
}

void FormWidget::paintEvent(QPaintEvent* event) {
    m_fit.painted();
    // The waiting repaint is being served now. Were the area kept, the next change to the same
    // pixels would be taken for one still waiting and never be drawn.
    m_lastUpdate = QRect();
    QPainter p(this);
    m_surface.paint(p, event->rect(), m_twips);
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    m_fit.moved();
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_fit.resized();
}

// The box a child really has on screen, which may differ from the control's bounds once rounded to
// pixels. A widget at 10 in a container at 50, with the client's origin at 4, maps to 60 in the
// window and 56 in the client.
RectF FormWidget::Boxes::boxOf(const Control& control) const {
    ControlWidget* child = m_window.childFor(control);
    if (!child) return view::clientBounds(control);
    const QWidget& w = child->widget();
    const QPoint topLeft = w.parentWidget()->mapTo(&m_window, w.pos()) - m_window.m_client.origin();
    const TwipsScale& twips = m_window.m_twips;
    return {twips.toTwips(topLeft.x()), twips.toTwips(topLeft.y()), twips.toTwips(w.width()),
            twips.toTwips(w.height())};
}

// With null for no control, each child is released.
void FormWidget::Calls::pressedChanged(const Control* pressed) {
    for (const auto& [c, w] : m_window.m_children) w->setPressed(c == pressed);
}

void FormWidget::route(const QMouseEvent& event, QPointF inWindow) {
    m_router.pointer(toPointerEvent(event.type(), event.button(), event.buttons(),
                                    event.modifiers(), inWindow - QPointF(m_client.origin()),
                                    m_twips.scale()));
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    route(*event, m_pointer.position(*event, *this));
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    route(*event, m_pointer.position(*event, *this));
}

// Outside the client while a button is held, Qt keeps reporting positions
// relative to the form; they pass on as they are.
void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    route(*event, m_pointer.position(*event, *this));
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    route(*event, m_pointer.position(*event, *this));
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends this in place of the second press of a double-click; it is routed too, or the
        // child would handle that press itself.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            const auto* child = static_cast<QWidget*>(watched);
            route(*e, child->mapTo(this, m_pointer.position(*e, *child)));
            // The child never sees the mouse event; how it looks while pressed comes back through
            // Calls::pressedChanged.
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* e = static_cast<QKeyEvent*>(event);
            // Other keys go on to the child. Space is kept from it, so that the router alone
            // decides what a press of it does, auto-repeats included.
            if (e->key() != Qt::Key_Space) break;
            m_router.key(
                event->type() == QEvent::KeyPress ? view::KeyAction::Down : view::KeyAction::Up,
                e->isAutoRepeat(), controlOf(watched));
            return true;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    // Shift must be the only modifier with F10: Ctrl+Shift+F10 goes to the base class.
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    menuFromKeyboard(event->modifiers());
}

void FormWidget::contextMenuEvent(QContextMenuEvent* event) {
    // A mouse's comes as its button's release instead.
    if (event->reason() != QContextMenuEvent::Keyboard) return;
    event->accept();
    menuFromKeyboard(event->modifiers());
}

// The menu comes where the view layer says, and the form hears a
// right-button release there.
void FormWidget::menuFromKeyboard(Qt::KeyboardModifiers modifiers) {
    const QPointF mouse = QPointF(mapFromGlobal(QCursor::pos()) - m_client.origin());
    const view::PointF pointer{m_twips.toTwips(mouse.x()), m_twips.toTwips(mouse.y())};
    const view::PointF at = view::menuKeyPoint(m_form, m_boxes, controlOf(focusWidget()), &pointer);
    // Set before the release is reported and cleared right after, so the point stands only while
    // the form handles this release. The call goes straight to m_calls, so the router does not
    // hear a release that had no press.
    m_keyboardMenuAt =
        mapToGlobal((m_twips.toPixels(at.x, at.y) + QPointF(m_client.origin())).toPoint());
    m_calls.mouseUp(view::kRightButton, shiftMask(modifiers), at.x, at.y);
    m_keyboardMenuAt.reset();
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // The host closes the form first, and ended() is asked only afterwards, as that close may be
    // what ends the program. An ignored event keeps Qt from closing the window itself.
    m_host.close(m_form);
    // The form itself stays: only the program's end closes it.
    if (!m_host.ended()) event->ignore();
}

}  // namespace host::qt
