"""Desktops on X: the bare session (Xvfb without a window manager, where the
window walks run) and the window managers on Xvfb that the desktop walk
brings up; the game on Qt's xcb plugin, input through xdotool."""

import os
import shutil
import subprocess
import time

from harness.desktop import Desktop, Unavailable
from harness.display import Xvfb
from harness.xclient import ping

SCREEN = (1280, 1024)


class XdoInput:
    """Pointer and keys through xdotool, for a desktop whose game is an X
    client: its xdo_env names the display, its x answers where the pointer is."""

    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.xdo_env(), check=True,
                       timeout=10, stdout=subprocess.DEVNULL)

    def move(self, x, y):
        if self.x.pointer() != (x, y):  # xdotool's --sync would wait for a move forever
            self.xdo("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdo("click", button)

    def key(self, *names):
        self.xdo("key", "--delay", 30, *names)

    def type(self, text):
        self.xdo("type", text)


class XSession(XdoInput, Desktop):
    """One Xvfb, no window manager: what the game's runs see is all there is."""

    kind = "x"
    poll_s = 0.02

    def __init__(self, game, shots, size=SCREEN, dpi=96, depth=24, label=""):
        super().__init__(game, shots, dpi / 96, label, size)
        self.size, self.dpi, self.depth = size, dpi, depth
        self.server = self.x = None
        self.display = None

    def up(self):
        missing = [p for p in ("Xvfb", "xdotool") if not shutil.which(p)]
        if missing:
            raise Unavailable(f"needs {' and '.join(missing)} (scripts/packages/window.list)")
        self.server = Xvfb(self.size, self.dpi, self.depth, self.log("xvfb")).start()
        self.x, self.display = self.server.x, self.server.number
        return self

    def down(self):
        super().down()
        if self.server:
            self.server.stop()
            self.server = self.x = None

    def display_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_")) and k != "XAUTHORITY"}
        env["DISPLAY"] = f":{self.display}"
        return env

    def xdo_env(self):
        return self.display_env()

    def game_env(self):
        return {**self.display_env(), "QT_QPA_PLATFORM": "xcb"}

    def clients(self):
        """Every viewable top-level window, popups among them."""
        return self.x.windows()

    def screenshot(self, *area):
        return self.x.grab(*area)

    def grab(self, *area):
        self.last_shot = self.x.grab(*area)
        return self.last_shot

    def close(self, win):
        self.x.send_delete_window(win.id)

    def caught_up(self, check, win, timeout=10):
        """Returns once the game has handled all the input given before and
        drawn what that input changed: a check that something did not happen
        can then look. Three pings in a row, each sent once the last is
        answered: Qt answers one on the turn of its event loop that reads it,
        before that turn's input reaches the handlers; the second comes after
        the handlers, and the third after the repaint they asked for, which
        the X server has drawn before it passes the answer on."""
        for _ in range(3):
            if not ping(self.display, win.id, timeout):
                self.grab()
                self.fail(check, f"the game did not answer a ping in {timeout:.0f} s")


class XDesktop(XSession):
    """Xvfb with a window manager, on the desktops' screen at the desktop's scale."""

    wm = []
    settle = 0.5  # how long its screen must stay the same to count as up
    poll_s = 0.05

    def __init__(self, game, shots, scale, screen=None):
        Desktop.__init__(self, game, shots, scale, screen=screen)
        self.size, self.dpi, self.depth = self.screen, round(96 * scale), 24
        self.server = self.x = None
        self.display = None

    def up(self):
        if not all(shutil.which(p) for p in ("Xvfb", "xdotool", "wmctrl", self.wm[0])):
            raise Unavailable(f"needs Xvfb, xdotool, wmctrl and {self.wm[0]}")
        super().up()
        self.make_runtime()
        self.start_wm()
        # Up once it has taken over: EWMH says so on the root window.
        deadline = time.monotonic() + 20
        while not self.x.property(self.x.root.id, "_NET_SUPPORTING_WM_CHECK"):
            if self.procs[-1].poll() is not None or time.monotonic() > deadline:
                with open(self.log("wm"), errors="replace") as log:
                    tail = log.read()[-300:].strip().replace("\n", " | ")
                raise Unavailable(f"{self.wm[0]} did not take the screen: {tail}")
            time.sleep(0.1)
        self.wait_still("wm-settled", self.settle, 30)  # its first frame and panels drawn

    def start_wm(self, env=None):
        self.spawn("wm", self.wm, {**self.display_env(), **(env or {})})

    def display_env(self):
        return {**self.session_env(), "DISPLAY": f":{self.display}"}

    def clients(self):
        return self.x.clients()

    def close(self, win):
        # As the close button does: the window manager asks the client.
        subprocess.run(["wmctrl", "-i", "-c", hex(win.id)], env=self.display_env(), check=True,
                       timeout=10)


class Openbox(XDesktop):
    kind = "openbox"
    wm = ["openbox", "--sm-disable"]


class KwinX11(XDesktop):
    kind = "kwin_x11"
    wm = ["kwin_x11"]

    def start_wm(self, env=None):
        super().start_wm({"KWIN_COMPOSE": "N"})  # no OpenGL to composite with here


class GnomeX11(XDesktop):
    kind = "gnome_x11"
    wm = ["gnome-shell", "--x11", "--replace", "--sm-disable"]
    settle = 1.0  # the shell's start-up animation has pauses

    def start_wm(self, env=None):
        # The shell gives up without a system bus to look for logind on: a
        # private one, that only it sees.
        super().start_wm({"GSETTINGS_BACKEND": "memory", "DBUS_SYSTEM_BUS_ADDRESS":
                          self.start_bus("system-bus", "system_bus_socket")})

    def up(self):
        super().up()
        # The shell starts in its overview, which takes the first click given
        # to any window: out of it, as a player would, and its animation over.
        overview = self.grab()
        self.key("Escape")
        self.wait_screen("overview-closed", lambda shot: shot.data != overview.data, 10,
                         "out of the overview")
        self.wait_still("overview-closed", 0.5, 30)


class I3(XDesktop):
    """A tiling window manager on X11: it tiles what may be resized."""

    tiles = True
    kind = "i3"
    wm = ["i3"]
    config = "font pango:DejaVu Sans 8\n"  # no bar, no wizard, the defaults else

    def start_wm(self, env=None):
        path = os.path.join(self.runtime_dir, "i3.conf")
        with open(path, "w") as f:
            f.write(self.config)
        self.wm = ["i3", "-c", path]
        super().start_wm()
