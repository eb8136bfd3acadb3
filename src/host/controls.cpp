#include "controls.h"

#include <algorithm>

#include "form.h"

namespace host {

bool Control::takesOwnMouse() const {
    return m_kind == Kind::Label || m_kind == Kind::CommandButton || m_kind == Kind::Frame ||
           m_kind == Kind::Image;
}

RectF Line::bounds() const {
    const float l = std::min(X1, X2), t = std::min(Y1, Y2);
    return {l, t, std::max(X1, X2) - l, std::max(Y1, Y2) - t};
}

void notifyChanging(Control& owner, Prop prop) {
    if (owner.m_form && owner.m_form->view()) owner.m_form->view()->controlChanging(owner, prop);
}

void notifyChanged(Control& owner, Prop prop) {
    owner.propertyChanged(prop);
    if (owner.m_form && owner.m_form->view()) owner.m_form->view()->controlChanged(owner, prop);
}

}  // namespace host
