#include "nativewindow.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>

#ifdef TAMBOREL_QPA_NATIVE
#include <qpa/qplatformnativeinterface.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host::qt {

namespace {

void clearX11Title(QWindow& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t utf8 = atom("UTF8_STRING"), netName = atom("_NET_WM_NAME");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netName, utf8, 8, 0, nullptr);
    xcb_flush(c);
}

void clearWaylandTitle(QWindow& window) {
#ifdef TAMBOREL_QPA_NATIVE
    // The plugin's native interface is Qt's private API: used only with the
    // very Qt it was built against.
    if (std::strcmp(qVersion(), QT_VERSION_STR) != 0) return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* toplevel = native ? native->nativeResourceForWindow("xdg_toplevel", &window) : nullptr;
    if (!toplevel) return;
    // The plugin's own libwayland-client, already loaded; the request's
    // opcode is fixed by the xdg-shell protocol.
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!wayland) return;
    using Marshal = void (*)(void* proxy, std::uint32_t opcode, ...);
    constexpr std::uint32_t kXdgToplevelSetTitle = 2;
    if (auto marshal = reinterpret_cast<Marshal>(dlsym(wayland, "wl_proxy_marshal")))
        marshal(toplevel, kXdgToplevelSetTitle, "");
    dlclose(wayland);
#else
    Q_UNUSED(window);
#endif
}

}  // namespace

void clearNativeTitle(QWindow& window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        clearX11Title(window);
    else if (platform == QLatin1String("wayland"))
        clearWaylandTitle(window);
}

}  // namespace host::qt
