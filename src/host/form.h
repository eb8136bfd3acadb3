#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "appearance.h"
#include "controls.h"
#include "int16.h"
#include "platform.h"

namespace host {

class Host;

// What a form's on-screen view hears from it (the Qt half implements this).
class FormView {
public:
    virtual ~FormView() = default;
    // Before and after a property write that changed a value.
    virtual void controlChanging(Control& control, Prop prop) = 0;
    virtual void controlChanged(Control& control, Prop prop) = 0;
    virtual void showForm() = 0;
    virtual void hideForm() = 0;
};

enum class BorderStyle { Sizable, FixedDialog };
enum class StartPosition { Manual, CenterScreen };

// A window of the game. Game forms derive from it, declare their controls as
// members, add() them in creation order in their constructor, and override the
// form events they handle.
class Form {
public:
    explicit Form(Host& host) : m_host(host) {}
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form() = default;

    // Design-time properties, read by the view when the form is first shown.
    std::string Caption;
    float ClientWidth = 0, ClientHeight = 0;  // twips
    // The client whose fit on the screen sets the scale this form is drawn at,
    // when not its own (twips; 0 for its own): a title card drawn at the scale
    // of the window it leads to.
    float FitClientWidth = 0, FitClientHeight = 0;
    StartPosition StartUpPosition = StartPosition::Manual;
    float ClientLeft = 0, ClientTop = 0;  // twips on the screen, for Manual
    host::BorderStyle BorderStyle = host::BorderStyle::Sizable;
    bool TitleBar = true;
    bool ShowInTaskbar = true;
    std::string Picture;  // resource path, drawn from the top-left at its own size
    Color BackColor = Color::buttonFace();

    // Through the host (Host::show): the first Show creates the form's window
    // and runs Form_Load once; Hide keeps the form and its timers alive.
    void Show();
    void Hide();
    bool visible() const { return m_visible; }
    bool loaded() const { return m_loaded; }

    Host& host() const { return m_host; }
    const std::vector<Control*>& controls() const { return m_controls; }
    FormView* view() const { return m_view; }
    void setView(FormView* view) { m_view = view; }

    // Form events, called by the host through its dispatch boundary.
    virtual void Form_Load() {}
    virtual void Form_MouseMove(Int16 Button, Int16 Shift, float X, float Y);
    virtual void Form_MouseUp(Int16 Button, Int16 Shift, float X, float Y);
    virtual void Form_Unload(Int16& Cancel);

protected:
    void add(Control& control, std::string name, Control* container = nullptr);
    template <class C, std::size_t N>
    void add(ControlArray<C, N>& array, const std::string& name, Control* container = nullptr) {
        int k = 0;
        for (C& c : array) add(c, name + "(" + std::to_string(k++) + ")", container);
    }
    void addEntry(Menu& menu, MenuEntry& entry);

    // The host's services, as the handlers use them.
    void MsgBox(std::string_view text, MsgIcon icon, std::string_view title);
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText);
    void Beep();
    [[noreturn]] void End();
    void PopupMenu(Menu& menu);

private:
    Host& m_host;
    friend class Host;
    std::vector<Control*> m_controls;
    FormView* m_view = nullptr;
    bool m_loaded = false;
    bool m_visible = false;
};

}  // namespace host
