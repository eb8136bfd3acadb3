#include "controls.h"

#include <algorithm>

namespace host {

bool Control::takesOwnMouse() const {
    return m_kind == Kind::Label || m_kind == Kind::CommandButton || m_kind == Kind::Frame ||
           m_kind == Kind::Image;
}

RectF Line::bounds() const {
    const float l = std::min(X1, X2), t = std::min(Y1, Y2);
    return {l, t, std::max(X1, X2) - l, std::max(Y1, Y2) - t};
}

void Timer::propertyChanged(Prop prop) {
    if (prop == Prop::Enabled && m_watcher) m_watcher->enabledChanged(*this);
}

void notifyChanging(Control& owner, Prop prop) {
    if (owner.m_observer) owner.m_observer->controlChanging(owner, prop);
}

void notifyChanged(Control& owner, Prop prop) {
    owner.propertyChanged(prop);
    if (owner.m_observer) owner.m_observer->controlChanged(owner, prop);
}

}  // namespace host
