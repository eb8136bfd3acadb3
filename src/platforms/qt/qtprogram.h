#pragma once

#include <QApplication>

#include "host/host.h"
#include "qtplatform.h"
#include "realclock.h"

namespace host::qt {

// The program on Qt 6 Widgets, made once by main: the application, the real
// clock, the platform and the host on them, and what waits until the first
// window's first frame is on screen (the icon, the pictures decoded ahead).
// The host starts the first form; exec runs the event loop until the program
// ends.
class QtProgram {
public:
    QtProgram(int& argc, char** argv, const Identity& identity, const Layout& layout = {});
    ~QtProgram();
    QtProgram(const QtProgram&) = delete;
    QtProgram& operator=(const QtProgram&) = delete;

    Host& host() { return m_host; }
    // The view of a form, once shown (for tests).
    FormWidget* widgetFor(const Form& form) const { return m_platform.widgetFor(form); }
    // Runs the event loop until the program ends; returns its exit status.
    int exec();

private:
    QApplication m_app;
    RealClock m_clock;
    QtPlatform m_platform;
    Host m_host;
};

}  // namespace host::qt

namespace host {
using qt::QtProgram;
}
