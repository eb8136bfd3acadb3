#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "appearance.h"
#include "controls.h"
#include "dialogs.h"
#include "int16.h"
#include "runtimeerror.h"
#include "view.h"

namespace host {

class Form;

// What a form asks of the host it lives in (Host implements it). Called by
// Form's own members only, from inside a handler or a form's constructor.
class FormHost {
public:
    // Form::Show and Form::Hide.
    virtual void show(Form& form) = 0;
    virtual void hide(Form& form) = 0;
    // Form::add, for each timer, in creation order, as the form is made.
    virtual void adopt(Timer& timer) = 0;
    // The services, as the handlers use them.
    virtual void msgBox(std::string_view text, MsgIcon icon, std::string_view title) = 0;
    virtual std::string inputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultText) = 0;
    virtual void beep() = 0;
    virtual void popupMenu(Menu& menu) = 0;

protected:
    ~FormHost() = default;
};

enum class BorderStyle { Sizable, FixedDialog };
enum class StartPosition { Manual, CenterScreen };

// A window of the game. Game forms derive from it, declare their controls as
// members, add() them in creation order in their constructor, and override the
// form events they handle.
class Form {
public:
    explicit Form(FormHost& host) : m_host(host) {}
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form() = default;

    // Design-time properties, read by the view when the form is first shown.
    std::string Caption;
    float ClientWidth = 0, ClientHeight = 0;  // twips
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

    const std::vector<Control*>& controls() const { return m_controls; }
    // Called by the platform's view as it is made (with itself) and destroyed
    // (with null): from then on it hears of every control's property writes.
    void setView(FormView* view);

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

    // The host's services, as the handlers use them. Out of line, so that
    // the handlers that call them stay small enough to inline their helpers.
    void MsgBox(std::string_view text, MsgIcon icon, std::string_view title);
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText);
    void Beep();
    // Unwinds to the host's dispatch boundary, which ends the program.
    [[noreturn]] void End();
    void PopupMenu(Menu& menu);

private:
    friend class Host;
    FormHost& m_host;
    std::vector<Control*> m_controls;
    FormView* m_view = nullptr;
    bool m_loaded = false;
    bool m_visible = false;
};

}  // namespace host
