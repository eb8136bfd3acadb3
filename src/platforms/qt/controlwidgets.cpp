#include "controlwidgets.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

#include <cmath>

#include "fonts.h"
#include "host/controls.h"
#include "host/host.h"
#include "painting.h"
#include "pictures.h"
#include "text.h"
#include "twips.h"

namespace host::qt {

namespace {

// Keeps the mouse events over the control to itself, away from the form.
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

class LabelWidget : public Swallowing<QLabel>, public ControlWidget {
    Q_OBJECT

public:
    LabelWidget(const Label& label, QWidget* parent) : Swallowing<QLabel>(parent), m_label(label) {
        setTextFormat(Qt::PlainText);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, toQColor(label.ForeColor, pal));
        pal.setColor(QPalette::Window, toQColor(label.BackColor, pal));
        setPalette(pal);
        setAutoFillBackground(!label.Transparent);
        // The border is painted here (paintEvent), not as QFrame's box.
        setContentsMargins(border(), border(), border(), border());
        setText(displayText(label.Caption.get()));
        // Text sits at the top, as laid out; a fallback face taller than the
        // box is centred in it instead of losing its lower half. Judged once,
        // at the desktop's scale, so that the label looks the same at every scale.
        const int innerHeight = TwipsScale().toPixelRect(label.bounds()).height() - 2 * border();
        const int textHeight = QFontMetrics(resolveFont(label.Font)).height();
        m_vertical = textHeight > innerHeight ? Qt::AlignVCenter : Qt::AlignTop;
    }

    QWidget& widget() override { return *this; }

    void place(QRect box, const TwipsScale& scale) override {
        m_box = box;
        m_scale = scale.scale();
        layOut();
    }

    // A new caption may need another size or stretch.
    void captionChanged() override { layOut(); }

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (!m_label.Border) return;
        QPainter p(this);
        paintDeviceBorder(p, rect(), palette().color(QPalette::WindowText));
    }

private:
    static constexpr int kClearPx = 2;

    int border() const { return m_label.Border ? 1 : 0; }

    void layOut() {
        const QString caption = displayText(m_label.Caption.get());
        if (text() != caption) setText(caption);
        QFont font = resolveFont(m_label.Font, m_scale);
        // A caption wider than its box, in the face that resolved, is condensed
        // to fit whole, with a clear column by each side.
        const int inner = m_box.width() - 2 * border() - 2 * kClearPx;
        if (!m_label.AutoSize) font = fitFont(font, caption, inner);
        if (font != this->font()) setFont(font);
        const Qt::Alignment h = m_label.Alignment == Alignment::Center  ? Qt::AlignHCenter
                                : m_label.Alignment == Alignment::Right ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        if (m_label.AutoSize) {
            setAlignment(h | Qt::AlignTop);
            setGeometry(textBox(m_box));
            return;
        }
        setAlignment(h | m_vertical);
        setGeometry(m_box);
    }

    // A label sized to its text takes its text's size, anchored by its
    // alignment: its centre, its right edge or its left edge stay where the
    // design box has them, and so does its top.
    QRect textBox(QRect box) const {
        const int frame = 2 * border();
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
    Qt::Alignment m_vertical;
    QRect m_box;
    double m_scale = 1;
};

// The paddle: a push button with a coloured face, activated by a click or by
// Space while it has the focus.
class ButtonWidget : public QPushButton, public ControlWidget {
    Q_OBJECT

public:
    ButtonWidget(CommandButton& button, Host& host, QWidget* parent)
        : QPushButton(parent), m_button(button) {
        setText(fromUtf8(button.Caption.get()));
        setFocusPolicy(Qt::StrongFocus);
        setAutoDefault(false);
        setAttribute(Qt::WA_NoMousePropagation);
        m_face = toQColor(button.BackColor, palette());
        connect(this, &QPushButton::clicked, this, [&host, &button] {
            if (button.onClick) host.dispatch(button.onClick);
        });
    }

    QWidget& widget() override { return *this; }

    void place(QRect box, const TwipsScale& scale) override {
        // The paddle moves with every pointer move in play: its font is
        // resolved again only when the scale changes.
        if (scale.scale() != m_scale) {
            m_scale = scale.scale();
            setFont(resolveFont(m_button.Font, m_scale));
        }
        // The widget takes the whole pixels round the face's own place, which
        // its twips put between pixels at most scales; the face is painted
        // there, not at the rounded box.
        const RectF bounds = m_button.bounds();
        const QPoint origin = box.topLeft() - scale.toPixelRect(bounds).topLeft();
        const QRect outer = scale.toEnclosingRect(bounds).translated(origin);
        m_faceArea = scale.toPixels(bounds).translated(origin - outer.topLeft());
        setGeometry(outer);
    }

    void captionChanged() override { setText(fromUtf8(m_button.Caption.get())); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool down = isDown();
        paintButtonFace(p, m_faceArea, m_face, down);
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(font());
        p.drawText(m_faceArea.translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, text());
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = m_faceArea.toRect().adjusted(2, 2, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }

private:
    const CommandButton& m_button;
    QColor m_face;
    QRectF m_faceArea;   // in the widget, where the twips put the face
    double m_scale = 0;  // none yet: the first place sets the font
};

// A frame: its own surface takes a click (press and release on it).
class FrameWidget : public QFrame, public ControlWidget {
    Q_OBJECT

public:
    FrameWidget(Frame& frame, Host& host, QWidget* parent)
        : QFrame(parent), m_frame(frame), m_host(host) {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setAttribute(Qt::WA_NoMousePropagation);
    }

    QWidget& widget() override { return *this; }
    void place(QRect box, const TwipsScale&) override { setGeometry(box); }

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

// An image takes its clicks for itself (the logo's have no handler), so it is
// a widget over the frame that holds it, not painted by the form.
class ImageWidget : public Swallowing<QWidget>, public ControlWidget {
    Q_OBJECT

public:
    ImageWidget(const Image& image, QWidget* parent)
        : Swallowing<QWidget>(parent),
          m_image(image),
          m_pixmap(takePicture(fromUtf8(image.Picture))) {}

    QWidget& widget() override { return *this; }
    void place(QRect box, const TwipsScale&) override { setGeometry(box); }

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

}  // namespace

ControlWidget* makeControlWidget(Control& c, Host& host, QWidget* parent) {
    if (!c.takesOwnMouse()) return nullptr;
    switch (c.kind()) {
        case Kind::Label:
            return new LabelWidget(static_cast<Label&>(c), parent);
        case Kind::CommandButton:
            return new ButtonWidget(static_cast<CommandButton&>(c), host, parent);
        case Kind::Frame:
            return new FrameWidget(static_cast<Frame&>(c), host, parent);
        case Kind::Image:
            return new ImageWidget(static_cast<Image&>(c), parent);
        default:
            return nullptr;
    }
}

}  // namespace host::qt

#include "controlwidgets.moc"
