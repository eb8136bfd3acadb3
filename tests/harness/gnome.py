"""GNOME's shell as a headless Wayland compositor."""

import os
import time

from harness.bus import Bus, plain
from harness.judge import board_on_screen
from harness.screen import Shot, Window
from harness.wayland import WaylandDesktop


class GnomeWayland(WaylandDesktop):
    """GNOME's shell as a headless Wayland compositor, without Xwayland (it
    would take an X display outside our range). Screenshots and the window
    list through the shell's own interfaces, which let in a caller that owns
    the name of GNOME's screenshot tool or of its portal; input through
    mutter's remote-desktop interface."""

    kind = "gnome_wayland"
    scales = (1.0,)  # a fractional scale there needs mutter's experimental settings
    needs = ("gnome-shell",)
    places_known = False
    frame_known = False
    dbus = None
    KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "space": 0x20}
    BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}

    def start_compositor(self):
        env = self.wl_env()
        env.pop("WAYLAND_DISPLAY")
        env.update(GSETTINGS_BACKEND="memory",
                   DBUS_SYSTEM_BUS_ADDRESS=self.start_bus("system-bus", "system_bus_socket"))
        self.spawn("compositor", ["gnome-shell", "--headless", "--wayland", "--no-x11",
                                  "--virtual-monitor", f"{self.screen[0]}x{self.screen[1]}",
                                  "--wayland-display", self.socket_name], env, self.user())

    def ready(self, path):
        if not os.path.exists(path):
            return False
        try:
            self.dbus = self.dbus or Bus(self.bus)
            for name in ("org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gnome"):
                self.dbus.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "RequestName", "su", (name, 4))
            self.screenshot()
            return True
        except (OSError, RuntimeError):
            return False

    def up(self):
        super().up()
        self.session, = self.dbus.call("org.gnome.Mutter.RemoteDesktop",
                                       "/org/gnome/Mutter/RemoteDesktop",
                                       "org.gnome.Mutter.RemoteDesktop", "CreateSession")
        self.remote("Start")
        self.pointer = None
        time.sleep(1)
        self.key("Escape")  # out of the overview the shell opens in
        time.sleep(1)

    def remote(self, method, sig="", args=()):
        return self.dbus.call("org.gnome.Mutter.RemoteDesktop", self.session,
                              "org.gnome.Mutter.RemoteDesktop.Session", method, sig, args)

    def down(self):
        if self.dbus:
            self.dbus.close()
            self.dbus = None
        super().down()

    def clients(self):
        """The shell's windows with their sizes; it tells no places, so the
        board's is read off the screen, and the rest sit at 0, 0."""
        windows, = self.dbus.call("org.gnome.Shell.Introspect", "/org/gnome/Shell/Introspect",
                                  "org.gnome.Shell.Introspect", "GetWindows")
        found = []
        for wid, props in windows.items():
            props = plain(props)
            if props.get("is-hidden"):
                continue
            x = y = 0
            if props["height"] > 360:
                board = board_on_screen(self.grab())
                if board:
                    x, y = board.x, board.y
            found.append(Window(wid, props.get("title", ""), x, y, props["width"], props["height"]))
        return found

    def screenshot(self):
        path = os.path.join(self.runtime_dir, "shot.png")
        t0 = time.monotonic()
        done, written = self.dbus.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                       "org.gnome.Shell.Screenshot", "Screenshot", "bbs",
                                       (False, False, path))
        if not done:
            raise RuntimeError("the shell took no screenshot")
        with open(written, "rb") as f:
            shot = Shot.read(f.read(), (t0 + time.monotonic()) / 2)
        os.remove(written)
        return shot

    def move(self, x, y):
        # Relative motion alone needs no screen cast: into the bottom-right
        # corner once, where the shell stops the pointer (the top-left one
        # opens its overview), then by differences.
        if self.pointer is None:
            self.remote("NotifyPointerMotionRelative", "dd", (4 * self.screen[0], 4 * self.screen[1]))
            self.pointer = (self.screen[0] - 1, self.screen[1] - 1)
        # The shell moves its pointer in logical pixels: at 200 % a device
        # pixel is half of one.
        self.remote("NotifyPointerMotionRelative", "dd",
                    ((x - self.pointer[0]) / self.scale, (y - self.pointer[1]) / self.scale))
        self.pointer = (x, y)
        time.sleep(0.05)

    def click(self, x, y, button=1):
        self.move(x, y)
        for pressed in (True, False):
            self.remote("NotifyPointerButton", "ib", (self.BUTTONS[button], pressed))
            time.sleep(0.03)

    def key(self, *names):
        for name in names:
            for pressed in (True, False):
                self.remote("NotifyKeyboardKeysym", "ub",
                            (self.KEYSYMS.get(name) or ord(name), pressed))
                time.sleep(0.03)

    def type(self, text):
        self.key(*text)

    def close(self, win):
        # The shell draws no title bar for a Wayland window: the close a player
        # has is the button in the one Qt draws, at the right end above the board.
        # The window's width is the client's and Qt's 3-pixel side borders.
        board = board_on_screen(self.grab())
        self.click(board.x + win.w - 19, board.y - 15)
