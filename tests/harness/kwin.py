"""kwin_wayland headless, with the game either a native Wayland window or
an X client of kwin's own Xwayland."""

import os
import shutil
import socket
import struct
import subprocess
import time

from harness.bus import Bus, DBusError, plain
from harness.desktop import NotChecked, Unavailable
from harness.display import DISPLAYS, reserve
from harness.screen import Shot, Window
from harness.wayland import WaylandDesktop
from harness.xclient import XClient
from harness.xsession import XdoInput


class KwinWayland(WaylandDesktop):
    """kwin_wayland on its virtual backend, with an Xwayland on a display of
    our range; screenshots, the window list and the close through kwin's own
    D-Bus interfaces, input through its fake-input protocol."""

    kind = "kwin_wayland"
    scales = (1.0, 1.25, 1.5)
    needs = ("kwin_wayland", "Xwayland", "xhost")
    platform = "wayland"
    frame_known = False
    dbus = None

    def start_compositor(self):
        # The installed binary carries a file capability that a container may
        # not grant, and then cannot be started at all: a copy without it runs.
        binary = os.path.join(self.runtime_dir, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), binary)
        os.chmod(binary, 0o755)
        listener = self.x_socket()
        env = self.wl_env()
        env.pop("WAYLAND_DISPLAY")
        env.update(KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1", KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                   QT_LOGGING_RULES="kwin_scripting=true")
        # The virtual output's size is in logical pixels.
        self.xauthority = os.path.join(self.runtime_dir, "xauthority")
        with open(self.xauthority, "wb") as f:
            field = lambda raw: struct.pack(">H", len(raw)) + raw  # noqa: E731
            f.write(struct.pack(">H", 0xFFFF) + field(b"") + field(str(self.xdisplay).encode())
                    + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
        if self.user():
            os.chown(self.xauthority, self.user().pw_uid, self.user().pw_gid)
        self.spawn("compositor", [binary, "--virtual", "--width",
                                  str(round(self.screen[0] / self.scale)), "--height",
                                  str(round(self.screen[1] / self.scale)), "--scale", str(self.scale),
                                  "--socket",
                                  self.socket_name, "--xwayland", "--xwayland-fd",
                                  str(listener.fileno()), "--xwayland-display",
                                  f":{self.xdisplay}", "--xwayland-xauthority", self.xauthority],
                   env, self.user(), pass_fds=(listener.fileno(),))
        listener.close()

    def x_socket(self):
        """A listening X socket and its lock on a free display of our range."""
        for n in DISPLAYS:
            hold = reserve(n)  # among the project's walks; the X lock for the rest
            if not hold:
                continue
            try:
                fd = os.open(f"/tmp/.X{n}-lock", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                hold.close()
                continue
            self.x_hold = hold
            os.write(fd, f"{os.getpid():10d}\n".encode())
            os.close(fd)
            path = f"/tmp/.X11-unix/X{n}"
            if os.path.exists(path):
                os.remove(path)
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(path)
            os.chmod(path, 0o777)
            listener.listen(16)
            self.xdisplay = n
            return listener
        raise Unavailable(f"no free X display in :{DISPLAYS[0]}..:{DISPLAYS[-1]}")

    def ready(self, path):
        if not os.path.exists(path):
            return False
        try:
            self.dbus = self.dbus or Bus(self.bus)
            self.dbus.call("org.kde.KWin", "/Scripting", "org.freedesktop.DBus.Peer", "Ping")
        except (OSError, DBusError):
            self.dbus = None
            return False
        # Its Xwayland lets in what knows the cookie; our X tools come in by
        # being local, as on a desktop's own X server.
        env = self.session_env()
        env.update(DISPLAY=f":{self.xdisplay}", XAUTHORITY=self.xauthority)
        return subprocess.run(["xhost", "+local:"], env=env, capture_output=True,
                              timeout=10).returncode == 0

    def down(self):
        if getattr(self, "dbus", None):
            self.dbus.close()
            self.dbus = None
        super().down()
        if getattr(self, "xdisplay", None) is not None:
            for path in (f"/tmp/.X11-unix/X{self.xdisplay}", f"/tmp/.X{self.xdisplay}-lock"):
                if os.path.exists(path):
                    os.remove(path)
            self.xdisplay = None
        if getattr(self, "x_hold", None):
            self.x_hold.close()
            self.x_hold = None

    def game_env(self):
        env = self.wl_env()
        if self.platform == "xcb":
            env.pop("WAYLAND_DISPLAY")
            env.update(DISPLAY=f":{self.xdisplay}")
        if self.platform:
            env["QT_QPA_PLATFORM"] = self.platform
        else:  # as a Plasma session starts it: the game's own choice
            env.update(DISPLAY=f":{self.xdisplay}", XDG_SESSION_TYPE="wayland",
                       XDG_CURRENT_DESKTOP="KDE")
        return env

    def plugin(self):
        """The Qt platform plugin the running game loaded, or None."""
        with open(f"/proc/{self.game.pid}/maps") as maps:
            loaded = maps.read()
        return next((p for p in ("wayland", "xcb") if f"platforms/libq{p}" in loaded), None)

    def script(self, body):
        """Runs a kwin script; what it prints, line by line."""
        token = f"tamborel{time.monotonic_ns()}"
        path = os.path.join(self.runtime_dir, f"{token}.js")
        with open(path, "w") as f:
            f.write(body.replace("OUT(", f'print("{token}", '))
        os.chmod(path, 0o644)
        log = self.log("compositor")
        start = os.path.getsize(log)
        number, = self.dbus.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                 "loadScript", "ss", (path, token))
        try:
            self.dbus.call("org.kde.KWin", f"/Scripting/Script{number}", "org.kde.kwin.Script",
                           "run")
        except DBusError:  # where kwin 5.27 puts it
            self.dbus.call("org.kde.KWin", f"/{number}", "org.kde.kwin.Script", "run")
        lines, deadline = [], time.monotonic() + 3
        while time.monotonic() < deadline:
            with open(log, errors="replace") as f:
                f.seek(start)
                lines = [l.split(token, 1)[1].strip() for l in f.read().splitlines() if token in l]
            if lines and lines[-1] == "end":
                break
            time.sleep(0.02)
        self.dbus.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                       "s", (token,))
        os.remove(path)
        return lines[:-1] if lines and lines[-1] == "end" else lines

    def clients(self):
        found = []
        for line in self.script("""
for (const c of workspace.clientList()) {
    const g = c.bufferGeometry;  // a Wayland window's surface: its client area
    if (!c.minimized && g)
        OUT(c.internalId, g.x, g.y, g.width, g.height, c.frameGeometry.y, c.caption);
}
OUT("end");
"""):
            wid, x, y, w_, h, top, *title = line.split(" ")
            s = self.scale
            found.append(Window(wid, " ".join(title), round(float(x) * s), round(float(y) * s),
                                round(float(w_) * s), round(float(h) * s)))
            found[-1].frame_y = round(float(top) * s)  # where kwin's title bar starts
        return found

    def close(self, win):
        self.script(f"""
for (const c of workspace.clientList())
    if (c.internalId.toString() == "{win.id}") c.closeWindow();
OUT("end");
""")

    def screenshot(self):
        t0 = time.monotonic()
        r, w_ = os.pipe()
        try:
            info, = self.dbus.call("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                   "org.kde.KWin.ScreenShot2", "CaptureWorkspace", "a{sv}h",
                                   ({"native-resolution": ("b", True)}, 0), fds=(w_,))
            os.close(w_)
            w_ = None
            data = bytearray()
            while True:
                chunk = os.read(r, 1 << 20)
                if not chunk:
                    break
                data += chunk
        finally:
            os.close(r)
            if w_ is not None:
                os.close(w_)
        info = plain(info)
        width, height, stride = info["width"], info["height"], info["stride"]
        rows = b"".join(bytes(data[y * stride:y * stride + width * 4]) for y in range(height))
        # QImage's 32-bit formats lie in memory as B, G, R, A: the layout of an X grab.
        return Shot(0, 0, width, height, rows, (t0 + time.monotonic()) / 2)

    # kwin offers its fake-input protocol to no client here, whatever
    # KWIN_WAYLAND_NO_PERMISSION_CHECKS says: a native window takes no input
    # from outside. Through Xwayland, XTEST reaches X clients.
    native_input = False

    def move(self, x, y):
        raise NotChecked("kwin takes no injected input for a Wayland window")

    click = key = type = move


class KwinXwayland(XdoInput, KwinWayland):
    """The same kwin, the game on Qt's xcb plugin through its Xwayland, driven
    by xdotool there; X coordinates are kwin's logical ones."""

    kind = "kwin_xwayland"
    scales = (1.0, 1.25)
    platform = "xcb"
    frame_known = True
    native_input = True

    x = None

    def xdo_env(self):
        return {**self.session_env(), "DISPLAY": f":{self.xdisplay}"}

    def clients(self):
        # X clients' client areas from Xwayland itself, in kwin's logical pixels.
        if self.x is None:
            self.x = XClient(self.xdisplay)
        return [Window(c.id, c.title, round(c.x * self.scale), round(c.y * self.scale),
                       round(c.w * self.scale), round(c.h * self.scale)) for c in self.x.clients()]

    def close(self, win):
        subprocess.run(["wmctrl", "-i", "-c", hex(win.id)], env=self.xdo_env(), check=True,
                       timeout=10)

    def down(self):
        if self.x:
            self.x.close()
            self.x = None
        super().down()

    @property
    def game_pixel(self):
        return self.scale  # the game draws at the X server's pixels, kwin scales them

    def move(self, x, y):
        at = (round(x / self.scale), round(y / self.scale))
        self.xdo("mousemove", *at)
        self.pointer_at = (at[0] * self.scale, at[1] * self.scale)  # where it went, on the screen
        time.sleep(0.05)


class KwinDefault(KwinWayland):
    """The same kwin as Plasma's Wayland session, with Xwayland: the game picks
    its plugin itself, and must pick the sharp one, Wayland."""

    kind = "kwin_default"
    scales = (1.25,)
    platform = None
