#include "formwidget.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "fonts.h"
#include "host/controls.h"
#include "host/host.h"
#include "placement.h"

namespace host::qt {

namespace {

QColor toQColor(const Color& c, const QPalette& palette) {
    switch (c.system) {
        case Color::System::WindowText:
            return palette.color(QPalette::WindowText);
        case Color::System::ButtonFace:
            return palette.color(QPalette::Button);
        case Color::System::ButtonText:
            return palette.color(QPalette::ButtonText);
        case Color::System::None:
            break;
    }
    return QColor::fromRgb(static_cast<QRgb>(c.rgb));
}

// The raised edge a fixed dialog without a window manager's frame draws round
// its client, in logical pixels.
constexpr int kDialogEdgePx = 3;
// How long after its first showing a window manager may still be putting its
// frame round the window.
constexpr int kFrameSettleMs[] = {250, 1000};

// Windowed controls keep their mouse events to themselves.
template <class Base>
class Swallowing : public Base {
public:
    using Base::Base;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
};

class LabelWidget : public Swallowing<QLabel> {
public:
    LabelWidget(const Label& label, QWidget* parent) : Swallowing<QLabel>(parent), m_label(label) {
        setTextFormat(Qt::PlainText);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, toQColor(label.ForeColor, pal));
        pal.setColor(QPalette::Window, toQColor(label.BackColor, pal));
        setPalette(pal);
        setAutoFillBackground(!label.Transparent);
        if (label.Border) {
            setFrameStyle(QFrame::Box | QFrame::Plain);
            setLineWidth(1);
        }
        setText(displayText(label.Caption.get()));
    }

    // Lays the label out in its design box at `scale`, after a change of
    // caption, place or scale.
    void layOut(QRect box, double scale) {
        const QString caption = displayText(m_label.Caption.get());
        if (text() != caption) setText(caption);
        QFont font = resolveFont(m_label.Font, scale);
        // A caption wider than its box, in the face that resolved, is condensed
        // to fit whole, with a clear column by each side.
        const int inner = box.width() - 2 * frameWidth() - 2 * kClearPx;
        if (!m_label.AutoSize) font = fitFont(font, caption, inner);
        if (font != this->font()) setFont(font);
        const Qt::Alignment h = m_label.Alignment == Alignment::Center  ? Qt::AlignHCenter
                                : m_label.Alignment == Alignment::Right ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        if (m_label.AutoSize) {
            setAlignment(h | Qt::AlignTop);
            setGeometry(textBox(box));
            return;
        }
        // Text sits at the top, as laid out; a fallback face taller than the
        // box is centred in it instead of losing its lower half. Judged at the
        // desktop's scale, so that the label looks the same at every scale.
        const int innerHeight =
            TwipsScale().toPixelRect(m_label.bounds()).height() - 2 * frameWidth();
        const int textHeight = QFontMetrics(resolveFont(m_label.Font)).height();
        setAlignment(h | (textHeight > innerHeight ? Qt::AlignVCenter : Qt::AlignTop));
        setGeometry(box);
    }

private:
    static constexpr int kClearPx = 2;

    // A label sized to its text takes its text's size, anchored by its
    // alignment: its centre, its right edge or its left edge stay where the
    // design box has them, and so does its top.
    QRect textBox(QRect box) const {
        const int frame = 2 * frameWidth();
        const int width = static_cast<int>(std::ceil(inkWidth(font(), text()))) + frame;
        const int height = fontMetrics().size(0, text()).height() + frame;
        QRect r(box.topLeft(), QSize(width, height));
        if (m_label.Alignment == Alignment::Center)
            r.moveLeft(box.left() + (box.width() - width) / 2);
        else if (m_label.Alignment == Alignment::Right)
            r.moveRight(box.right());
        return r;
    }

