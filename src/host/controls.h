#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "appearance.h"
#include "geometry.h"
#include "property.h"
#include "runtimeerror.h"

namespace host {

class Control;
class Timer;

enum class Kind : std::uint8_t { Shape, Line, Image, Label, CommandButton, Frame, Timer, Menu };

// Where a kind of control shows: nowhere (timers, menus); painted by its form,
// windowless, taking no mouse input (shapes, lines); or as a window of its own
// that takes the pointer's events over it for itself, so that the form under
// it never hears of those (labels, buttons, frames, images).
enum class Shows : std::uint8_t { Nowhere, OnForm, OwnWindow };

// How a kind takes a click of its own: not at all; a left press and release
// inside it (a frame); or as a push button, which also shows pressed while
// the button is held over it and takes Space while it has the focus.
enum class Clicks : std::uint8_t { No, OnRelease, AsButton };

// What each kind is, one row a kind (controls.cpp): the host and every
// platform's view decide by it, so that a new kind is one more row.
struct KindInfo {
    Kind kind;
    // Its name where a platform speaks of kinds in text (the page's forms).
    const char* name;
    Shows shows;
    // Its Visible property, for the kinds that show.
    bool (*visible)(const Control&);
    Clicks clicks;
    // Its click handler, for the kinds that take a click.
    const std::function<void()>* (*onClick)(const Control&);
};
const KindInfo& kindInfo(Kind kind);

// Who hears of a control's property writes: the view of its form, which the
// form sets on each of its controls. Called on every write that changed a value.
class ControlObserver {
public:
    // Before the value changes, so that the old area can be repainted.
    virtual void controlChanging(Control& control, Prop prop) = 0;
    // After it changed.
    virtual void controlChanged(Control& control, Prop prop) = 0;

protected:
    ~ControlObserver() = default;
};

// Who hears of a timer switched on or off: the scheduler, which sets itself
// on each timer it runs. Called on every write of Enabled that changed it.
class TimerObserver {
public:
    virtual void enabledChanged(Timer& timer) = 0;

protected:
    ~TimerObserver() = default;
};

// Base of every control. Controls are created with their form and live as long
// as it; they never move in memory, since their properties point back at them.
class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    Kind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    // The frame that holds this control, or null for the form itself.
    Control* container() const { return m_container; }
    Shows shows() const { return kindInfo(m_kind).shows; }
    // A window of its own, which takes the pointer's events over it.
    bool takesOwnMouse() const { return shows() == Shows::OwnWindow; }
    // Painted by its form (a windowless shape or line).
    bool paintedByForm() const { return shows() == Shows::OnForm; }
    Clicks clicks() const { return kindInfo(m_kind).clicks; }
    // Its click handler, or null where its kind takes none or none is set.
    const std::function<void()>* clickHandler() const {
        const KindInfo& info = kindInfo(m_kind);
        const std::function<void()>* handler = info.onClick ? info.onClick(*this) : nullptr;
        return handler && *handler ? handler : nullptr;
    }
    // Its Visible property; false for the kinds that never show.
    bool shown() const {
        const KindInfo& info = kindInfo(m_kind);
        return info.visible && info.visible(*this);
    }
    // The area the control covers in its container, in twips.
    virtual RectF bounds() const { return {}; }

protected:
    explicit Control(Kind kind) : m_kind(kind) {}

private:
    friend class Form;
    friend void notifyChanging(Control&, Prop);
    friend void notifyChanged(Control&, Prop);
    virtual void propertyChanged(Prop) {}

    Kind m_kind;
    std::string m_name;
    ControlObserver* m_observer = nullptr;
    Control* m_container = nullptr;
};

// A control with a position, a fixed size and a visibility.
class Visual : public Control {
public:
    Property<float> Left{this, Prop::Left};
    Property<float> Top{this, Prop::Top};
    float Width = 0;
    float Height = 0;
    Property<bool> Visible{this, Prop::Visible, true};

    RectF bounds() const override { return {Left, Top, Width, Height}; }
    // Places the control in one call, as a form's constructor lays it out.
    void Move(float left, float top, float width, float height) {
        Left = left;
        Top = top;
        Width = width;
        Height = height;
    }

protected:
    using Control::Control;
};

enum class ShapeKind : std::uint8_t { Rectangle, Circle };

class Shape : public Visual {
public:
    Shape() : Visual(Kind::Shape) {}
    ShapeKind Style = ShapeKind::Rectangle;
    Color FillColor = Color::fromRgb(0x000000);
    Color BorderColor = Color::fromRgb(0x000000);
    bool Filled = true;
};

class Line : public Control {
public:
    Line() : Control(Kind::Line) {}
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Color BorderColor = Color::windowText();
    Property<bool> Visible{this, Prop::Visible, true};

    RectF bounds() const override;
};

class Image : public Visual {
public:
    Image() : Visual(Kind::Image) {}
    std::string Picture;  // resource path
    bool Stretch = false;
};

class Label : public Visual {
public:
    Label() : Visual(Kind::Label) {}
    Property<std::string> Caption{this, Prop::Caption};
    host::Font Font;
    Color ForeColor = Color::windowText();
    Color BackColor = Color::buttonFace();
    bool Transparent = false;
    bool Border = false;
    bool AutoSize = false;
    host::Alignment Alignment = host::Alignment::Left;
};

class CommandButton : public Visual {
public:
    CommandButton() : Visual(Kind::CommandButton) {}
    Property<std::string> Caption{this, Prop::Caption};
    host::Font Font;
    Color BackColor = Color::buttonFace();
    std::function<void()> onClick;
};

// A frame with no caption: its own surface takes a click.
class Frame : public Visual {
public:
    Frame() : Visual(Kind::Frame) {}
    std::function<void()> onClick;
};

// A timer: while Enabled, the scheduler calls onTimer about once per Interval.
class Timer : public Control {
public:
    Timer() : Control(Kind::Timer) {}
    Property<bool> Enabled{this, Prop::Enabled, false};
    int Interval = 0;  // ms
    std::function<void()> onTimer;

private:
    friend class Scheduler;
    void propertyChanged(Prop prop) override;
    TimerObserver* m_watcher = nullptr;
};

class MenuEntry {
public:
    std::string Caption;  // '&' marks the access key
    std::function<void()> onClick;
};

// A menu with its top-level entry hidden: windows have no menu bar here, and
// a menu opens only as a popup.
class Menu : public Control {
public:
    Menu() : Control(Kind::Menu) {}
    std::string Caption;
    std::vector<MenuEntry*> entries;
};

// A numbered set of like controls. Indexing outside it raises "Subscript out
// of range", as any failing control operation does.
template <class C, std::size_t N>
class ControlArray {
public:
    C& operator()(int k) {
        if (k < 0 || k >= static_cast<int>(N)) throw RuntimeError(ErrorCode::SubscriptOutOfRange);
        return m_items[static_cast<std::size_t>(k)];
    }
    const C& operator()(int k) const { return const_cast<ControlArray&>(*this)(k); }
    static constexpr int size() { return static_cast<int>(N); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::array<C, N> m_items;
};

}  // namespace host
