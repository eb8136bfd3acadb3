"""Just enough of the X protocol for what xdotool does not do: grab pixels,
list the top-level windows with their titles, read and set properties, and
send WM_DELETE_WINDOW. Over the display's Unix socket, without Xlib."""

import socket
import struct
import time

from shots import Shot


class XError(RuntimeError):
    def __init__(self, code, opcode):
        super().__init__(f"X error {code} for request {opcode}")
        self.code = code


class X:
    def __init__(self, display):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(f"/tmp/.X11-unix/X{display}")
        self.sock.settimeout(10)
        self.sock.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            raise RuntimeError(f"X server refused the connection: {extra!r}")
        vendor_len, nformats = struct.unpack_from("<H", extra, 16)[0], extra[21]
        formats = 32 + (vendor_len + 3) // 4 * 4
        self.bpp = {}
        for f in range(nformats):
            depth, bpp = extra[formats + 8 * f], extra[formats + 8 * f + 1]
            self.bpp[depth] = bpp
        screen = formats + 8 * nformats
        self.root = struct.unpack_from("<I", extra, screen)[0]
        self.width, self.height = struct.unpack_from("<HH", extra, screen + 20)
        self.depth = extra[screen + 38]
        self.atoms = {}

    def close(self):
        self.sock.close()

    def _read(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(min(n - len(buf), 1 << 20))
            if not chunk:
                raise RuntimeError("X server closed the connection")
            buf += chunk
        return bytes(buf)

    def _request(self, opcode, data=1, body=b""):
        body += b"\0" * (-len(body) % 4)
        self.sock.sendall(struct.pack("<BBH", opcode, data, 1 + len(body) // 4) + body)

    def _reply(self):
        while True:
            head = self._read(32)
            if head[0] == 1:
                return head + self._read(struct.unpack_from("<I", head, 4)[0] * 4)
            if head[0] == 0:
                raise XError(head[1], head[10])
            # An event (MappingNotify reaches every client): not ours.

    def atom(self, name):
        if name not in self.atoms:
            raw = name.encode()
            self._request(16, 0, struct.pack("<HH", len(raw), 0) + raw)
            self.atoms[name] = struct.unpack_from("<I", self._reply(), 8)[0]
        return self.atoms[name]

    def _children(self, window):
        self._request(15, 0, struct.pack("<I", window))
        r = self._reply()
        n = struct.unpack_from("<H", r, 16)[0]
        return list(struct.unpack_from(f"<{n}I", r, 32))

    def property(self, window, name):
        self._request(20, 0, struct.pack("<IIIII", window, self.atom(name), 0, 0, 1024))
        r = self._reply()
        fmt, n = r[1], struct.unpack_from("<I", r, 16)[0]
        return r[32 : 32 + n * max(fmt, 8) // 8] if fmt else None

    def windows(self):
        """The viewable top-level windows, bottom to top."""
        found = []
        for w in self._children(self.root):
            try:
                self._request(3, 0, struct.pack("<I", w))
                attrs = self._reply()
                if attrs[26] != 2:  # not viewable
                    continue
                self._request(14, 0, struct.pack("<I", w))
                x, y, width, height = struct.unpack_from("<hhHH", self._reply(), 12)
                title = self.property(w, "_NET_WM_NAME") or self.property(w, "WM_NAME") or b""
            except XError as e:
                if e.code == 3:  # BadWindow: it closed while we looked
                    continue
                raise
            found.append(Window(w, title.decode("utf-8", "replace"), x, y, width, height,
                                bool(attrs[27])))
        return found

    def grab(self, x=0, y=0, w=None, h=None):
        if self.bpp.get(self.depth) != 32:
            raise RuntimeError("grabs need a screen of 32 bits per pixel")
        w, h = w or self.width, h or self.height
        t0 = time.monotonic()
        self._request(73, 2, struct.pack("<IhhHHI", self.root, x, y, w, h, 0xFFFFFFFF))
        data = self._reply()[32:]
        return Shot(x, y, w, h, data, (t0 + time.monotonic()) / 2)

    def set_resources(self, text):
        """Replaces the resource database on the root window, as xrdb does."""
        self.set_root_property("RESOURCE_MANAGER", 31, 8, text.encode())  # 31: STRING

    def set_root_property(self, name, kind, fmt, data):
        """Replaces a property of the root window; kind is an atom."""
        self._request(18, 0, struct.pack("<IIIB3xI", self.root, self.atom(name), kind, fmt,
                                         len(data) * 8 // fmt) + data)
        self._request(43)  # a round trip: the property is set once this returns
        self._reply()

    def set_work_area(self, w, h):
        """The free area of the screen, as a window manager with a panel says it."""
        self.set_root_property("_NET_WORKAREA", 6, 32, struct.pack("<4I", 0, 0, w, h))  # CARDINAL

    def send_delete_window(self, window):
        event = struct.pack("<BBHII5I", 33, 32, 0, window, self.atom("WM_PROTOCOLS"),
                            self.atom("WM_DELETE_WINDOW"), 0, 0, 0, 0)
        self._request(25, 0, struct.pack("<II", window, 0) + event)
        self._request(43)  # GetInputFocus: a round trip, so the event has gone out
        self._reply()


class Window:
    def __init__(self, wid, title, x, y, w, h, override):
        self.id, self.title, self.override = wid, title, override
        self.x, self.y, self.w, self.h = x, y, w, h

    def __repr__(self):
        return f"{self.title!r} {self.w}x{self.h}+{self.x}+{self.y}"


def undecorated(x, window):
    """Whether the window tells a window manager to draw no frame round it."""
    hints = x.property(window, "_MOTIF_WM_HINTS")
    if hints and len(hints) >= 12:
        flags, _, decorations = struct.unpack_from("<3I", hints)
        if flags & 2:  # decorations given
            return decorations == 0
    raw = x.property(window, "_NET_WM_WINDOW_TYPE") or b""
    types = struct.unpack(f"<{len(raw) // 4}I", raw)
    return bool(types) and types[0] in (x.atom("_NET_WM_WINDOW_TYPE_SPLASH"),
                                        x.atom("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"))
