#include "formwidget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "controlwidgets.h"
#include "host/controls.h"
#include "host/host.h"
#include "text.h"

namespace host::qt {

FormWidget::FormWidget(Form& form, Host& host, const Layout& layout)
    : m_form(form),
      m_host(host),
      m_client(form, layout),
      m_surface(*this, form, m_client),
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
    setAttribute(Qt::WA_OpaquePaintEvent);

    createChildren();
    m_fit.open();
    form.setView(this);
}

void FormWidget::rescaleTo(double scale, QPoint offset) {
    if (scale == m_twips.scale() && offset == m_client.offset()) return;
    m_twips = TwipsScale(scale);
    m_client.setOffset(offset);
    for (const auto& [c, w] : m_children) placeChild(*c, *w);
    m_surface.rescaled();
    update();
}

FormWidget::~FormWidget() {
    m_form.setView(nullptr);
}

void FormWidget::createChildren() {
    for (Control* c : m_form.controls()) {
        if (!c->takesOwnMouse()) continue;
        QWidget* parent = c->container() ? widgetFor(*c->container()) : nullptr;
        ControlWidget* w = makeControlWidget(*c, m_host, parent ? parent : this);
        if (!w) continue;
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

QWidget* FormWidget::widgetFor(const Control& control) const {
    ControlWidget* w = childFor(control);
    return w ? &w->widget() : nullptr;
}

void FormWidget::placeChild(const Control& control, ControlWidget& w) {
    QRect box = m_twips.toPixelRect(control.bounds());
    if (!control.container()) box.translate(m_client.origin());
    w.place(box, m_twips);
}

void FormWidget::repaintArea(const Control& control) {
    if (control.paintedByForm()) update(m_surface.area(control, m_twips));
}

void FormWidget::controlChanging(Control& control, Prop) {
    repaintArea(control);
}

void FormWidget::controlChanged(Control& control, Prop prop) {
    if (control.paintedByForm()) {
        repaintArea(control);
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
    m_pointer.watch(windowHandle());
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The first control in tab order takes the keyboard focus.
        for (const auto& [c, w] : m_children) {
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

namespace {
Int16 shiftMask(Qt::KeyboardModifiers m) {
    return Int16((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                 (m & Qt::AltModifier ? 4 : 0));
}
// The game's code of each mouse button; other buttons have none.
constexpr std::pair<Qt::MouseButton, int> kButtonCodes[] = {
    {Qt::LeftButton, 1}, {Qt::RightButton, 2}, {Qt::MiddleButton, 4}};
// The codes of `buttons`, added up: one button's, or those held in a move.
int buttonCode(Qt::MouseButtons buttons) {
    int code = 0;
    for (const auto& [button, value] : kButtonCodes)
        if (buttons & button) code |= value;
    return code;
}
}  // namespace

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    const Int16 button(buttonCode(event->buttons()));
    // Outside the client while a button is held, Qt keeps reporting positions
    // relative to the form; they pass on as they are.
    const QPointF at = m_pointer.position(*event, *this);
    const float x = m_twips.toTwips(at.x() - m_client.origin().x());
    const float y = m_twips.toTwips(at.y() - m_client.origin().y());
    const Int16 shift = shiftMask(event->modifiers());
    m_host.dispatch([&] { m_form.Form_MouseMove(button, shift, x, y); });
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int code = buttonCode(event->button());
    if (code == 0) return;
    const QPointF at = m_pointer.position(*event, *this);
    const float x = m_twips.toTwips(at.x() - m_client.origin().x());
    const float y = m_twips.toTwips(at.y() - m_client.origin().y());
    const Int16 shift = shiftMask(event->modifiers());
    m_host.dispatch([&] { m_form.Form_MouseUp(Int16(code), shift, x, y); });
}

void FormWidget::closeEvent(QCloseEvent* event) {
    m_host.close(m_form);
    // The form itself stays: only the program's end closes it.
    if (!m_host.ended()) event->ignore();
}

}  // namespace host::qt
