"""Just enough of a D-Bus client, in the standard library, to call a
compositor's screenshot method: method calls with basic arguments and file
descriptors, and replies read back as Python values."""

import os
import socket
import struct

ALIGN = {"y": 1, "b": 4, "n": 2, "q": 2, "i": 4, "u": 4, "x": 8, "t": 8, "d": 8, "h": 4,
         "s": 4, "o": 4, "g": 1, "a": 4, "(": 8, "{": 8, "v": 1}


class DBusError(RuntimeError):
    pass


def _one(sig, i=0):
    """End of the single complete type starting at sig[i]."""
    c = sig[i]
    if c == "a":
        return _one(sig, i + 1)
    if c in "({":
        close, depth = {"(": ")", "{": "}"}[c], 0
        for j in range(i, len(sig)):
            depth += sig[j] in "({"
            depth -= sig[j] in ")}"
            if depth == 0:
                return j + 1
    return i + 1


def _types(sig):
    i, out = 0, []
    while i < len(sig):
        j = _one(sig, i)
        out.append(sig[i:j])
        i = j
    return out


class Writer:
    def __init__(self):
        self.buf = bytearray()

    def pad(self, n):
        self.buf += b"\0" * (-len(self.buf) % n)

    def put(self, sig, value):
        c = sig[0]
        self.pad(ALIGN[c])
        if c in "bihu":
            self.buf += struct.pack("<i" if c == "i" else "<I", int(value))
        elif c == "d":
            self.buf += struct.pack("<d", float(value))
        elif c == "y":
            self.buf += bytes([value])
        elif c in "so":
            raw = value.encode()
            self.buf += struct.pack("<I", len(raw)) + raw + b"\0"
        elif c == "g":
            raw = value.encode()
            self.buf += bytes([len(raw)]) + raw + b"\0"
        elif c == "v":
            inner, v = value
            self.put("g", inner)
            self.put(inner, v)
        elif c == "a":
            at = len(self.buf)
            self.buf += b"\0\0\0\0"
            self.pad(ALIGN[sig[1]])
            start = len(self.buf)
            items = value.items() if sig[1] == "{" else value
            for item in items:
                self.put(sig[1:], item)
            struct.pack_into("<I", self.buf, at, len(self.buf) - start)
        elif c in "({":
            for t, v in zip(_types(sig[1:-1]), value):
                self.put(t, v)
        else:
            raise ValueError(f"type {c} not written here")


class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def get(self, sig):
        c = sig[0]
        self.pos += -self.pos % ALIGN[c]
        d = self.data
        if c in "bu" or c == "h":
            v = struct.unpack_from("<I", d, self.pos)[0]
            self.pos += 4
            return bool(v) if c == "b" else v
        if c == "i":
            self.pos += 4
            return struct.unpack_from("<i", d, self.pos - 4)[0]
        if c in "xt":
            self.pos += 8
            return struct.unpack_from("<q" if c == "x" else "<Q", d, self.pos - 8)[0]
        if c in "nq":
            self.pos += 2
            return struct.unpack_from("<h" if c == "n" else "<H", d, self.pos - 2)[0]
        if c == "d":
            self.pos += 8
            return struct.unpack_from("<d", d, self.pos - 8)[0]
        if c == "y":
            self.pos += 1
            return d[self.pos - 1]
        if c in "so":
            n = struct.unpack_from("<I", d, self.pos)[0]
            self.pos += 4 + n + 1
            return d[self.pos - n - 1:self.pos - 1].decode(errors="replace")
        if c == "g":
            n = d[self.pos]
            self.pos += 1 + n + 1
            return d[self.pos - n - 1:self.pos - 1].decode()
        if c == "v":
            return self.get(self.get("g"))
        if c == "a":
            n = struct.unpack_from("<I", d, self.pos)[0]
            self.pos += 4
            self.pos += -self.pos % ALIGN[sig[1]]
            end, items = self.pos + n, []
            while self.pos < end:
                items.append(self.get(sig[1:]))
            return dict(items) if sig[1] == "{" else items
        if c in "({":
            return tuple(self.get(t) for t in _types(sig[1:-1]))
        raise ValueError(f"type {c} not read here")


class Bus:
    def __init__(self, address, uid=None):
        path = dict(kv.split("=", 1) for kv in address.split(":", 1)[1].split(","))["path"]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(20)
        self.sock.connect(path)
        uid = os.getuid() if uid is None else uid
        self.sock.sendall(b"\0AUTH EXTERNAL " + str(uid).encode().hex().encode() + b"\r\n")
        self._line(b"OK")
        self.sock.sendall(b"NEGOTIATE_UNIX_FD\r\n")
        self._line(b"AGREE_UNIX_FD")
        self.sock.sendall(b"BEGIN\r\n")
        self.serial, self.buf = 0, b""
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "Hello")

    def close(self):
        self.sock.close()

    def _line(self, want):
        line = b""
        while not line.endswith(b"\r\n"):
            chunk = self.sock.recv(1)
            if not chunk:
                raise DBusError("the bus closed the connection")
            line += chunk
        if not line.startswith(want):
            raise DBusError(f"the bus said {line!r}")

    def call(self, dest, path, interface, member, sig="", args=(), fds=()):
        self.serial += 1
        body = Writer()
        for t, v in zip(_types(sig), args):
            body.put(t, v)
        fields = [(1, ("o", path)), (2, ("s", interface)), (3, ("s", member)),
                  (6, ("s", dest))]
        if sig:
            fields.append((8, ("g", sig)))
        if fds:
            fields.append((9, ("u", len(fds))))
        head = Writer()
        head.buf += b"l" + bytes([1, 0, 1]) + struct.pack("<II", len(body.buf), self.serial)
        head.put("a(yv)", fields)
        head.pad(8)
        msg = bytes(head.buf + body.buf)
        if fds:
            self.sock.sendmsg([msg], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                       struct.pack(f"<{len(fds)}i", *fds))])
        else:
            self.sock.sendall(msg)
        return self._reply(self.serial)

    def _reply(self, serial):
        while True:
            while len(self.buf) < 16:
                self._recv()
            body_len, _, fields_len = struct.unpack_from("<III", self.buf, 4)
            head_len = 16 + fields_len + (-(16 + fields_len) % 8)
            while len(self.buf) < head_len + body_len:
                self._recv()
            kind = self.buf[1]
            fields = dict(Reader(self.buf, 12).get("a(yv)"))
            body = self.buf[head_len:head_len + body_len]
            self.buf = self.buf[head_len + body_len:]
            if fields.get(5) != serial or kind not in (2, 3):
                continue  # a signal, or a reply to something else
            values = Reader(body).get(f"({fields.get(8, '')})") if body_len else ()
            if kind == 3:
                raise DBusError(f"{fields.get(4)}: {values[0] if values else ''}")
            return values

    def _recv(self):
        chunk = self.sock.recv(1 << 20)
        if not chunk:
            raise DBusError("the bus closed the connection")
        self.buf += chunk
