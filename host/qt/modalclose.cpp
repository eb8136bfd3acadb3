/*
 * Takes a window manager's WM_DELETE_WINDOW message out of the X event stream while a modal dialog
 * is open, and passes the form it names to Host::close. The tests run from cheap to dear: event
 * kind, open dialog, atoms, form lookup. An event that fails one returns false and goes on to Qt.
 */
#include "modalclose.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace host::qt {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

}  // namespace

ModalCloseFilter::ModalCloseFilter(Host& host, std::function<Form*(quintptr)> formOf)
    : m_host(host), m_formOf(std::move(formOf)) {}

bool ModalCloseFilter::isDeleteWindow(const void* event) {
    const auto* message = static_cast<const xcb_client_message_event_t*>(event);
    if (message->format != 32) return false;
    // Each lookup is a round trip to the X server, so found atoms are kept. While WM_PROTOCOLS is
    // still unknown, the next such message asks again.
    if (m_protocols == XCB_ATOM_NONE) {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11) return false;
        m_protocols = atom(x11->connection(), "WM_PROTOCOLS");
        m_deleteWindow = atom(x11->connection(), "WM_DELETE_WINDOW");
    }
    return m_protocols != XCB_ATOM_NONE && message->type == m_protocols &&
           message->data.data32[0] == m_deleteWindow;
}

bool ModalCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off before the kind is
    // compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    if (!QApplication::activeModalWidget() || !isDeleteWindow(event)) return false;
    Form* form = m_formOf(static_cast<const xcb_client_message_event_t*>(message)->window);
    if (!form) return false;
    m_host.close(*form);
    return true;
}

}  // namespace host::qt
