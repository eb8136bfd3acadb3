#include "controlwidgets.h"

#include <QFrame>
#include <QLabel>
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
#include "view/labelbox.h"

namespace host::qt {

namespace {

// A label: its text box, alignment and the fit of its caption are the view
// layer's (view/labelbox.h); the widget draws them.
class LabelWidget : public QLabel, public ControlWidget {
    Q_OBJECT

public:
    LabelWidget(const Label& label, QWidget* parent) : QLabel(parent), m_label(label) {
        setTextFormat(Qt::PlainText);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, toQColor(label.ForeColor, pal));
        pal.setColor(QPalette::Window, toQColor(label.BackColor, pal));
        setPalette(pal);
        setAutoFillBackground(!label.Transparent);
        // The border is painted here (paintEvent) on whole device pixels, not as
        // QFrame's box, which loses a side at a fractional offset.
        const int border = label.Border ? view::kLabelBorderPx : 0;
        setContentsMargins(border, border, border, border);
        setText(displayText(label.Caption.get()));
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
    void layOut() {
        const QString caption = displayText(m_label.Caption.get());
        if (text() != caption) setText(caption);
        const view::LabelLayout layout =
            view::layOutLabel(m_label, toPixelRect(m_box), m_scale, m_measure);
        const QFont& font = m_measure.font(layout.font);
        if (font != this->font()) setFont(font);
        const Qt::Alignment h = m_label.Alignment == Alignment::Center  ? Qt::AlignHCenter
                                : m_label.Alignment == Alignment::Right ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        setAlignment(h | (layout.centredVertically ? Qt::AlignVCenter : Qt::AlignTop));
        setGeometry(toQRect(layout.box));
    }

    const Label& m_label;
    FontMeasure m_measure;
    QRect m_box;
    double m_scale = 1;
};

// The paddle: a push button with a coloured face. The form's router takes its
// pointer and Space and says when it shows pressed; what else activates a
// push button (an assistive tool's press) clicks it too.
class ButtonWidget : public QPushButton, public ControlWidget {
    Q_OBJECT

public:
    ButtonWidget(CommandButton& button, Host& host, QWidget* parent)
        : QPushButton(parent), m_button(button) {
        setText(fromUtf8(button.Caption.get()));
        setFocusPolicy(Qt::StrongFocus);
        setAutoDefault(false);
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
        // A face that moves a fraction of a pixel inside the same whole pixels
        // leaves the widget where it was: painted again all the same. On a
        // fine grid, so that float noise in the twips does not count.
        const QRectF faceArea = onGrid(scale.toPixels(bounds).translated(origin - outer.topLeft()));
        const bool moved = faceArea != m_faceArea;
        m_faceArea = faceArea;
        setGeometry(outer);
        if (moved) update();
    }

    void captionChanged() override { setText(fromUtf8(m_button.Caption.get())); }
    void setPressed(bool pressed) override { setDown(pressed); }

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
    static QRectF onGrid(const QRectF& r) {
        constexpr qreal kGrid = 4096;  // steps a logical pixel
        const auto snap = [](qreal v) { return std::round(v * kGrid) / kGrid; };
        return {QPointF(snap(r.left()), snap(r.top())), QPointF(snap(r.right()), snap(r.bottom()))};
    }

    const CommandButton& m_button;
    QColor m_face;
    QRectF m_faceArea;   // in the widget, where the twips put the face
    double m_scale = 0;  // none yet: the first place sets the font
};

// A frame: its own surface takes a click, as the form's router tells.
class FrameWidget : public QFrame, public ControlWidget {
    Q_OBJECT

public:
    explicit FrameWidget(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
    }

    QWidget& widget() override { return *this; }
    void place(QRect box, const TwipsScale&) override { setGeometry(box); }
};

// An image takes its clicks for itself (the logo's have no handler), so it is
// a widget over the frame that holds it, not painted by the form.
class ImageWidget : public QWidget, public ControlWidget {
    Q_OBJECT

public:
    ImageWidget(const Image& image, QWidget* parent)
        : QWidget(parent), m_image(image), m_pixmap(takePicture(fromUtf8(image.Picture))) {}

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
            return new FrameWidget(parent);
        case Kind::Image:
            return new ImageWidget(static_cast<Image&>(c), parent);
        default:
            return nullptr;
    }
}

}  // namespace host::qt

#include "controlwidgets.moc"
