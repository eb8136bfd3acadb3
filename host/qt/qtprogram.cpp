#include "qtprogram.h"

#include "text.h"

namespace host::qt {

QtProgram::QtProgram(int& argc, char** argv, const Identity& identity)
    : m_app(argc, argv), m_platform(identity), m_host(m_platform, m_clock) {
    // The splash stays hidden for the program's whole life; only End quits.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(fromUtf8(identity.name));
    QApplication::setDesktopFileName(fromUtf8(identity.desktopId));
}

QtProgram::~QtProgram() {
    m_host.scheduler().stop();
    // Views go before the forms they show.
    m_platform.dropViews();
}

int QtProgram::exec() {
    if (m_host.ended()) return m_host.exitStatus();
    const int status = QApplication::exec();
    return m_host.ended() ? m_host.exitStatus() : status;
}

}  // namespace host::qt
