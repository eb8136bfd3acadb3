#pragma once

#include <QMargins>
#include <QPixmap>
#include <QWidget>

#include <string_view>
#include <utility>
#include <vector>

#include "host/form.h"

namespace host {
class Host;
}

namespace host::qt {

// Texts of the game break their lines on character 13; Qt's on line feeds.
QString displayText(std::string_view text);

// Twips and the logical pixels of a form drawn at `scale` (1: the desktop's
// own, 15 twips to the pixel); Qt's device pixel ratio does the rest. Every
// size, position, font and pointer position of a form goes through one, so
// the rules see the same twips at every scale.
class TwipsScale {
public:
    explicit TwipsScale(double scale = 1) : m_scale(scale) {}
    double scale() const { return m_scale; }
    double toPixels(float twips) const { return twips / kTwipsPerPixel * m_scale; }
    QRectF toPixels(const RectF& twips) const;
    // Rounded to whole pixels, as child widgets are placed.
    QRect toPixelRect(const RectF& twips) const;
    float toTwips(double pixels) const {
        return static_cast<float>(pixels * kTwipsPerPixel / m_scale);
    }

private:
    double m_scale;
};

// One form on screen: a QWidget that paints the background picture and the
// windowless controls, with child widgets for the windowed ones, so that
// pointer events over those never reach the form's own handlers.
class FormWidget : public QWidget, public FormView {
public:
    FormWidget(Form& form, Host& host);
    ~FormWidget() override;

    void controlChanging(Control& control, Prop prop) override;
    void controlChanged(Control& control, Prop prop) override;
    void showForm() override;
    void hideForm() override;

    Form& form() const { return m_form; }
    // The child widget of a windowed control, or null.
    QWidget* widgetFor(const Control& control) const;
    // The scale the form is drawn at, and where its client area lies in the
    // window (inside the edge that a title card draws round itself).
    double scale() const { return m_twips.scale(); }
    QRect clientRect() const { return QRect(m_origin, size().shrunkBy(edgeMargins())); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMargins edgeMargins() const { return {m_edge, m_edge, m_edge, m_edge}; }
    // Chooses the scale and the place on the screen for a window frame of
    // `frame`, and lays the form out at that scale; for a window already
    // `settled` on the screen, only if it no longer fits there.
    void place(QMargins frame, bool settled);
    // Once the window is mapped, a window manager's frame may turn out not to
    // fit where the window was put without it.
    void checkFrame();
    void createChildren();
    void placeChild(const Control& control, QWidget* widget);
    void repaintArea(const Control& control);
    QRect paintArea(const Control& control) const;
    QPointF toPixels(float x, float y) const;
    const QPixmap& scaledPicture();
    void paintEdge(QPainter& p) const;

    Form& m_form;
    Host& m_host;
    TwipsScale m_twips;
    int m_edge = 0;    // the edge a frameless dialog draws round its client
    QPoint m_origin;   // the client's top-left in the window
    QMargins m_frame;  // the window manager's frame the placement allowed for
    QPixmap m_picture;
    QPixmap m_scaled;  // m_picture at the form's scale and the screen's pixel ratio
    std::vector<std::pair<const Control*, QWidget*>> m_children;
    bool m_shownOnce = false;
    bool m_paintedOnce = false;
};

}  // namespace host::qt
