#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "beep.h"
#include "clientframe.h"
#include "host/platform.h"
#include "modality.h"
#include "paintbatch.h"

class QWidget;

namespace host {
class Host;
}

namespace host::qt {

class FormWidget;

// Who the program is, as the desktop knows it; given once, by main.
struct Identity {
    std::string name;       // "Tamborel": the application's name, the host's error box title
    std::string id;         // "tamborel": the icon's and the sound's application id
    std::string desktopId;  // the desktop entry's name, so shells match window and icon
};

// The game's services on Qt 6 Widgets, called by the host: a FormWidget for
// each form on its first show, the real dialogs and menu over the form in
// front (modal to the host, not to the toolkit: see Modality), the beeper, and
// the end of the event loop. QtProgram owns it.
class QtPlatform : public Platform {
public:
    // The forms' windows repaint through `paints`, which is painted out
    // before a dialog or the menu opens.
    QtPlatform(const Identity& identity, const Layout& layout, PaintBatch& paints);
    ~QtPlatform() override;

    // The host whose forms this platform shows, and whose dispatch boundary
    // their events go through: set by QtProgram once both are made, before
    // any form is shown.
    void serve(Host& host) { m_host = &host; }

    // The view of a form, once shown.
    FormWidget* widgetFor(const Form& form) const;
    // Drops every view: called before the forms they show are destroyed.
    void dropViews();
    // Runs `work` once, on the first view made, before it is painted. Called
    // by QtProgram while it is made, for what waits for the first frame.
    void onFirstView(std::function<void(QWidget&)> work);

    void attach(Form& form) override;
    void msgBox(std::string_view text, MsgIcon icon, std::string_view title) override;
    InputResult inputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void beep() override;
    MenuEntry* popup(Menu& menu) override;
    void closeModal() override;
    void runtimeError(std::string_view message) override;
    void end(int status) override;

private:
    // The parent of a dialog or the menu about to open, once what the
    // period so far wrote is painted behind it.
    QWidget* openModal();

    std::string m_errorTitle;
    PaintBatch& m_paints;
    Layout m_layout;
    Host* m_host = nullptr;
    std::function<void(QWidget&)> m_firstView;
    Beeper m_beeper;
    Modality m_modality;
    std::vector<std::unique_ptr<FormWidget>> m_widgets;
};

}  // namespace host::qt
