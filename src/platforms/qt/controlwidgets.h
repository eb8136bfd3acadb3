#pragma once

#include <QRect>
#include <QWidget>

namespace host {
class Control;
class Host;
}  // namespace host

namespace host::qt {

class TwipsScale;

// The widget of a control that takes its own mouse events (a label, the
// paddle, a frame, an image), as the form's window drives it. Made by the
// window when it is built, owned through Qt's parent, one per control. Its
// pointer events and Space go to the form's router (FormWidget), not to it.
class ControlWidget {
public:
    virtual ~ControlWidget() = default;
    virtual QWidget& widget() = 0;
    // Lays the control out in `box` (pixels in its parent) for a form drawn at
    // `scale`: when the window is built, rescaled, or the control moves.
    virtual void place(QRect box, const TwipsScale& scale) = 0;
    // The control's caption was written.
    virtual void captionChanged() {}
    // A push button shows pressed, or no longer (the form's router says).
    virtual void setPressed(bool) {}
};

// The widget of `control` (one that takesOwnMouse), a child of `parent`;
// a push button's activations other than the pointer and Space reach its
// handler through `host`.
ControlWidget* makeControlWidget(Control& control, Host& host, QWidget* parent);

}  // namespace host::qt
