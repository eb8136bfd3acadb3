#pragma once

#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <cstddef>
#include <vector>

#include "circlecache.h"
#include "clientframe.h"
#include "host/controls.h"
#include "host/form.h"

class QWidget;

namespace host::qt {

class TwipsScale;

// What a form's window paints of the form itself: the background picture, the
// form's colour past it, the shapes and lines (the controls with no widget of
// their own) in creation order, and the raised edge a title card draws round
// its client. Owned by the FormWidget, which paints through it in its paint
// event and asks it which area a control's change repaints.
class FormSurface {
public:
    // Built with the window: the picture is taken then. `client` tells where
    // the client lies and the raised edge round it.
    FormSurface(const QWidget& window, const Form& form, const ClientFrame& client);

    // The pixels of the window that `control` may touch when the form is
    // drawn at `twips`, with a margin for antialiasing, in whole device pixels.
    QRect area(const Control& control, const TwipsScale& twips) const;
    // Paints the `dirty` part of the window, the form drawn at `twips`.
    void paint(QPainter& p, QRect dirty, const TwipsScale& twips);
    // The form is drawn at another scale: the picture is scaled afresh.
    void rescaled() { m_scaled = QPixmap(); }

private:
    // A control's area as at the last paint, worked out again only when its
    // bounds, the scale, the pixel ratio or the client's origin differ.
    struct CachedArea {
        const Control* control = nullptr;
        RectF bounds;
        double scale = 0;
        qreal ratio = 0;
        QPoint origin;
        QRect area;
    };

    QPointF toPixels(const TwipsScale& twips, float x, float y) const;
    QRect areaAt(const RectF& bounds, double scale, qreal ratio) const;
    const QRect& paintedArea(std::size_t index, const Control& control, const TwipsScale& twips,
                             qreal ratio);
    const QPixmap& scaledPicture(const TwipsScale& twips);

    const QWidget& m_window;
    const Form& m_form;
    const ClientFrame& m_client;
    QPixmap m_picture;
    QPixmap m_scaled;                 // m_picture at the form's scale and the screen's pixel ratio
    std::vector<CachedArea> m_areas;  // one a control, in the form's order
    CircleCache m_circles;
};

}  // namespace host::qt
