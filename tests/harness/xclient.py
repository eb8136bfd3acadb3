"""The X protocol client the walks use beside xdotool (python3-xlib): grab
pixels, list the windows with their titles, read and set properties of the
root window, and ask a window to close as a window manager's button does."""

import itertools
import select
import struct
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import display as protocol_display
from Xlib.protocol import event

from harness.screen import Shot, Window


def _connect(number):
    # python-xlib keeps one table of event codes in its class, which every
    # connection fills with its server's extensions: a second server that
    # numbers them otherwise (Xvfb after kwin's Xwayland) then fails to
    # connect. Each connection starts from a fresh table and keeps it.
    protocol_display.Display.event_classes = event.event_class.copy()
    d = display.Display(f":{number}")
    d.display.event_classes = protocol_display.Display.event_classes
    return d


_stamps = itertools.count(1)


def ping(number, wid, timeout):
    """Sends the owner of window wid a window manager's _NET_WM_PING on
    display number; whether it answered within timeout. Qt answers it on
    the turn of its event loop that reads it, from the loop's own thread."""
    d = _connect(number)
    try:
        root = d.screen().root
        # The answer goes to the root window, for whoever watches it.
        root.change_attributes(event_mask=X.StructureNotifyMask)
        window = d.create_resource_object("window", wid)
        kind, net_ping, stamp = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("_NET_WM_PING"), \
            next(_stamps)
        window.send_event(event.ClientMessage(window=window, client_type=kind,
                                              data=(32, [net_ping, stamp, wid, 0, 0])),
                          event_mask=0)
        d.flush()
        deadline = time.monotonic() + timeout
        while True:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.ClientMessage and e.window.id == root.id and \
                        list(e.data[1][:2]) == [net_ping, stamp]:
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([d.fileno()], [], [], left)
    finally:
        d.close()


# What reaching an X server can raise: refused, closed under us, or gone.
XFailure = (error.DisplayError, error.ConnectionClosedError, OSError)
# A window that closed while we looked at it.
Gone = (error.BadWindow, error.BadDrawable, error.BadMatch)


class XClient:
    def __init__(self, number):
        self.d = _connect(number)
        screen = self.d.screen()
        self.root = screen.root
        self.width, self.height, self.depth = (screen.width_in_pixels, screen.height_in_pixels,
                                               screen.root_depth)
        self.bpp = {f.depth: f.bits_per_pixel for f in self.d.display.info.pixmap_formats}

    def close(self):
        try:
            self.d.close()
        except XFailure:
            pass

    def atom(self, name):
        return self.d.intern_atom(name)

    def property(self, wid, name):
        """A property's raw bytes, or None."""
        window = self.d.create_resource_object("window", wid)
        prop = window.get_full_property(self.atom(name), X.AnyPropertyType)
        if prop is None:
            return None
        value = prop.value
        if prop.format == 8:
            return value if isinstance(value, bytes) else bytes(value, "latin-1")
        return struct.pack(f"<{len(value)}{'H' if prop.format == 16 else 'I'}", *value)

    def _title(self, wid):
        # What the window manager shows: kwin numbers namesakes there.
        raw = (self.property(wid, "_NET_WM_VISIBLE_NAME") or self.property(wid, "_NET_WM_NAME")
               or self.property(wid, "WM_NAME") or b"")
        return raw.decode("utf-8", "replace")

    def windows(self):
        """The viewable top-level windows, bottom to top."""
        found = []
        for w in self.root.query_tree().children:
            try:
                attrs = w.get_attributes()
                if attrs.map_state != X.IsViewable:
                    continue
                g = w.get_geometry()
                found.append(Window(w.id, self._title(w.id), g.x, g.y, g.width, g.height,
                                    bool(attrs.override_redirect)))
            except Gone:
                continue
        return found

    def clients(self):
        """The window manager's viewable clients with their client areas."""
        raw = self.property(self.root.id, "_NET_CLIENT_LIST") or b""
        found = []
        for wid in struct.unpack(f"<{len(raw) // 4}I", raw):
            w = self.d.create_resource_object("window", wid)
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                g = w.get_geometry()
                at = self.root.translate_coords(w, 0, 0)
                found.append(Window(wid, self._title(wid), at.x, at.y, g.width, g.height))
            except Gone:
                continue
        return found

    def pointer(self):
        p = self.root.query_pointer()
        return p.root_x, p.root_y

    def grab(self, x=0, y=0, w=None, h=None):
        if self.bpp.get(self.depth) != 32:
            raise RuntimeError("grabs need a screen of 32 bits per pixel")
        w, h = w or self.width, h or self.height
        t0 = time.monotonic()
        data = self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
        return Shot(x, y, w, h, data, (t0 + time.monotonic()) / 2)

    def set_root_property(self, name, kind, fmt, data):
        """Replaces a property of the root window; set once this returns."""
        self.root.change_property(self.atom(name), kind, fmt, data)
        self.d.sync()

    def set_resources(self, text):
        """Replaces the resource database on the root window, as xrdb does."""
        self.set_root_property("RESOURCE_MANAGER", Xatom.STRING, 8, text.encode())

    def set_work_area(self, w, h):
        """The free area of the screen, as a window manager with a panel says it."""
        self.set_root_property("_NET_WORKAREA", Xatom.CARDINAL, 32, [0, 0, w, h])

    def send_delete_window(self, wid):
        window = self.d.create_resource_object("window", wid)
        message = event.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                      data=(32, [self.atom("WM_DELETE_WINDOW"), 0, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.d.sync()

    def undecorated(self, wid):
        """Whether the window tells a window manager to draw no frame round it."""
        hints = self.property(wid, "_MOTIF_WM_HINTS")
        if hints and len(hints) >= 12:
            flags, _, decorations = struct.unpack_from("<3I", hints)
            if flags & 2:  # decorations given
                return decorations == 0
        raw = self.property(wid, "_NET_WM_WINDOW_TYPE") or b""
        types = struct.unpack(f"<{len(raw) // 4}I", raw)
        return bool(types) and types[0] in (self.atom("_NET_WM_WINDOW_TYPE_SPLASH"),
                                            self.atom("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"))
