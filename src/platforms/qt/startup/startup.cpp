#include "startup.h"

#include <QMessageLogContext>

#include "deadline.h"
#include "heldmessages.h"
#include "loghooks.h"
#include "screencheck.h"

namespace host::qt {

StartupGuard::StartupGuard() {
    HeldMessages::instance().begin();
    installLogHooks();
    m_deadline = std::make_unique<DisplayDeadline>();
}

StartupGuard::~StartupGuard() {
    m_deadline.reset();
    // Start-up went wrong in a way already explained: the held lines are noise.
    if (m_active) HeldMessages::instance().release();
}

bool StartupGuard::screenUsable() {
    // The QApplication is made: its display has answered.
    m_deadline->stop();
    if (!host::qt::screenUsable()) return false;
    checkFaces();
    return true;
}

void StartupGuard::started() {
    if (!m_active) return;
    m_active = false;
    m_deadline->stop();
    for (const HeldMessages::Line& h : HeldMessages::instance().release()) {
        const QMessageLogContext context(h.file.isEmpty() ? nullptr : h.file.constData(), h.line,
                                         h.function.isEmpty() ? nullptr : h.function.constData(),
                                         h.category.isEmpty() ? nullptr : h.category.constData());
        qt_message_output(h.type, context, h.text);
    }
}

}  // namespace host::qt
