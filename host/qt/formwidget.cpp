#include "formwidget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

#include "controlwidgets.h"
#include "host/controls.h"
#include "host/host.h"
#include "painting.h"
#include "pictures.h"
#include "placement.h"
#include "text.h"

namespace host::qt {

namespace {

// The raised edge a fixed dialog without a window manager's frame draws round
// its client, in logical pixels.
constexpr int kDialogEdgePx = 3;

// Whether the form paints anything for the control: timers and menus have no
// pixels, and the controls with a widget of their own paint themselves.
bool paintedByForm(const Control& c) {
    return c.kind() == Kind::Shape || c.kind() == Kind::Line;
}

bool shown(const Control& c) {
    if (c.kind() == Kind::Line) return static_cast<const Line&>(c).Visible;
    return static_cast<const Visual&>(c).Visible;
}

}  // namespace

FormWidget::FormWidget(Form& form, Host& host) : m_form(form), m_host(host) {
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

    // Without a title bar there is no window manager's frame either: a fixed
    // dialog draws its own edge, outside its client.
    if (!form.TitleBar && form.BorderStyle == BorderStyle::FixedDialog) m_edge = kDialogEdgePx;
    m_origin = QPoint(m_edge, m_edge);
    if (!form.Picture.empty()) m_picture = takePicture(fromUtf8(form.Picture));
    createChildren();
    // The frame is not known before the window is mapped: none, as without a
    // window manager, until checkFrame learns better.
    place(QMargins(), Placing::Opening);
    form.setView(this);
}

void FormWidget::place(QMargins frame, Placing why) {
    m_frame = frame;
    const bool settled = why != Placing::Opening;
    const bool manual = m_form.StartUpPosition == StartPosition::Manual;
    // The layout's place and sizes at the desktop's own scale.
    const TwipsScale desktop;
    const QPoint at = desktop.toPixels(m_form.ClientLeft, m_form.ClientTop).toPoint();
    // At start the screen that holds the layout's place; later the one the
    // window is on, which may have been changed, resized or taken away.
    QScreen* screen = settled && windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen && manual) screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;  // every screen gone: placed once one comes back
    // Qt rounds the screen to logical pixels and the window back to device
    // ones: the area is the one that, so rounded, stays on the screen.
    const QPoint origin = screen->geometry().topLeft();
    const double ratio = screen->devicePixelRatio();
    const QRect reported = screen->availableGeometry();
    const QRect available = deviceSafeArea(reported, origin, ratio);

    const auto layout = [&desktop](float w, float h) {
        return QSizeF(desktop.toPixels(w), desktop.toPixels(h));
    };
    const QSizeF own = layout(m_form.ClientWidth, m_form.ClientHeight);
    const bool fitsOther = m_form.FitClientWidth > 0 && m_form.FitClientHeight > 0;
    const double scale =
        fitsOther ? fitScale(layout(m_form.FitClientWidth, m_form.FitClientHeight), {}, available)
                  : fitScale(own, frame + edgeMargins(), available);
    const QSize window = scaledSize(own, scale).grownBy(edgeMargins());
    // The layout's place where it is on this screen; else where the window is.
    std::optional<QPoint> anchor;
    if (manual)
        anchor = !settled || screen->geometry().contains(at) ? at - m_origin : geometry().topLeft();
    const QRect geometry =
        intoDevice(placeClient(window, frame, available, anchor), frame, reported, origin, ratio);

    // So that no other program can make it allocate gigabytes.
    if (m_form.BorderStyle != BorderStyle::FixedDialog)
        setMaximumSize(screen->virtualSize().expandedTo(geometry.size()));
    const bool rescaled = scale != m_fitScale;
    const bool onScreen = available.contains(frameGeometry());
    // Framed where it stands and at the right scale: left where the window
    // manager, or the player, has it.
    if (settled && !rescaled && onScreen) return;
    if (settled && onScreen && (why == Placing::Framed || size() != m_placedSize)) {
        // On the screen whole, with a frame that fits round it or a size that
        // another gave it (a tiling window manager's tile, which no request of
        // ours would change, or the player's): it keeps that size, and the
        // scale follows it.
        m_fitScale = scale;
        fitToWindow();
        return;
    }
    m_fitScale = scale;
    if (m_form.BorderStyle == BorderStyle::FixedDialog) setFixedSize(geometry.size());
    setGeometry(geometry);
    m_placedSize = geometry.size();
    fitToWindow();
}

void FormWidget::fitToWindow() {
    const TwipsScale desktop;
    const QSizeF own(desktop.toPixels(m_form.ClientWidth), desktop.toPixels(m_form.ClientHeight));
    const double scale = windowScale(own, m_fitScale, size().shrunkBy(edgeMargins()));
    if (scale == m_twips.scale()) return;
    m_twips = TwipsScale(scale);
    for (const auto& [c, w] : m_children) placeChild(*c, *w);
    m_scaled = QPixmap();
    update();
}

void FormWidget::checkFrame() {
    const QWindow* window = windowHandle();
    if (!window || !isVisible()) return;
    const QMargins frame = window->frameMargins();
    if (frame != m_frame) place(frame, Placing::Framed);
}

void FormWidget::watchScreens() {
    QWindow* window = windowHandle();
    if (!window || m_watching) return;
    m_watching = true;
    // Queued: Qt tells of a new screen in the middle of the move that takes the
    // window there, and the move would undo a placement made inside it.
    connect(
        window, &QWindow::screenChanged, this,
        [this] {
            // The screen it is on by now: the one it was sent to may be gone.
            watchScreen(windowHandle() ? windowHandle()->screen() : nullptr);
            place(m_frame, Placing::ScreenChanged);
        },
        Qt::QueuedConnection);
    watchScreen(window->screen());
}

