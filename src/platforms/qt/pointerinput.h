#pragma once

#include <QEvent>
#include <QPointF>
#include <Qt>

#include "view/pointer.h"

namespace host::qt {

// A Qt mouse event as the view layer's router takes it: `type` a mouse
// press, move or release (anything else: a cancel), `button` the one that
// changed, `buttons` those held after it, `clientPx` the position in logical
// pixels from the client's top left of a form drawn at `scale`. The form's
// window and its control widgets call it for every mouse event they get.
view::PointerEvent toPointerEvent(QEvent::Type type, Qt::MouseButton button,
                                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                  QPointF clientPx, double scale);

// The game's code of `button`, 0 for a button it has none for; of several
// held, their codes added up.
int buttonCode(Qt::MouseButtons buttons);
int shiftMask(Qt::KeyboardModifiers modifiers);

}  // namespace host::qt
