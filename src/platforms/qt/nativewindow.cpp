/*
 * Reaches the native window behind a QWindow to empty its title on X11 and Wayland, and on Wayland
 * to hold a dialog modal around its first frame. The functions at the end choose the path by Qt's
 * platform name. X11 requests go out on Qt's own xcb connection; Wayland ones go through pointers
 * looked up in the libwayland-client already in the process. markDialog leaves its proxy in a
 * property of the dialog, where releaseDialog finds it, so a release without an earlier mark
 * returns early. The lookups are kept in unlocked statics: call from the GUI thread.
 */
#include "nativewindow.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QVariant>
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

// Both properties are replaced by a value of length zero, not deleted. WM_NAME is a predefined
// atom, while the other two names cost a round trip to the server each.
void clearX11Title(QWindow& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    // The 0 makes the server create a name it does not know yet; a failed request gives
    // XCB_ATOM_NONE.
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        // xcb hands the reply over to the caller; after a failure this frees null, which does
        // nothing.
        std::free(reply);
        return a;
    };
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t utf8 = atom("UTF8_STRING"), netName = atom("_NET_WM_NAME");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    // A property or type of XCB_ATOM_NONE would be a protocol error, so one failed lookup leaves
    // WM_NAME as the only title cleared.
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netName, utf8, 8, 0, nullptr);
    // xcb only buffers the requests above; without this they could wait for some later flush.
    xcb_flush(c);
}

#ifdef TAMBOREL_QPA_NATIVE

// libwayland-client's own types, as its headers lay them out (stable since
// 1.0); the game has no build dependency on those headers.
struct WlInterface;
// The signature has a letter per argument (n a new object, o an object, s a string, u an unsigned
// number, a an array), with ? before one that may be null. `types` is indexed by argument, so it
// needs as many entries as there are letters.
struct WlMessage {
    const char* name;
    const char* signature;
    const WlInterface** types;
};
// The library reads these structs through its own definition, so the order and types of the fields
// must not change.
struct WlInterface {
    const char* name;
    int version;
    int methodCount;
    const WlMessage* methods;
    int eventCount;
    const WlMessage* events;
};

// The plugin's own libwayland-client, already loaded, and the few calls made
// on its connection. Each proxy of ours lives on a queue of ours, which only
// the calls here dispatch.
class Wayland {
public:
    // The lookup runs once, on the first call; a failure is remembered and gives null from then
    // on.
    static Wayland* get() {
        static Wayland w;
        return w.m_ok ? &w : nullptr;
    }
    // A null window asks for a resource of the whole connection, such as wl_display.
    void* native(const char* resource, QWindow* window) const {
        return window ? m_native->nativeResourceForWindow(resource, window)
                      : m_native->nativeResourceForIntegration(resource);
    }

