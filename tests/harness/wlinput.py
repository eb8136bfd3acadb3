"""A pointer and a keyboard for a wlroots compositor, as input devices of its
own: the wlr virtual-pointer and the virtual-keyboard protocols, spoken on the
Wayland socket with the standard library alone.

A headless compositor has no input devices, so its seat offers clients no
pointer and no keyboard. These two stay plugged in for the whole session, so
clients see one steady pointer and keyboard: a tool that plugs in a keyboard
for each key it types (wtype) races the client, which learns of the new
keyboard only after the compositor has already sent the key.
"""

import os
import socket
import struct
import tempfile
import time

BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
# evdev key codes of the keys the tests type
KEYS = {"Escape": 1, "Return": 28, "space": 57, "e": 18, "m": 50, "h": 35, "x": 45,
        "Tab": 15}
KEYMAP = b"""xkb_keymap {
  xkb_keycodes { include "evdev" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols { include "pc+us+inet(evdev)" };
};
\0"""


class WaylandError(RuntimeError):
    pass


def _string(text):
    raw = text.encode() + b"\0"
    return struct.pack("<I", len(raw)) + raw + b"\0" * (-len(raw) % 4)


class VirtualInput:
    def __init__(self, path, width, height):
        """path: the compositor's socket; width, height: the output in device
        pixels, which absolute motion is given against."""
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        self.width, self.height = width, height
        self.next_id, self.globals, self.buf = 2, {}, b""
        self.t0 = time.monotonic()
        registry = self._new()
        self._send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self._roundtrip()
        managers = {}
        for name in ("zwlr_virtual_pointer_manager_v1", "zwp_virtual_keyboard_manager_v1",
                     "wl_seat"):
            if name not in self.globals:
                raise WaylandError(f"the compositor offers no {name}")
            number, _ = self.globals[name]
            managers[name] = self._new()
            self._send(registry, 0, struct.pack("<I", number) + _string(name)
                       + struct.pack("<II", 1, managers[name]))  # wl_registry.bind
        self.pointer = self._new()
        self._send(managers["zwlr_virtual_pointer_manager_v1"], 0,
                   struct.pack("<II", managers["wl_seat"], self.pointer))
        self.keyboard = self._new()
        self._send(managers["zwp_virtual_keyboard_manager_v1"], 0,
                   struct.pack("<II", managers["wl_seat"], self.keyboard))
        with tempfile.TemporaryFile() as keymap:
            keymap.write(KEYMAP)
            keymap.flush()
            # zwp_virtual_keyboard_v1.keymap(format xkb_v1, fd, size)
            self._send(self.keyboard, 0, struct.pack("<II", 1, len(KEYMAP)), fds=[keymap.fileno()])
            self._roundtrip()

    def close(self):
        self.sock.close()

    # -- the wire
    def _new(self):
        self.next_id += 1
        return self.next_id - 1

    def _send(self, obj, opcode, body=b"", fds=()):
        msg = struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body
        if fds:
            self.sock.sendmsg([msg], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                       struct.pack(f"<{len(fds)}i", *fds))])
        else:
            self.sock.sendall(msg)

    def _roundtrip(self):
        callback = self._new()
        self._send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while True:
            while len(self.buf) < 8 or len(self.buf) < struct.unpack_from("<I", self.buf, 4)[0] >> 16:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise WaylandError("the compositor closed the connection")
                self.buf += chunk
            obj, head = struct.unpack_from("<II", self.buf)
            size, opcode = head >> 16, head & 0xFFFF
            body, self.buf = self.buf[8:size], self.buf[size:]
            if obj == 1 and opcode == 0:  # wl_display.error
                n = struct.unpack_from("<I", body, 8)[0]
                raise WaylandError(body[12:12 + n - 1].decode(errors="replace"))
            if obj == 2 and opcode == 0:  # wl_registry.global
                number, n = struct.unpack_from("<II", body)
                name = body[8:8 + n - 1].decode()
                self.globals[name] = (number, struct.unpack_from("<I", body, 8 + (n + 3) // 4 * 4)[0])
            if obj == callback:
                return

    def _ms(self):
        return int((time.monotonic() - self.t0) * 1000) & 0xFFFFFFFF

    # -- input
    def move(self, x, y):
        """The pointer to device pixel x, y of the output."""
        self._send(self.pointer, 1, struct.pack("<5I", self._ms(), x, y, self.width, self.height))
        self._send(self.pointer, 4)  # frame
        self._roundtrip()

    def button(self, code, pressed):
        self._send(self.pointer, 2, struct.pack("<3I", self._ms(), code, int(pressed)))
        self._send(self.pointer, 4)
        self._roundtrip()

    def click(self, x, y, button=1):
        code = {1: BTN_LEFT, 2: BTN_MIDDLE, 3: BTN_RIGHT}[button]
        self.move(x, y)
        self.button(code, True)
        time.sleep(0.03)
        self.button(code, False)

    def key(self, name, delay=0.03):
        code = KEYS[name]
        for state in (1, 0):
            self._send(self.keyboard, 1, struct.pack("<3I", self._ms(), code, state))
            self._roundtrip()
            time.sleep(delay)


if __name__ == "__main__":  # by hand: wlinput.py SOCKET X Y [BUTTON]
    import sys
    v = VirtualInput(sys.argv[1], int(os.environ.get("W", 1366)), int(os.environ.get("H", 768)))
    v.click(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else 1)

