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

#include <cmath>

#include "fonts.h"
#include "host/controls.h"
#include "host/host.h"
#include "pictures.h"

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

int px(float twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QRect toPixelRect(const RectF& r) {
    return {px(r.left), px(r.top), px(r.width), px(r.height)};
}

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
        setFont(resolveFont(label.Font));
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, toQColor(label.ForeColor, pal));
        pal.setColor(QPalette::Window, toQColor(label.BackColor, pal));
        setPalette(pal);
        setAutoFillBackground(!label.Transparent);
        if (label.Border) {
            setFrameStyle(QFrame::Box | QFrame::Plain);
            setLineWidth(1);
        }
        const Qt::Alignment h = label.Alignment == Alignment::Center  ? Qt::AlignHCenter
                                : label.Alignment == Alignment::Right ? Qt::AlignRight
                                                                      : Qt::AlignLeft;
        setText(displayText(label.Caption.get()));
        // Text sits at the top, as laid out; a fallback face taller than the
        // box is centred in it instead of losing its lower half.
        const int inner = toPixelRect(label.bounds()).height() - 2 * frameWidth();
        setAlignment(h | (fontMetrics().height() > inner ? Qt::AlignVCenter : Qt::AlignTop));
    }

    // A label sized to its text keeps its box, and grows about its alignment
    // where a fallback face is wider than the one it was laid out for.
    QRect geometryFor(QRect box) const {
        if (!m_label.AutoSize) return box;
        const QSize text =
            fontMetrics().size(0, this->text()) + QSize(2 * frameWidth(), 2 * frameWidth());
        const int grow = std::max(0, text.width() - box.width());
        if (m_label.Alignment == Alignment::Center)
            box.adjust(-grow / 2, 0, grow - grow / 2, 0);
        else if (m_label.Alignment == Alignment::Right)
            box.adjust(-grow, 0, 0, 0);
        else
            box.adjust(0, 0, grow, 0);
        box.setHeight(std::max(box.height(), text.height()));
        return box;
    }

private:
    const Label& m_label;
};

// The paddle: a push button with a coloured face, activated by a click or by
// Space while it has the focus.
class ButtonWidget : public QPushButton {
public:
    ButtonWidget(CommandButton& button, Host& host, QWidget* parent) : QPushButton(parent) {
        setFont(resolveFont(button.Font));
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

private:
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
          m_pixmap(takePicture(QString::fromStdString(image.Picture))) {}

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

void paintShape(QPainter& p, const Shape& shape, const QPalette& palette) {
    const QRectF r = toPixels(shape.bounds());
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

void paintLine(QPainter& p, const Line& line, const QPalette& palette) {
    const QColor color = toQColor(line.BorderColor, palette);
    const QPointF a(line.X1 / kTwipsPerPixel, line.Y1 / kTwipsPerPixel);
    const QPointF b(line.X2 / kTwipsPerPixel, line.Y2 / kTwipsPerPixel);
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

// The pixels a windowless control may touch, with a margin for antialiasing.
QRect paintArea(const Control& c) {
    return toPixels(c.bounds()).toAlignedRect().adjusted(-1, -1, 2, 2);
}

}  // namespace

QString displayText(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QRectF toPixels(const RectF& t) {
    return {t.left / kTwipsPerPixel, t.top / kTwipsPerPixel, t.width / kTwipsPerPixel,
            t.height / kTwipsPerPixel};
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

    const QSize client(px(form.ClientWidth), px(form.ClientHeight));
    if (!form.Picture.empty()) m_picture = takePicture(QString::fromStdString(form.Picture));
    if (form.BorderStyle == BorderStyle::FixedDialog) setFixedSize(client);
    if (form.StartUpPosition == StartPosition::CenterScreen) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(QRect(screen.x() + (screen.width() - client.width()) / 2,
                          screen.y() + (screen.height() - client.height()) / 2, client.width(),
                          client.height()));
    } else {
        setGeometry(QRect(QPoint(px(form.ClientLeft), px(form.ClientTop)), client));
    }
    createChildren();
    form.setView(this);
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
    const QRect box = toPixelRect(control.bounds());
    if (control.kind() == Kind::Label)
        w->setGeometry(static_cast<LabelWidget*>(w)->geometryFor(box));
    else
        w->setGeometry(box);
}

void FormWidget::repaintArea(const Control& control) {
    if (!control.windowed()) update(paintArea(control));
}

void FormWidget::controlChanging(Control& control, Prop) {
    repaintArea(control);
}

void FormWidget::controlChanged(Control& control, Prop prop) {
    if (!control.windowed()) {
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
                static_cast<QLabel*>(w)->setText(
                    displayText(static_cast<Label&>(control).Caption.get()));
                placeChild(control, w);  // a label sized to its text may grow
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

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    const QRect picture = m_picture.isNull()
                              ? QRect()
                              : QRect(QPoint(0, 0), m_picture.deviceIndependentSize().toSize());
    if (!picture.isNull()) p.drawPixmap(picture.topLeft(), m_picture);
    // Past the picture, the form's own colour.
    const QRegion rest = QRegion(dirty) - QRegion(picture);
    const QColor back = toQColor(m_form.BackColor, palette());
    for (const QRect& r : rest) p.fillRect(r, back);

    for (const Control* c : m_form.controls()) {
        if (c->windowed() || !shown(*c) || !dirty.intersects(paintArea(*c))) continue;
        if (c->kind() == Kind::Shape)
            paintShape(p, static_cast<const Shape&>(*c), palette());
        else if (c->kind() == Kind::Line)
            paintLine(p, static_cast<const Line&>(*c), palette());
    }

    if (!m_form.TitleBar && m_form.BorderStyle == BorderStyle::FixedDialog) {
        // No window manager frame: the dialog's own thin raised edge.
        const QRect r = rect();
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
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
    const float x = static_cast<float>(event->position().x() * kTwipsPerPixel);
    const float y = static_cast<float>(event->position().y() * kTwipsPerPixel);
    const Int16 shift = shiftMask(event->modifiers());
    m_host.dispatch([&] { m_form.Form_MouseMove(button, shift, x, y); });
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int code = buttonCode(event->button());
    if (code == 0) return;
    const float x = static_cast<float>(event->position().x() * kTwipsPerPixel);
    const float y = static_cast<float>(event->position().y() * kTwipsPerPixel);
    const Int16 shift = shiftMask(event->modifiers());
    m_host.dispatch([&] { m_form.Form_MouseUp(Int16(code), shift, x, y); });
}

void FormWidget::closeEvent(QCloseEvent* event) {
    m_host.close(m_form);
    // The form itself stays: only the program's end closes it.
    if (!m_host.ended()) event->ignore();
}

}  // namespace host::qt