    using Marshal = void (*)(void*, std::uint32_t, ...);
    using Constructor = void* (*)(void*, std::uint32_t, const WlInterface*, ...);
    using Versioned = void* (*)(void*, std::uint32_t, const WlInterface*, std::uint32_t, ...);
    // Variadic: the compiler checks none of the trailing arguments, so they must match the
    // request's signature in order and type, with a null standing in the place of a new object.
    Marshal marshal = nullptr;
    Constructor construct = nullptr;
    Versioned constructVersioned = nullptr;
    void* (*createQueue)(void*) = nullptr;
    void* (*createWrapper)(void*) = nullptr;
    void (*destroyWrapper)(void*) = nullptr;
    void (*setQueue)(void*, void*) = nullptr;
    int (*addListener)(void*, void (**)(), void*) = nullptr;
    int (*roundtripQueue)(void*, void*) = nullptr;
    int (*dispatchQueuePending)(void*, void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    const WlInterface* registryInterface = nullptr;
    const WlInterface* surfaceInterface = nullptr;

private:
    // Each early return leaves m_ok false, which get() reports as null.
    Wayland() {
        // Qt's private API: used only with the very Qt it was built against.
        if (std::strcmp(qVersion(), QT_VERSION_STR) != 0) return;
        m_native = QGuiApplication::platformNativeInterface();
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so the proxies
        // passed to it are the ones it made for Qt.
        void* lib = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (!m_native || !lib) return;
        const auto load = [lib](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
            return f != nullptr;
        };
        // Stops at the first missing symbol; the pointers after it stay null, but get() then never
        // hands the object out.
        m_ok =
            load(marshal, "wl_proxy_marshal") && load(construct, "wl_proxy_marshal_constructor") &&
            load(constructVersioned, "wl_proxy_marshal_constructor_versioned") &&
            load(createQueue, "wl_display_create_queue") &&
            load(createWrapper, "wl_proxy_create_wrapper") &&
            load(destroyWrapper, "wl_proxy_wrapper_destroy") &&
            load(setQueue, "wl_proxy_set_queue") && load(addListener, "wl_proxy_add_listener") &&
            load(roundtripQueue, "wl_display_roundtrip_queue") &&
            load(dispatchQueuePending, "wl_display_dispatch_queue_pending") &&
            load(destroy, "wl_proxy_destroy") && load(registryInterface, "wl_registry_interface") &&
            load(surfaceInterface, "wl_surface_interface");
        // Kept loaded: the plugin holds it for the program's life anyway.
    }
    QPlatformNativeInterface* m_native = nullptr;
    bool m_ok = false;
};

// The request is only queued here and leaves with the connection's next flush.
void clearWaylandTitle(QWindow& window) {
    Wayland* wl = Wayland::get();
    void* toplevel = wl ? wl->native("xdg_toplevel", &window) : nullptr;
    constexpr std::uint32_t kXdgToplevelSetTitle = 2;  // fixed by xdg-shell
    if (toplevel) wl->marshal(toplevel, kXdgToplevelSetTitle, "");
}

// GNOME's gtk_shell1, version 1: the one request used is gtk_surface1's
// set_modal, which makes mutter treat a window with a parent as that parent's
// dialog and centre it over it (xdg_toplevel.set_parent alone does not).
const WlInterface* gtkShellTypes[2];
// Six nulls, enough for the longest signature that uses it, the six strings of
// set_dbus_properties.
const WlInterface* noTypes[6];
extern const WlInterface gtkSurfaceInterface;
// A request's opcode is its index here, so get_gtk_surface is 0. Its "no" reads gtkShellTypes[0]
// for the new gtk_surface1 and [1] for the wl_surface.
const WlMessage gtkShellRequests[] = {{"get_gtk_surface", "no", gtkShellTypes},
                                      {"set_startup_id", "?s", noTypes},
                                      {"system_bell", "?o", gtkShellTypes}};
const WlMessage gtkShellEvents[] = {{"capabilities", "u", noTypes}};
const WlInterface gtkShellInterface = {"gtk_shell1", 1, 3, gtkShellRequests, 1, gtkShellEvents};
// By index again: set_modal is 1 and unset_modal 2, as the constants further down expect.
const WlMessage gtkSurfaceRequests[] = {{"set_dbus_properties", "?s?s?s?s?s?s", noTypes},
                                        {"set_modal", "", noTypes},
                                        {"unset_modal", "", noTypes},
                                        {"present", "u", noTypes}};
const WlMessage gtkSurfaceEvents[] = {{"configure", "a", noTypes}};
const WlInterface gtkSurfaceInterface = {"gtk_surface1",     1, 4,
                                         gtkSurfaceRequests, 1, gtkSurfaceEvents};

// The compositor's gtk_shell1, bound once on a queue of our own; null where
// it offers none (every compositor but GNOME's).
struct GtkShell {
    void* display = nullptr;
    void* queue = nullptr;
    void* shell = nullptr;
};

// Looks once: a compositor without the global is not asked again, and later calls return the
// stored result without a round trip.
GtkShell* gtkShell(Wayland& wl) {
    static GtkShell found;
    static bool looked = false;
    if (looked) return found.shell ? &found : nullptr;
    looked = true;
    found.display = wl.native("wl_display", nullptr);
    if (!found.display) return nullptr;
    found.queue = wl.createQueue(found.display);
    // The queue is set on a wrapper, not on Qt's display itself. The registry made from the
    // wrapper starts out on our queue, so Qt's dispatching cannot take its events before the
    // listener is in place.
    void* wrapped = wl.createWrapper(found.display);
    wl.setQueue(wrapped, found.queue);
    constexpr std::uint32_t kGetRegistry = 1, kBind = 0;
    void* registry = wl.construct(wrapped, kGetRegistry, wl.registryInterface, nullptr);
    wl.destroyWrapper(wrapped);
    // Lives on this stack frame, which suffices because the registry is destroyed before the
    // function returns.
    struct Seen {
        Wayland* wl;
        void* registry;
        void* shell;
    } seen{&wl, registry, nullptr};
    using Global = void (*)(void*, void*, std::uint32_t, const char*, std::uint32_t);
    using Removed = void (*)(void*, void*, std::uint32_t);
    // Runs for each global announced and binds the first gtk_shell1, at version 1. The new proxy
    // inherits the registry's queue.
    static const Global global = [](void* data, void*, std::uint32_t name, const char* interface,
                                    std::uint32_t) {
        auto* s = static_cast<Seen*>(data);
        if (s->shell || std::strcmp(interface, gtkShellInterface.name) != 0) return;
        s->shell = s->wl->constructVersioned(s->registry, kBind, &gtkShellInterface, 1, name,
                                             gtkShellInterface.name, 1, nullptr);
    };
    // Does nothing, but must exist: libwayland aborts on an event whose handler is null.
    static const Removed removed = [](void*, void*, std::uint32_t) {};
    // Indexed by event opcode: global is 0, global_remove 1.
    void (*listener[])() = {reinterpret_cast<void (*)()>(global),
                            reinterpret_cast<void (*)()>(removed)};
    wl.addListener(registry, listener, &seen);
    // Blocks until the compositor has answered, with the handler above called from inside;
    // seen.shell is final afterwards.
    wl.roundtripQueue(found.display, found.queue);
    wl.destroy(registry);  // the bound global outlives it
    found.shell = seen.shell;
    return found.shell ? &found : nullptr;
}

constexpr char kGtkSurfaceProperty[] = "tamborelGtkSurface";

void markWaylandDialog(QWindow& dialog) {
    Wayland* wl = Wayland::get();
    if (!wl || !dialog.transientParent()) return;
    void* surface = wl->native("surface", &dialog);
    if (!surface) return;
    // Filled before the first request that reads the table. The address of wl_surface's interface
    // comes from dlsym, so it cannot be a static initialiser.
    gtkShellTypes[0] = &gtkSurfaceInterface;
    gtkShellTypes[1] = wl->surfaceInterface;
    GtkShell* shell = gtkShell(*wl);
    if (!shell) return;
    // Events meant for earlier dialogs' surfaces, which nothing listens to.
    wl->dispatchQueuePending(shell->display, shell->queue);
    constexpr std::uint32_t kGetGtkSurface = 0, kSetModal = 1;
    // The null holds the new object's place in "no"; the surface, which stays Qt's, is the second
    // argument.
    void* gtkSurface =
        wl->construct(shell->shell, kGetGtkSurface, &gtkSurfaceInterface, nullptr, surface);
    if (!gtkSurface) return;
    wl->marshal(gtkSurface, kSetModal);
    // The property holds a bare pointer and frees nothing; releaseWaylandDialog destroys the
    // proxy.
    dialog.setProperty(kGtkSurfaceProperty, QVariant::fromValue(gtkSurface));
}

void releaseWaylandDialog(QWindow& dialog) {
    Wayland* wl = Wayland::get();
    GtkShell* shell = wl ? gtkShell(*wl) : nullptr;
    void* gtkSurface = dialog.property(kGtkSurfaceProperty).value<void*>();
    if (!shell || !gtkSurface) return;
    // Emptied before the proxy goes, so a second release finds null and returns.
    dialog.setProperty(kGtkSurfaceProperty, QVariant());
    // A round trip: the compositor has handled the first frame's commit, and
    // with it placed the dialog.
    constexpr std::uint32_t kUnsetModal = 2;
    wl->roundtripQueue(shell->display, shell->queue);
    wl->marshal(gtkSurface, kUnsetModal);
    // Version 1 has no destructor: the compositor drops its side with the
    // surface.
    wl->destroy(gtkSurface);
}

#else

// Built without Qt's private headers, the Wayland paths do nothing, while X11 titles are still
// cleared.
void clearWaylandTitle(QWindow&) {}
void markWaylandDialog(QWindow&) {}
void releaseWaylandDialog(QWindow&) {}

#endif

}  // namespace

// A platform with another name, such as offscreen, is left alone.
void clearNativeTitle(QWindow& window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        clearX11Title(window);
    else if (platform == QLatin1String("wayland"))
        clearWaylandTitle(window);
}

void markDialog(QWindow& dialog) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) markWaylandDialog(dialog);
}

void releaseDialog(QWindow& dialog) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) releaseWaylandDialog(dialog);
}

}  // namespace host::qt
