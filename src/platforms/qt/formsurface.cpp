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

QRect FormSurface::area(const Control& c, const TwipsScale& twips) const {
    return toQRect(view::repaintPixels(view::clientBounds(c), twips.scale(),
                                       m_window.devicePixelRatioF(), m_client.origin().x(),
                                       m_client.origin().y()));
}

const QPixmap& FormSurface::scaledPicture(const TwipsScale& twips) {
    if (twips.scale() == 1) return m_picture;
    const qreal ratio = m_window.devicePixelRatioF();
    if (m_scaled.isNull() || m_scaled.devicePixelRatio() != ratio) {
        // Scaled once, smoothly, at the screen's own pixels.
        const QSize size = (QSizeF(m_picture.size()) * twips.scale() * ratio).toSize();
        m_scaled = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    return m_scaled;
}

void FormSurface::paint(QPainter& p, QRect dirty, const TwipsScale& twips) {
    const QPalette& palette = m_window.palette();
    const QPixmap& picture = m_picture.isNull() ? m_picture : scaledPicture(twips);
    const QRect pictureArea =
        picture.isNull() ? QRect()
                         : QRect(m_client.origin(), picture.deviceIndependentSize().toSize());
    // Past the picture, the form's own colour.
    const QRegion rest = QRegion(dirty) - QRegion(pictureArea);
    const QColor back = toQColor(m_form.BackColor, palette);
    for (const QRect& r : rest) p.fillRect(r, back);
    if (!picture.isNull()) p.drawPixmap(m_client.origin(), picture);

    for (const Control* c : m_form.controls()) {
        if (!c->paintedByForm() || !c->shown() || !dirty.intersects(area(*c, twips))) continue;
        if (c->kind() == Kind::Shape) {
            const QRectF r = twips.toPixels(c->bounds()).translated(m_client.origin());
            paintShape(p, r, static_cast<const Shape&>(*c), palette);
        } else if (c->kind() == Kind::Line) {
            const auto& line = static_cast<const Line&>(*c);
            paintLine(p, toPixels(twips, line.X1, line.Y1), toPixels(twips, line.X2, line.Y2), line,
                      palette);
        }
    }
    if (m_client.edgePx() > 0) paintRaisedEdge(p, m_window.rect(), m_client.edgePx(), palette);
}

}  // namespace host::qt
