/*
 * Paints the parts of a form that have no widget and tells which pixels each may touch. A paint
 * lays down the background first, then the shapes and lines that meet the dirty area, then the
 * raised edge. The scaled picture and the control areas are both kept between paints: an area is
 * checked against the current geometry, while the picture is checked against the pixel ratio alone
 * and relies on rescaled() for a change of scale.
 */
#include "formsurface.h"

#include <QWidget>

#include "host/controls.h"
#include "painting.h"
#include "pictures.h"
#include "text.h"
#include "twips.h"
#include "view/boxes.h"
#include "view/repaint.h"

namespace host::qt {

FormSurface::FormSurface(const QWidget& window, const Form& form, const ClientFrame& client)
    : m_window(window), m_form(form), m_client(client) {
    if (!form.Picture.empty()) m_picture = takePicture(fromUtf8(form.Picture));
}

QPointF FormSurface::toPixels(const TwipsScale& twips, float x, float y) const {
    return twips.toPixels(x, y) + m_client.origin();
}

QRect FormSurface::areaAt(const RectF& bounds, double scale, qreal ratio) const {
    return toQRect(
        view::repaintPixels(bounds, scale, ratio, m_client.origin().x(), m_client.origin().y()));
}

QRect FormSurface::area(const Control& c, const TwipsScale& twips) const {
    return areaAt(view::clientBounds(c), twips.scale(), m_window.devicePixelRatioF());
}

const QRect& FormSurface::paintedArea(std::size_t index, const Control& c, const TwipsScale& twips,
                                      qreal ratio) {
    // The returned reference points into m_areas, so it holds until a call with a new index makes
    // the vector grow.
    if (m_areas.size() <= index) m_areas.resize(index + 1);
    CachedArea& cached = m_areas[index];
    const RectF bounds = view::clientBounds(c);
    const QPoint origin = m_client.origin();
    // The control's address is compared too, since the index alone does not say that the same
    // control still stands there.
    if (cached.control != &c || cached.bounds.left != bounds.left ||
        cached.bounds.top != bounds.top || cached.bounds.width != bounds.width ||
        cached.bounds.height != bounds.height || cached.scale != twips.scale() ||
        cached.ratio != ratio || cached.origin != origin)
        cached = {&c, bounds, twips.scale(), ratio, origin, areaAt(bounds, twips.scale(), ratio)};
    return cached.area;
}

const QPixmap& FormSurface::scaledPicture(const TwipsScale& twips) {
    if (twips.scale() == 1) return m_picture;
    const qreal ratio = m_window.devicePixelRatioF();
    if (m_scaled.isNull() || m_scaled.devicePixelRatio() != ratio) {
        // Scaled once, smoothly, at the screen's own pixels.
        const QSize size = (QSizeF(m_picture.size()) * twips.scale() * ratio).toSize();
        // A picture 400 pixels wide at scale 1.5 on a screen of ratio 2 becomes 1200 device
        // pixels; the ratio set next makes it count as 600 logical ones.
        m_scaled = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    return m_scaled;
}

void FormSurface::paint(QPainter& p, QRect dirty, const TwipsScale& twips) {
    const QPalette& palette = m_window.palette();
    // A null picture skips scaledPicture, whose result would stay null and be tried again at each
    // paint at a scale other than 1.
    const QPixmap& picture = m_picture.isNull() ? m_picture : scaledPicture(twips);
    const QRect pictureArea =
        picture.isNull() ? QRect()
                         : QRect(m_client.origin(), picture.deviceIndependentSize().toSize());
    // Past the picture, the form's own colour.
    const QRegion rest = QRegion(dirty) - QRegion(pictureArea);
    const QColor back = toQColor(m_form.BackColor, palette);
    for (const QRect& r : rest) p.fillRect(r, back);
    if (!picture.isNull()) p.drawPixmap(m_client.origin(), picture);

    const qreal ratio = m_window.devicePixelRatioF();
    const std::vector<Control*>& controls = m_form.controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control* c = controls[i];
        if (!c->paintedByForm() || !c->shown() ||
            !dirty.intersects(paintedArea(i, *c, twips, ratio)))
            continue;
        if (c->kind() == Kind::Shape) {
            const QRectF r = twips.toPixels(c->bounds()).translated(m_client.origin());
            paintShape(p, r, static_cast<const Shape&>(*c), palette, m_circles);
        } else if (c->kind() == Kind::Line) {
            const auto& line = static_cast<const Line&>(*c);
            paintLine(p, toPixels(twips, line.X1, line.Y1), toPixels(twips, line.X2, line.Y2), line,
                      palette);
        }
    }
    // Last, so that the edge lies over shapes that reach the window's border.
    if (m_client.edgePx() > 0) paintRaisedEdge(p, m_window.rect(), m_client.edgePx(), palette);
}

}  // namespace host::qt
