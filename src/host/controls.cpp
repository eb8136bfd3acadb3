/*
 * Keeps the table that says how each kind of control shows and takes clicks, and passes on
 * property writes. Control's queries look up a row through kindInfo, and the row's functions cast
 * the control back to its own class. Writes reach the form's observer through notifyChanging and
 * notifyChanged.
 */
#include "controls.h"

#include <algorithm>
#include <iterator>

namespace host {

namespace {

// The cast is unchecked, so only rows whose class derives from Visual may use this; Line does not.
bool visualVisible(const Control& c) {
    return static_cast<const Visual&>(c).Visible;
}
bool lineVisible(const Control& c) {
    return static_cast<const Line&>(c).Visible;
}
const std::function<void()>* buttonClick(const Control& c) {
    return &static_cast<const CommandButton&>(c).onClick;
}
const std::function<void()>* frameClick(const Control& c) {
    return &static_cast<const Frame&>(c).onClick;
}

// In the order of Kind, so that a kind is its row's index.
constexpr KindInfo kKinds[] = {
    {Kind::Shape, "shape", Shows::OnForm, visualVisible, Clicks::No, nullptr},
    {Kind::Line, "line", Shows::OnForm, lineVisible, Clicks::No, nullptr},
    {Kind::Image, "image", Shows::OwnWindow, visualVisible, Clicks::No, nullptr},
    {Kind::Label, "label", Shows::OwnWindow, visualVisible, Clicks::No, nullptr},
    {Kind::CommandButton, "button", Shows::OwnWindow, visualVisible, Clicks::AsButton, buttonClick},
    {Kind::Frame, "frame", Shows::OwnWindow, visualVisible, Clicks::OnRelease, frameClick},
    {Kind::Timer, "timer", Shows::Nowhere, nullptr, Clicks::No, nullptr},
    {Kind::Menu, "menu", Shows::Nowhere, nullptr, Clicks::No, nullptr},
};

constexpr bool inKindOrder() {
    for (std::size_t k = 0; k < std::size(kKinds); ++k)
        if (static_cast<std::size_t>(kKinds[k].kind) != k) return false;
    return true;
}
// The count is taken from Menu, so Menu must stay the last kind.
static_assert(inKindOrder() && std::size(kKinds) == static_cast<std::size_t>(Kind::Menu) + 1,
              "one row for each kind, in the order of Kind");

}  // namespace

const KindInfo& kindInfo(Kind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

RectF Line::bounds() const {
    // The ends may come in either order: (6120, 9960) to (6120, 11160) gives width 0, height 1200.
    const float l = std::min(X1, X2), t = std::min(Y1, Y2);
    return {l, t, std::max(X1, X2) - l, std::max(Y1, Y2) - t};
}

void Timer::propertyChanged(Prop prop) {
    // Without a watcher the write still holds, unannounced.
    if (prop == Prop::Enabled && m_watcher) m_watcher->enabledChanged(*this);
}

void notifyChanging(Control& owner, Prop prop) {
    if (owner.m_observer) owner.m_observer->controlChanging(owner, prop);
}

void notifyChanged(Control& owner, Prop prop) {
    // The control reacts first, so a timer's watcher hears before the observer.
    owner.propertyChanged(prop);
    if (owner.m_observer) owner.m_observer->controlChanged(owner, prop);
}

}  // namespace host