    const Label& m_label;
};

// The paddle: a push button with a coloured face, activated by a click or by
// Space while it has the focus.
class ButtonWidget : public QPushButton {
public:
    ButtonWidget(CommandButton& button, Host& host, QWidget* parent)
        : QPushButton(parent), m_button(button) {
        setText(QString::fromStdString(button.Caption.get()));
        setFocusPolicy(Qt::StrongFocus);
        setAutoDefault(false);
        setAttribute(Qt::WA_NoMousePropagation);
        m_face = toQColor(button.BackColor, palette());
        connect(this, &QPushButton::clicked, this, [&host, &button] {
            if (button.onClick) host.dispatch(button.onClick);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, m_face);
        const bool down = isDown();
        const QColor light = down ? m_face.darker(160) : m_face.lighter(150);
        const QColor dark = down ? m_face.lighter(150) : m_face.darker(160);
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(font());
        p.drawText(r.translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, text());
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = r.adjusted(2, 2, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }

public:
    void setScale(double scale) { setFont(resolveFont(m_button.Font, scale)); }

private:
    const CommandButton& m_button;
    QColor m_face;
};

// A frame: its own surface takes a click (press and release on it).
class FrameWidget : public QFrame {
public:
    FrameWidget(Frame& frame, Host& host, QWidget* parent)
        : QFrame(parent), m_frame(frame), m_host(host) {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        m_pressed = e->button() == Qt::LeftButton;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        const bool click =
            m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        m_pressed = false;
        if (click && m_frame.onClick) m_host.dispatch(m_frame.onClick);
    }

private:
    Frame& m_frame;
    Host& m_host;
    bool m_pressed = false;
};

class ImageWidget : public Swallowing<QWidget> {
public:
    ImageWidget(const Image& image, QWidget* parent)
        : Swallowing<QWidget>(parent),
          m_image(image),
          m_pixmap(QString::fromStdString(image.Picture)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_pixmap.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_image.Stretch)
            p.drawPixmap(rect(), m_pixmap);
        else
            p.drawPixmap(0, 0, m_pixmap);
    }

private:
    const Image& m_image;
    QPixmap m_pixmap;
};

void paintShape(QPainter& p, const QRectF& r, const Shape& shape, const QPalette& palette) {
    const QColor fill = toQColor(shape.FillColor, palette);
    const QColor border = toQColor(shape.BorderColor, palette);
    if (shape.Style == ShapeKind::Rectangle) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(r, border);
        if (shape.Filled) p.fillRect(r.adjusted(1, 1, -1, -1), fill);
        return;
    }
    // A circle in its box's shorter side, centred, drawn at device resolution.
    const qreal d = std::min(r.width(), r.height());
    const QRectF c(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(border, 1));
    p.setBrush(shape.Filled ? QBrush(fill) : Qt::NoBrush);
    p.drawEllipse(c.adjusted(0.5, 0.5, -0.5, -0.5));
}

void paintLine(QPainter& p, QPointF a, QPointF b, const Line& line, const QPalette& palette) {
    const QColor color = toQColor(line.BorderColor, palette);
    if (a.x() == b.x() || a.y() == b.y()) {
        // One logical pixel wide, like the toolkit's own lines.
        const QRectF r(std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                       std::max<qreal>(1, std::abs(b.x() - a.x())),
                       std::max<qreal>(1, std::abs(b.y() - a.y())));
        p.fillRect(r, color);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, 1));
    p.drawLine(a, b);
}

bool shown(const Control& c) {
    switch (c.kind()) {
        case Kind::Line:
            return static_cast<const Line&>(c).Visible;
        case Kind::Timer:
        case Kind::Menu:
            return false;
        default:
            return static_cast<const Visual&>(c).Visible;
    }
}

}  // namespace