void FormWidget::watchScreen(QScreen* screen) {
    for (const QMetaObject::Connection& c : m_screenWatch) disconnect(c);
    m_screenWatch.clear();
    if (!screen) return;
    // A screen that changes under the window refits it whole, as at start.
    const auto refit = [this] { place(m_frame, Placing::ScreenChanged); };
    m_screenWatch.push_back(
        connect(screen, &QScreen::geometryChanged, this, refit, Qt::QueuedConnection));
    m_screenWatch.push_back(
        connect(screen, &QScreen::availableGeometryChanged, this, refit, Qt::QueuedConnection));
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
        w->widget().setVisible(static_cast<Visual&>(*c).Visible);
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
    if (!control.container()) box.translate(m_origin);
    w.place(box, m_twips);
}

QPointF FormWidget::toPixels(float x, float y) const {
    return m_twips.toPixels(x, y) + m_origin;
}

// The pixels a windowless control may touch, with a margin for antialiasing,
// in whole device pixels.
QRect FormWidget::paintArea(const Control& c) const {
    const QRect r =
        m_twips.toPixels(c.bounds()).translated(m_origin).toAlignedRect().adjusted(-1, -1, 2, 2);
    return wholeDevicePixels(r, devicePixelRatioF());
}

void FormWidget::repaintArea(const Control& control) {
    if (paintedByForm(control)) update(paintArea(control));
}

void FormWidget::controlChanging(Control& control, Prop) {
    repaintArea(control);
}

void FormWidget::controlChanged(Control& control, Prop prop) {
    if (paintedByForm(control)) {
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
            w->widget().setVisible(static_cast<Visual&>(control).Visible);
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
    watchScreens();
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

const QPixmap& FormWidget::scaledPicture() {
    if (scale() == 1) return m_picture;
    const qreal ratio = devicePixelRatioF();
    if (m_scaled.isNull() || m_scaled.devicePixelRatio() != ratio) {
        // Scaled once, smoothly, at the screen's own pixels.
        const QSize size = (QSizeF(m_picture.size()) * scale() * ratio).toSize();
        m_scaled = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    return m_scaled;
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    if (m_shownOnce && !m_paintedOnce) {
        // The first paint comes once the window manager has framed the window.
        m_paintedOnce = true;
        QTimer::singleShot(0, this, [this] { checkFrame(); });
    }
    const QPixmap& picture = m_picture.isNull() ? m_picture : scaledPicture();
    const QRect pictureArea =
        picture.isNull() ? QRect() : QRect(m_origin, picture.deviceIndependentSize().toSize());
    // Past the picture, the form's own colour.
    const QRegion rest = QRegion(dirty) - QRegion(pictureArea);
    const QColor back = toQColor(m_form.BackColor, palette());
    for (const QRect& r : rest) p.fillRect(r, back);
    if (!picture.isNull()) p.drawPixmap(m_origin, picture);

    for (const Control* c : m_form.controls()) {
        if (!paintedByForm(*c) || !shown(*c) || !dirty.intersects(paintArea(*c))) continue;
        if (c->kind() == Kind::Shape) {
            const QRectF r = m_twips.toPixels(c->bounds()).translated(m_origin);
            paintShape(p, r, static_cast<const Shape&>(*c), palette());
        } else if (c->kind() == Kind::Line) {
            const auto& line = static_cast<const Line&>(*c);
            paintLine(p, toPixels(line.X1, line.Y1), toPixels(line.X2, line.Y2), line, palette());
        }
    }
    if (m_edge > 0) paintRaisedEdge(p, rect(), m_edge, palette());
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A window manager that puts its frame round the window after its first
    // paint moves it: the frame may not fit where the window was put without
    // it. No timer waits for that, so nothing wakes the program at rest.
    if (m_paintedOnce) checkFrame();
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Another program may resize the window past its maximum, which only a
    // window manager enforces: take it back at once, before a paint makes the
    // window's buffer that large.
    const QSize bounded = size().boundedTo(maximumSize());
    if (bounded != size()) {
        resize(bounded);
        return;
    }
    // A tile, the player or a new screen gives the window another size.
    fitToWindow();
}

namespace {
Int16 shiftMask(Qt::KeyboardModifiers m) {
    return Int16((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                 (m & Qt::AltModifier ? 4 : 0));
}
int buttonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}
}  // namespace

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    const Qt::MouseButtons held = event->buttons();
    const Int16 button((held & Qt::LeftButton ? 1 : 0) | (held & Qt::RightButton ? 2 : 0) |
                       (held & Qt::MiddleButton ? 4 : 0));
    // Outside the client while a button is held, Qt keeps reporting positions
    // relative to the form; they pass on as they are.
    const float x = m_twips.toTwips(event->position().x() - m_origin.x());
    const float y = m_twips.toTwips(event->position().y() - m_origin.y());
    const Int16 shift = shiftMask(event->modifiers());
    m_host.dispatch([&] { m_form.Form_MouseMove(button, shift, x, y); });
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int code = buttonCode(event->button());
    if (code == 0) return;
    const float x = m_twips.toTwips(event->position().x() - m_origin.x());
    const float y = m_twips.toTwips(event->position().y() - m_origin.y());
    const Int16 shift = shiftMask(event->modifiers());
    m_host.dispatch([&] { m_form.Form_MouseUp(Int16(code), shift, x, y); });
}

void FormWidget::closeEvent(QCloseEvent* event) {
    m_host.close(m_form);
    // The form itself stays: only the program's end closes it.
    if (!m_host.ended()) event->ignore();
}

}  // namespace host::qt
