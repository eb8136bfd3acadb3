#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

namespace host {
class Form;
class Host;
}  // namespace host

namespace host::qt {

// A window manager's close of a form (WM_DELETE_WINDOW: its close button, a
// logout) while a modal dialog is open: Qt drops it, since the dialog blocks
// the form, so it is taken here before Qt sees it and handed to the host,
// which carries it out once the dialog's handler returns. Other closes take
// Qt's own way to the form's closeEvent. Installed by QtPlatform on X.
class ModalCloseFilter : public QAbstractNativeEventFilter {
public:
    // formOf: the form whose top-level window has this X id, or null.
    ModalCloseFilter(Host& host, std::function<Form*(quintptr)> formOf);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool isDeleteWindow(const void* event);

    Host& m_host;
    std::function<Form*(quintptr)> m_formOf;
    quint32 m_protocols = 0, m_deleteWindow = 0;  // atoms, looked up on first use
};

}  // namespace host::qt
