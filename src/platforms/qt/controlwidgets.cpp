#include "controlwidgets.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

#include <cmath>
#include <optional>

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
        m_given = box;
        m_ratio = devicePixelRatioF();
        // The face stands where its twips put it, between pixels at most
        // scales. The pointer finds the paddle in the whole pixels round it.
        const RectF bounds = m_button.bounds();
        const QPoint origin = box.topLeft() - scale.toPixelRect(bounds).topLeft();
        const QRectF face = scale.toPixels(bounds).translated(origin);
        m_box = scale.toEnclosingRect(bounds).translated(origin);
        // Where the device pixels the face is painted on make a widget's
        // rect, the widget is that rect and paints all of it: Qt then moves
        // it by copying its pixels. Otherwise it takes the whole pixels round
        // the face and the board shows in its edge.
        const std::optional<QRect> exact = devicePixelsOf(face);
        const bool opaque = exact && m_face.alpha() == 255;
        const QRect geometry = opaque ? *exact : m_box;
        // The caption and the focus rect follow the face's offset inside the
        // widget: a copy of the old pixels is stale once it changes. Kept on
        // a fine grid so that float noise in the twips does not change it.
        const QRectF faceArea = onGrid(face.translated(-geometry.topLeft()));
        const bool stale = faceArea != m_faceArea || opaque != m_opaque;
        m_faceArea = faceArea;
        if (opaque != testAttribute(Qt::WA_OpaquePaintEvent))
            setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        m_opaque = opaque;
        setGeometry(geometry);
        if (stale) update();
    }

    QRect box() override { return m_box; }
    void captionChanged() override { setText(fromUtf8(m_button.Caption.get())); }
    void setPressed(bool pressed) override { setDown(pressed); }

protected:
    bool event(QEvent* e) override {
        // Another screen may have another pixel ratio, and the face other
        // device pixels.
        if (e->type() == QEvent::ScreenChangeInternal) placeAgain();
        const bool done = QPushButton::event(e);
        // The style's polish on the first show takes the attribute off.
        if (e->type() == QEvent::Polish) setAttribute(Qt::WA_OpaquePaintEvent, m_opaque);
        return done;
    }

    void paintEvent(QPaintEvent*) override {
        if (devicePixelRatioF() != m_ratio) {
            // Placed for another ratio: placed again, then painted again.
            QMetaObject::invokeMethod(this, &ButtonWidget::placeAgain, Qt::QueuedConnection);
        }
        QPainter p(this);
        const bool down = isDown();
        // An opaque widget is the face's device pixels, every one painted.
        paintButtonFace(p, m_opaque ? QRectF(rect()) : m_faceArea, m_face, down);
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
    void placeAgain() {
        if (m_scale > 0 && devicePixelRatioF() != m_ratio) place(m_given, TwipsScale(m_scale));
    }

    // The device pixels `face` (logical pixels in the parent) is painted on,
    // as a rect of the parent's, if they make one: at a whole pixel ratio,
    // and with every edge on a whole logical pixel.
    std::optional<QRect> devicePixelsOf(const QRectF& face) const {
        const qreal ratio = devicePixelRatioF();
        const int n = static_cast<int>(std::lround(ratio));
        if (n < 1 || ratio != n) return std::nullopt;
        // Rounded in the window's pixels, as the painter rounds them.
        const QPoint offset = parentWidget()->mapTo(window(), QPoint());
        const QRectF inWindow = face.translated(offset);
        const long edges[] = {std::lround(inWindow.left() * n), std::lround(inWindow.top() * n),
                              std::lround(inWindow.right() * n),
                              std::lround(inWindow.bottom() * n)};
        for (const long e : edges)
            if (e % n != 0) return std::nullopt;
        const QRect r(
            QPoint(static_cast<int>(edges[0] / n), static_cast<int>(edges[1] / n)),
            QPoint(static_cast<int>(edges[2] / n) - 1, static_cast<int>(edges[3] / n) - 1));
        if (r.isEmpty()) return std::nullopt;
        return r.translated(-offset);
    }

    static QRectF onGrid(const QRectF& r) {
        constexpr qreal kGrid = 4096;  // steps a logical pixel
        const auto snap = [](qreal v) { return std::round(v * kGrid) / kGrid; };
        return {QPointF(snap(r.left()), snap(r.top())), QPointF(snap(r.right()), snap(r.bottom()))};
    }

    const CommandButton& m_button;
    QColor m_face;
    QRect m_given;      // the box the form placed it in
    QRect m_box;        // the whole pixels round the face, in the parent
    QRectF m_faceArea;  // in the widget, where the twips put the face
    bool m_opaque = false;
    qreal m_ratio = 0;   // the pixel ratio it was placed for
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
