#pragma once

#include <utility>

namespace host {

class Control;

enum class Prop : unsigned char { Left, Top, Visible, Caption, Enabled };

// Tell the owning control before and after a property changes (controls.cpp),
// so that the view can repaint the old area and the new one.
void notifyChanging(Control& owner, Prop prop);
void notifyChanged(Control& owner, Prop prop);

// A control property: reads back the last value written, and a write that
// changes the value tells the control, which tells its form's view.
template <class T>
class Property {
public:
    Property(Control* owner, Prop prop, T initial = T{})
        : m_value(std::move(initial)), m_owner(owner), m_prop(prop) {}
    Property(const Property&) = delete;
    // Assigning one property to another copies the value, not the owner.
    Property& operator=(const Property& other) {
        if (this != &other) *this = other.m_value;
        return *this;
    }

    operator const T&() const { return m_value; }
    const T& get() const { return m_value; }

    Property& operator=(const T& v) {
        if (m_value == v) return *this;
        notifyChanging(*m_owner, m_prop);
        m_value = v;
        notifyChanged(*m_owner, m_prop);
        return *this;
    }

private:
    T m_value;
    Control* m_owner;
    Prop m_prop;
};

}  // namespace host
