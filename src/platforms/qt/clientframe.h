#pragma once

#include <QMargins>
#include <QPoint>
#include <QSizeF>

#include "view/titlecard.h"

namespace host::qt {

// The one layout of every platform (view/titlecard.h).
using Layout = view::Layout;

// How a form's window lies round its client: the raised edge a title card
// draws round its client (it has no window manager's frame), fixed when the
// window is made, the client's offset in a window larger than it, which the
// fit sets, and the client whose fit sets the form's scale. The FormWidget
// holds the one value; its surface, its fit and its pointer positions all
// read it.
class ClientFrame {
public:
    ClientFrame(const Form& form, const Layout& layout);

    // The edge's width in logical pixels, 0 for none.
    int edgePx() const { return m_edgePx; }
    QMargins margins() const { return {m_edgePx, m_edgePx, m_edgePx, m_edgePx}; }
    // The client's top-left in the window.
    QPoint origin() const { return QPoint(m_edgePx, m_edgePx) + m_offset; }
    // Where the client lies inside the edge: off the top left only where a
    // window larger than it is drawn with the client in its middle.
    void setOffset(QPoint offset) { m_offset = offset; }
    QPoint offset() const { return m_offset; }
    // The client whose fit on the screen sets the scale, at the desktop's own
    // scale in logical pixels; empty for the form's own.
    QSizeF fitSize() const { return m_fitSize; }

private:
    int m_edgePx = 0;
    QPoint m_offset;
    QSizeF m_fitSize;
};

}  // namespace host::qt
