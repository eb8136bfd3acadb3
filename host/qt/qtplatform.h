#pragma once

#include <QApplication>

#include <memory>
#include <vector>

#include "beep.h"
#include "host/host.h"
#include "modalclose.h"
#include "realclock.h"

class QMenu;

namespace host::qt {

class FormWidget;

// The host on Qt 6 Widgets: owns the application, the real clock and the
// host, makes a FormWidget for each form on its first show, and opens the real
// dialogs and menus.
class QtPlatform : public Platform {
public:
    QtPlatform(int& argc, char** argv);
    ~QtPlatform() override;

    Host& host() { return m_host; }
    // Runs the event loop until the program ends; returns its exit status.
    int exec();
    // The view of a form, once shown (for tests).
    FormWidget* widgetFor(const Form& form) const;

    void attach(Form& form) override;
    void msgBox(std::string_view text, std::string_view title, MsgIcon icon) override;
    InputResult inputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void beep() override;
    MenuEntry* popup(Menu& menu) override;
    void closePopup() override;
    void end(int status) override;

private:
    QWidget* dialogParent() const;

    QApplication m_app;
    RealClock m_clock;
    QMenu* m_popup = nullptr;  // while popup() waits on it
    Beeper m_beeper;
    Host m_host;
    ModalCloseFilter m_modalClose;
    // Views go before the forms they show.
    std::vector<std::unique_ptr<FormWidget>> m_widgets;
};

}  // namespace host::qt

namespace host {
using qt::QtPlatform;
}
