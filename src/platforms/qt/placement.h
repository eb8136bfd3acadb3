#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include "view/fit.h"

namespace host::qt {

// Qt's geometry and the fit's (view/fit.h), both ways: WindowFit and the
// dialogs measure with Qt and place with the fit's arithmetic.
inline view::LayoutSize toView(QSizeF s) {
    return {s.width(), s.height()};
}
inline view::PxSize toView(QSize s) {
    return {s.width(), s.height()};
}
inline view::PxPoint toView(QPoint p) {
    return {p.x(), p.y()};
}
inline view::PxMargins toView(QMargins m) {
    return {m.left(), m.top(), m.right(), m.bottom()};
}
inline view::PxRect toView(QRect r) {
    return {r.x(), r.y(), r.width(), r.height()};
}
inline QSize toQt(view::PxSize s) {
    return {s.width, s.height};
}
inline QPoint toQt(view::PxPoint p) {
    return {p.x, p.y};
}
inline QRect toQt(view::PxRect r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace host::qt