QString displayText(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QRectF TwipsScale::toPixels(const RectF& t) const {
    return {toPixels(t.left), toPixels(t.top), toPixels(t.width), toPixels(t.height)};
}

QRect TwipsScale::toPixelRect(const RectF& t) const {
    const auto round = [this](float twips) {
        return static_cast<int>(std::lround(toPixels(twips)));
    };
    return {round(t.left), round(t.top), round(t.width), round(t.height)};
}

FormWidget::FormWidget(Form& form, Host& host) : m_form(form), m_host(host) {
    Qt::WindowFlags flags = Qt::Window;
    if (!form.TitleBar)
        flags = Qt::SplashScreen | Qt::FramelessWindowHint;
    else if (!form.ShowInTaskbar)
        flags = Qt::Tool;
    setWindowFlags(flags);
    setWindowTitle(QString::fromStdString(form.Caption));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Without a title bar there is no window manager's frame either: a fixed
    // dialog draws its own edge, outside its client.
    if (!form.TitleBar && form.BorderStyle == BorderStyle::FixedDialog) m_edge = kDialogEdgePx;
    m_origin = QPoint(m_edge, m_edge);
    if (!form.Picture.empty()) {
        const QImage picture(QString::fromStdString(form.Picture));
        m_picture = QPixmap::fromImage(picture);
    }
    createChildren();
    // The frame is not known before the window is mapped: none, as without a
    // window manager, until checkFrame learns better.
    place(QMargins(), false);
    form.setView(this);
}

void FormWidget::place(QMargins frame, bool settled) {
    m_frame = frame;
    const bool manual = m_form.StartUpPosition == StartPosition::Manual;
    const QPoint at(static_cast<int>(std::lround(m_form.ClientLeft / kTwipsPerPixel)),
                    static_cast<int>(std::lround(m_form.ClientTop / kTwipsPerPixel)));
    QScreen* screen = manual ? QGuiApplication::screenAt(at) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();

    const auto layout = [](float w, float h) {
        return QSizeF(w / kTwipsPerPixel, h / kTwipsPerPixel);
    };
    const QSizeF own = layout(m_form.ClientWidth, m_form.ClientHeight);
    const bool fitsOther = m_form.FitClientWidth > 0 && m_form.FitClientHeight > 0;
    const double scale =
        fitsOther ? fitScale(layout(m_form.FitClientWidth, m_form.FitClientHeight), {}, available)
                  : fitScale(own, frame + edgeMargins(), available);
    const QSize window = scaledSize(own, scale).grownBy(edgeMargins());
    const QRect geometry =
        placeClient(window, frame, available, manual ? std::optional(at - m_origin) : std::nullopt);

    const bool rescaled = scale != m_twips.scale();
    // Framed where it stands and at the right scale: left where the window
    // manager, or the player, has it.
    if (settled && !rescaled && available.contains(frameGeometry())) return;
    m_twips = TwipsScale(scale);
    if (m_form.BorderStyle == BorderStyle::FixedDialog) {
        setFixedSize(window);
    } else {
        // So that no other program can make it allocate gigabytes.
        setMaximumSize(screen->virtualSize().expandedTo(window));
    }
    setGeometry(geometry);
    if (rescaled) {
        for (const auto& [c, w] : m_children) {
            if (c->kind() == Kind::CommandButton) static_cast<ButtonWidget*>(w)->setScale(scale);
            placeChild(*c, w);
        }
        m_scaled = QPixmap();
        update();
    }
}

void FormWidget::checkFrame() {
    const QWindow* window = windowHandle();
    if (!window || !isVisible()) return;
    const QMargins frame = window->frameMargins();
    if (frame != m_frame) place(frame, true);
}

FormWidget::~FormWidget() {
    m_form.setView(nullptr);
}

void FormWidget::createChildren() {
    for (Control* c : m_form.controls()) {
        QWidget* parent = this;
        if (c->container()) parent = widgetFor(*c->container());
        if (!parent) parent = this;
        QWidget* w = nullptr;
        switch (c->kind()) {
            case Kind::Label:
                w = new LabelWidget(static_cast<Label&>(*c), parent);
                break;
            case Kind::CommandButton:
                w = new ButtonWidget(static_cast<CommandButton&>(*c), m_host, parent);
                break;
            case Kind::Frame:
                w = new FrameWidget(static_cast<Frame&>(*c), m_host, parent);
                break;
            case Kind::Image:
                w = new ImageWidget(static_cast<Image&>(*c), parent);
                break;
            default:
                continue;
        }
        m_children.emplace_back(c, w);
        if (c->kind() == Kind::CommandButton) static_cast<ButtonWidget*>(w)->setScale(scale());
        placeChild(*c, w);
        w->setVisible(static_cast<Visual&>(*c).Visible);
    }
}

QWidget* FormWidget::widgetFor(const Control& control) const {
    for (const auto& [c, w] : m_children)
        if (c == &control) return w;
    return nullptr;
}

void FormWidget::placeChild(const Control& control, QWidget* w) {
    QRect box = m_twips.toPixelRect(control.bounds());
    if (!control.container()) box.translate(m_origin);
    if (control.kind() == Kind::Label)
        static_cast<LabelWidget*>(w)->layOut(box, scale());
    else
        w->setGeometry(box);
}

QPointF FormWidget::toPixels(float x, float y) const {
    return QPointF(m_twips.toPixels(x), m_twips.toPixels(y)) + m_origin;
}

// The pixels a windowless control may touch, with a margin for antialiasing.
QRect FormWidget::paintArea(const Control& c) const {
    return m_twips.toPixels(c.bounds()).translated(m_origin).toAlignedRect().adjusted(-1, -1, 2, 2);
}

void FormWidget::repaintArea(const Control& control) {
    if (!control.takesOwnMouse()) update(paintArea(control));
}

void FormWidget::controlChanging(Control& control, Prop) {
    repaintArea(control);
}

void FormWidget::controlChanged(Control& control, Prop prop) {
    if (!control.takesOwnMouse()) {
        repaintArea(control);
        return;
    }
    QWidget* w = widgetFor(control);
    if (!w) return;
    switch (prop) {
        case Prop::Left:
        case Prop::Top:
            placeChild(control, w);
            break;
        case Prop::Visible:
            w->setVisible(static_cast<Visual&>(control).Visible);
            break;
        case Prop::Caption:
            if (control.kind() == Kind::Label) {
                placeChild(control, w);  // a new caption may need another size or stretch
            } else if (control.kind() == Kind::CommandButton) {
                static_cast<QPushButton*>(w)->setText(
                    QString::fromStdString(static_cast<CommandButton&>(control).Caption.get()));
            }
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
    if (!m_shownOnce) {
        m_shownOnce = true;
        for (const int ms : kFrameSettleMs) QTimer::singleShot(ms, this, [this] { checkFrame(); });
        // The first control in tab order takes the keyboard focus.
        for (const auto& [c, w] : m_children) {
            if (w->focusPolicy() & Qt::TabFocus) {
                w->setFocus(Qt::ActiveWindowFocusReason);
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
        if (c->takesOwnMouse() || !shown(*c) || !dirty.intersects(paintArea(*c))) continue;
        if (c->kind() == Kind::Shape) {
            const QRectF r = m_twips.toPixels(c->bounds()).translated(m_origin);
            paintShape(p, r, static_cast<const Shape&>(*c), palette());
        } else if (c->kind() == Kind::Line) {
            const auto& line = static_cast<const Line&>(*c);
            paintLine(p, toPixels(line.X1, line.Y1), toPixels(line.X2, line.Y2), line, palette());
        }
    }
    if (m_edge > 0) paintEdge(p);
}

void FormWidget::paintEdge(QPainter& p) const {
    // A raised edge: light above and to the left, shadow below and to the right.
    const QPalette& pal = palette();
    const QColor topLeft[] = {pal.color(QPalette::Midlight), pal.color(QPalette::Light),
                              pal.color(QPalette::Button)};
    const QColor bottomRight[] = {pal.color(QPalette::Shadow), pal.color(QPalette::Dark),
                                  pal.color(QPalette::Button)};
    for (int ring = 0; ring < m_edge; ++ring) {
        const QRect r = rect().adjusted(ring, ring, -ring, -ring);
        const int k = std::min(ring, 2);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft[k]);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft[k]);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight[k]);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight[k]);
    }
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Another program may resize the window past its maximum, which only a
    // window manager enforces: take it back at once, before a paint makes the
    // window's buffer that large.
    const QSize bounded = size().boundedTo(maximumSize());
    if (bounded != size()) resize(bounded);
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
