#!/usr/bin/env python3
"""Tamborel on the desktops players run, each brought up headless here.

  X11 on Xvfb:  openbox, kwin_x11, gnome_x11 (GNOME's shell), i3
  Wayland:      sway, weston, kwin_wayland (the game on Qt's Wayland plugin),
                kwin_xwayland (the same kwin, the game through its Xwayland),
                gnome_wayland (GNOME's shell, --headless --wayland)

On each, at 100 % and at 125 % where the desktop has such a scale, on a
1366 x 768 screen, two runs of the game:

  A. the splash, the hand-over on a click, the whole board (status strip and
     score box borders included, again after play), the popup menu on a
     right-click, a serve by Space and the prompt, steering, the desktop's own
     close: status 0 within 2 s;
  B. the prompt opened by a click, then the desktop's close while it is open:
     status 0 within 2 s and no further window.

Where a desktop cannot be driven from outside (weston and a native window on
kwin take no injected input; GNOME's shell stays in its overview) the steps
not checked are printed with the reason, never passed over silently. A
desktop that cannot come up on this machine is reported with its reason; it
fails the run only under CI=true, and only if it came up where this layer was
written (CAME_UP_HERE).

Wayland compositors refuse to run as root and are run, with the game, as an
unprivileged user (nobody) with a runtime folder of their own. No compositor
starts an Xwayland of its own choosing: it would take an X display outside the
range given, so kwin gets one on a socket this script opens in that range.

Usage: desktops.py TAMBOREL SHOT_DIR [DESKTOP[@PERCENT]...]. The screens the
checks judged are kept in SHOT_DIR as DESKTOP-PERCENT-STEP.png, beside the
logs. TAMBOREL_TEST_DISPLAYS=FIRST-LAST picks the X displays it may use.
"""

import json
import os
import pwd
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import dbusclient  # noqa: E402
import wlinput  # noqa: E402
from board import (BALL_HOME, BOARD_SIZE, GREEN, HANDOVER_S, LINE2_X, MARKERS,  # noqa: E402
                   PADDLE_HOME, PADDLE_TOP, RED, SCORE_BOX, FittedBoard, dark, red_runs)
from session import (DISPLAYS, CheckFailed, Session, _die_with_parent,  # noqa: E402
                     _display_taken, ok, prepare)
from shots import Shot  # noqa: E402
from xwire import X, XError  # noqa: E402

SCREEN = (1366, 768)
BOARD_W, BOARD_H = BOARD_SIZE
CLOSE_S = 2.0  # a close ends the program within this
TITLE_ROOM = 24  # the least title bar, in logical pixels
# The desktops that came up on the machine this layer was written on (Debian 12).
CAME_UP_HERE = {"openbox", "kwin_x11", "gnome_x11", "i3", "sway", "weston", "kwin_wayland",
                "kwin_xwayland", "gnome_wayland"}


# A session bus as a login gives one, that this script, run as root, may also
# call on when the desktop runs as another user.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>  <!-- the address given replaces it -->
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Unavailable(Exception):
    """The desktop did not come up here; the reason says why."""


class NotChecked(Exception):
    """A step this desktop gives no way to drive from outside."""


# ---------------------------------------------------------------- helpers


def shot_from_rgb(width, height, rgb, when):
    """A walkthrough Shot (BGRX) from packed RGB rows."""
    data = bytearray(width * height * 4)
    data[0::4], data[1::4], data[2::4] = rgb[2::3], rgb[1::3], rgb[0::3]
    return Shot(0, 0, width, height, bytes(data), when)


def read_ppm(raw, when):
    parts, pos = [], 0
    while len(parts) < 4:  # P6, width, height, maxval, with comments between
        while raw[pos:pos + 1].isspace():
            pos += 1
        if raw[pos:pos + 1] == b"#":
            pos = raw.index(b"\n", pos)
            continue
        end = pos
        while not raw[end:end + 1].isspace():
            end += 1
        parts.append(raw[pos:end])
        pos = end
    if parts[0] != b"P6" or parts[3] != b"255":
        raise RuntimeError(f"not an 8-bit PPM: {parts}")
    width, height = int(parts[1]), int(parts[2])
    return shot_from_rgb(width, height, raw[pos + 1:pos + 1 + width * height * 3], when)


def read_png(raw, when):
    """An 8-bit RGB or RGBA PNG, as screenshot tools write them: through
    ImageMagick where it is installed, since the filters undone in Python take
    seconds for a screen."""
    if raw[:8] != b"\x89PNG\r\n\x1a\n":
        raise RuntimeError("not a PNG")
    if shutil.which("convert"):
        r = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=raw,
                           capture_output=True, timeout=30)
        if r.returncode == 0:
            return read_ppm(r.stdout, when)
    pos, idat, head = 8, [], None
    while pos < len(raw):
        n, kind = struct.unpack_from(">I4s", raw, pos)
        body = raw[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + n
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise RuntimeError(f"PNG of depth {depth}, colour type {colour}: not read here")
    bpp = 3 if colour == 2 else 4
    data, stride = zlib.decompress(b"".join(idat)), width * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = data[y * (stride + 1)], bytearray(data[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    if bpp == 4:
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = out[0::4], out[1::4], out[2::4]
        out = rgb
    return shot_from_rgb(width, height, bytes(out), when)


class Win:
    """A client area on the screen, in device pixels."""

    def __init__(self, wid, title, x, y, w_, h):
        self.id, self.title, self.override = wid, title, False
        self.x, self.y, self.w, self.h = x, y, w_, h

    def __repr__(self):
        return f"{self.title!r} {self.w}x{self.h}+{self.x}+{self.y}"


def unprivileged():
    """The user a compositor runs as: ourselves, or nobody when we are root."""
    if os.getuid() != 0:
        return None
    return pwd.getpwnam("nobody")


def x11_socket_folder():
    # A compositor run as another user must not be the one to create it.
    path = "/tmp/.X11-unix"
    if not os.path.isdir(path):
        os.makedirs(path, exist_ok=True)
        os.chmod(path, 0o1777)


def kill_group(proc, grace=3):
    """Ends a process we started in its own session, and what it started."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


# ---------------------------------------------------------------- desktops


class Desktop:
    """One desktop brought up headless, and the game run on it."""

    kind = "?"
    scales = (1.0, 1.25)
    native_input = True  # pointer and keys can be given from outside
    can_close = True  # the desktop's own close can be asked for from outside
    places_known = True  # the window list tells where each window is
    # Whether the game can know the frame and panels round its window: a
    # native Wayland window on a floating compositor learns neither.
    frame_known = True

    def __init__(self, game, shots, scale):
        self.game_path, self.shots, self.scale = game, shots, scale
        self.game = None
        self.procs = []
        self.runs = 0
        self.failed = []  # checks that failed without ending the walk
        self.noted = set()
        self.last_shot = None
        self.label = f"{self.kind}-{round(scale * 100)}"

    def log(self, name):
        return os.path.join(self.shots, f"{self.label}-{name}.log")

    def spawn(self, name, args, env, user=None, desktop=True, **kw):
        def before():
            _die_with_parent()
        log = open(self.log(name), "ab")
        try:
            proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=log, start_new_session=True, preexec_fn=before,
                                    **({"user": user.pw_uid, "group": user.pw_gid,
                                        "extra_groups": []} if user else {}), **kw)
        finally:
            log.close()
        if desktop:
            self.procs.append(proc)
        return proc

    def launch(self, env=None):
        self.runs += 1
        environment = self.game_env()
        environment.update(env or {})
        self.game = self.spawn(f"game-{self.runs}", [self.game_path], environment,
                               self.user(), desktop=False)
        return time.monotonic()

    def user(self):
        return None

    def make_runtime(self):
        """A runtime folder of the desktop's own, with a session bus in it that
        the desktop and the game share, as a login session gives them."""
        self.runtime_dir = tempfile.mkdtemp(prefix=f"tamborel-{self.kind}-")
        os.chmod(self.runtime_dir, 0o700)
        if self.user():
            os.chown(self.runtime_dir, self.user().pw_uid, self.user().pw_gid)
        os.chmod(self.shots, 0o777)  # the logs of what runs as the desktop's user
        self.bus = self.start_bus("session-bus", "bus")

    def start_bus(self, name, socket_name):
        path = os.path.join(self.runtime_dir, socket_name)
        config = os.path.join(self.runtime_dir, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG)
        os.chmod(config, 0o644)
        self.spawn(name, ["dbus-daemon", "--nofork", "--config-file", config,
                          "--address", f"unix:path={path}"],
                   {**base_env(), "XDG_RUNTIME_DIR": self.runtime_dir}, self.user())
        deadline = time.monotonic() + 5
        while not os.path.exists(path):
            if self.procs[-1].poll() is not None or time.monotonic() > deadline:
                raise Unavailable(f"no D-Bus daemon for the {name}")
            time.sleep(0.05)
        return f"unix:path={path}"

    def session_env(self):
        env = base_env()
        env.update(XDG_RUNTIME_DIR=self.runtime_dir, DBUS_SESSION_BUS_ADDRESS=self.bus,
                   HOME=self.runtime_dir)  # settings the desktop writes go with it
        return env

    def stop_game(self):
        kill_group(self.game)
        self.game = None

    def down(self):
        self.stop_game()
        for proc in reversed(self.procs):
            kill_group(proc)
        self.procs = []
        if getattr(self, "runtime_dir", None):
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None

    def fail(self, check, message):
        raise CheckFailed(check, message, self.last_shot)

    def fail_on(self, check, message):
        """A failure that leaves the rest of the walk worth doing."""
        print(f"FAIL {self.label} {check}: {message}", flush=True)
        if self.last_shot:
            self.keep(f"FAIL-{check}")
        self.failed.append(check)

    def not_checked(self, check, reason):
        """A check this desktop leaves no way to judge, said once a run."""
        if (self.runs, check) not in self.noted:
            self.noted.add((self.runs, check))
            print(f"--   {self.label} {check}: not checked: {reason}", flush=True)

    def grab(self):
        self.last_shot = self.screenshot()
        return self.last_shot

    def keep(self, step, shot=None):
        (shot or self.last_shot).save_png(os.path.join(self.shots, f"{self.label}-{step}.png"))

    def wait_for(self, check, probe, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                self.grab()
                self.fail(check, f"after {timeout:.1f} s still not {what}")
            time.sleep(0.05)

    def window(self, check, match, timeout, what="shown"):
        return self.wait_for(check, lambda: next((c for c in self.clients() if match(c)), None),
                             timeout, what)

    def exit_within(self, check, timeout):
        """The game's status, once it ends within timeout; a failure if not."""
        try:
            status = self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            self.grab()
            self.fail(check, "the game still runs after the close")
        self.game = None
        if status != 0:
            with open(self.log(f"game-{self.runs}"), errors="replace") as log:
                self.fail(check, f"exit status {status}: {log.read()[-400:]}")

    # each desktop gives these
    def up(self):
        raise NotImplementedError

    def game_env(self):
        raise NotImplementedError

    def clients(self):
        raise NotImplementedError

    def screenshot(self):
        raise NotImplementedError

    def move(self, x, y):
        raise NotImplementedError

    def click(self, x, y, button=1):
        raise NotImplementedError

    def key(self, *names):
        raise NotImplementedError

    def type(self, text):
        raise NotImplementedError

    def close(self, win):
        raise NotImplementedError


def base_env():
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QT_", "WAYLAND_", "XDG_", "DBUS_", "WLR_", "SWAY"))
           and k not in ("DISPLAY", "XAUTHORITY")}
    env["HOME"] = tempfile.gettempdir()  # nobody's own is /nonexistent
    return env


# ---------------------------------------------------------------- X11 on Xvfb


class XClient(X):
    def pointer(self):
        self._request(38, 0, struct.pack("<I", self.root))
        return struct.unpack_from("<hh", self._reply(), 16)

    def translate(self, window):
        self._request(40, 0, struct.pack("<IIhh", window, self.root, 0, 0))
        return struct.unpack_from("<hh", self._reply(), 12)

    def clients(self):
        """The window manager's clients that are viewable, with their client areas."""
        raw = self.property(self.root, "_NET_CLIENT_LIST")
        if not raw:
            return [Win(t.id, t.title, t.x, t.y, t.w, t.h) for t in self.windows()
                    if not t.override]
        found = []
        for wid in struct.unpack(f"<{len(raw) // 4}I", raw):
            try:
                self._request(3, 0, struct.pack("<I", wid))
                if self._reply()[26] != 2:
                    continue
                self._request(14, 0, struct.pack("<I", wid))
                width, height = struct.unpack_from("<HH", self._reply(), 16)
                x, y = self.translate(wid)
                # What the window manager shows: kwin numbers namesakes there.
                title = (self.property(wid, "_NET_WM_VISIBLE_NAME")
                         or self.property(wid, "_NET_WM_NAME") or self.property(wid, "WM_NAME")
                         or b"")
            except XError as e:
                if e.code == 3:
                    continue
                raise
            found.append(Win(wid, title.decode("utf-8", "replace"), x, y, width, height))
        return found


class XdoInput:
    """Clicks and keys through xdotool, for a desktop whose game is an X
    client: its xdo runs xdotool on the right display, its move puts the
    pointer there."""

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdo("click", button)

    def key(self, *names):
        self.xdo("key", "--delay", 30, *names)

    def type(self, text):
        self.xdo("type", text)


class XDesktop(XdoInput, Desktop):
    """Xvfb with a window manager; the game on Qt's xcb plugin; xdotool."""

    wm = []
    settle = 1.0

    def up(self):
        if not all(shutil.which(p) for p in ("Xvfb", "xdotool", "wmctrl", self.wm[0])):
            raise Unavailable(f"needs Xvfb, xdotool, wmctrl and {self.wm[0]}")
        x11_socket_folder()
        self.session = Session(self.game_path, self.shots, SCREEN, round(96 * self.scale))
        self.session.log = self.log
        self.session.start_xvfb()
        self.x = XClient(self.session.display)
        self.make_runtime()
        self.start_wm()
        # Up once it has taken over: EWMH says so on the root window.
        deadline = time.monotonic() + 20
        while not self.x.property(self.x.root, "_NET_SUPPORTING_WM_CHECK"):
            if self.procs[-1].poll() is not None or time.monotonic() > deadline:
                with open(self.log("wm"), errors="replace") as log:
                    tail = log.read()[-300:].strip().replace("\n", " | ")
                raise Unavailable(f"{self.wm[0]} did not take the screen: {tail}")
            time.sleep(0.1)
        time.sleep(self.settle)  # its first frame and panels settle

    def start_wm(self):
        self.spawn("wm", self.wm, self.display_env())

    def display_env(self):
        env = self.session_env()
        env["DISPLAY"] = f":{self.session.display}"
        return env

    def game_env(self):
        env = self.display_env()
        env["QT_QPA_PLATFORM"] = "xcb"
        return env

    def clients(self):
        return self.x.clients()

    def screenshot(self):
        return self.x.grab()

    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.display_env(), check=True,
                       timeout=10, stdout=subprocess.DEVNULL)

    def move(self, x, y):
        if self.x.pointer() != (x, y):  # xdotool's --sync would wait for a move forever
            self.xdo("mousemove", "--sync", x, y)


    def close(self, win):
        # As the close button does: the window manager asks the client.
        subprocess.run(["wmctrl", "-i", "-c", hex(win.id)], env=self.display_env(), check=True,
                       timeout=10)

    def down(self):
        super().down()
        if getattr(self, "x", None):
            self.x.close()
        if getattr(self, "session", None):
            self.session.stop()


class Openbox(XDesktop):
    kind = "openbox"
    wm = ["openbox", "--sm-disable"]


class KwinX11(XDesktop):
    kind = "kwin_x11"
    wm = ["kwin_x11"]

    def start_wm(self):
        env = self.display_env()
        env["KWIN_COMPOSE"] = "N"  # no OpenGL to composite with here
        self.spawn("wm", self.wm, env)


class GnomeX11(XDesktop):
    kind = "gnome_x11"
    wm = ["gnome-shell", "--x11", "--replace", "--sm-disable"]
    settle = 3.0  # the shell's start-up animation

    def start_wm(self):
        # The shell gives up without a system bus to look for logind on: a
        # private one, that only it sees.
        env = self.display_env()
        env.update(GSETTINGS_BACKEND="memory",
                   DBUS_SYSTEM_BUS_ADDRESS=self.start_bus("system-bus", "system_bus_socket"))
        self.spawn("wm", self.wm, env)

    def up(self):
        super().up()
        # The shell starts in its overview, which takes the first click given
        # to any window: out of it, as a player would.
        self.key("Escape")
        time.sleep(1)


class I3(XDesktop):
    """A tiling window manager on X11: it tiles what may be resized."""

    kind = "i3"
    wm = ["i3"]

    def start_wm(self):
        config = os.path.join(self.runtime_dir, "i3.conf")
        with open(config, "w") as f:
            f.write("font pango:DejaVu Sans 8\n")  # no bar, no wizard, the defaults else
        self.spawn("wm", ["i3", "-c", config], self.display_env())


# ---------------------------------------------------------------- Wayland


class WaylandDesktop(Desktop):
    """A compositor as an unprivileged user; the game as that user on Qt's
    Wayland plugin."""

    socket_name = "wayland-tamborel"

    def user(self):
        return unprivileged()

    def up(self):
        missing = [p for p in self.needs if not shutil.which(p)]
        if missing:
            raise Unavailable("needs " + ", ".join(missing))
        x11_socket_folder()
        self.make_runtime()
        self.start_compositor()
        deadline = time.monotonic() + 20
        path = os.path.join(self.runtime_dir, self.socket_name)
        while not self.ready(path):
            if self.procs[-1].poll() is not None or time.monotonic() > deadline:
                with open(self.log("compositor"), errors="replace") as log:
                    tail = log.read()[-400:].strip().replace("\n", " | ")
                raise Unavailable(f"{self.kind} did not come up: {tail}")
            time.sleep(0.1)
        time.sleep(0.5)

    def ready(self, path):
        return os.path.exists(path)

    def wl_env(self):
        env = self.session_env()
        env["WAYLAND_DISPLAY"] = self.socket_name
        return env

    def game_env(self):
        env = self.wl_env()
        env["QT_QPA_PLATFORM"] = "wayland"
        return env

    def tool(self, *args, env=None):
        r = subprocess.run(list(args), env=env or self.wl_env(), capture_output=True, timeout=15,
                           **({"user": self.user().pw_uid, "group": self.user().pw_gid,
                               "extra_groups": []} if self.user() else {}))
        if r.returncode != 0:
            raise RuntimeError(f"{args[0]}: status {r.returncode}: "
                               + r.stderr.decode(errors="replace")[-300:])
        return r.stdout


class Sway(WaylandDesktop):
    kind = "sway"
    needs = ("sway", "swaymsg", "grim", "wtype")

    def start_compositor(self):
        config = os.path.join(self.runtime_dir, "config")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    f"output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]} position 0 0"
                    f" scale {self.scale}\n"
                    "seat seat0 fallback true\n")
        os.chmod(config, 0o644)
        env = self.wl_env()
        env.pop("WAYLAND_DISPLAY")
        env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                   SWAYSOCK=os.path.join(self.runtime_dir, "sway.sock"))
        self.spawn("compositor", ["sway", "-c", config], env, self.user())

    def ready(self, path):
        # sway names its own socket (wayland-1, ...): take the one it made.
        names = [n for n in os.listdir(self.runtime_dir) if n.startswith("wayland-")
                 and not n.endswith(".lock")]
        if names and os.path.exists(os.path.join(self.runtime_dir, "sway.sock")):
            self.socket_name = names[0]
            return True
        return False

    def wl_env(self):
        env = super().wl_env()
        env["SWAYSOCK"] = os.path.join(self.runtime_dir, "sway.sock")
        return env

    def up(self):
        super().up()
        self.input = wlinput.VirtualInput(os.path.join(self.runtime_dir, self.socket_name),
                                          *SCREEN)

    def down(self):
        if getattr(self, "input", None):
            self.input.close()
        super().down()

    def msg(self, *args):
        return self.tool("swaymsg", *map(str, args))

    def clients(self):
        tree = json.loads(self.tool("swaymsg", "-r", "-t", "get_tree"))
        found = []

        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("pid") and child.get("visible", True):
                    r, c = child["rect"], child["window_rect"]
                    s = self.scale
                    found.append(Win(child["id"], child.get("name") or "",
                                     round((r["x"] + c["x"]) * s), round((r["y"] + c["y"]) * s),
                                     round(c["width"] * s), round(c["height"] * s)))
                walk(child)
        walk(tree)
        return found

    def screenshot(self):
        t0 = time.monotonic()
        raw = self.tool("grim", "-t", "ppm", "-")
        return read_ppm(raw, (t0 + time.monotonic()) / 2)

    # swaymsg's cursor commands move the seat's cursor, but a seat without a
    # pointer device gives clients no wl_pointer to hear them: a virtual one.
    def move(self, x, y):
        self.input.move(x, y)

    def click(self, x, y, button=1):
        self.input.click(x, y, button)

    def key(self, *names):
        for name in names:
            self.input.key(name)

    def type(self, text):
        self.key(*text)

    def close(self, win):
        self.msg(f"[con_id={win.id}]", "kill")


class Weston(WaylandDesktop):
    kind = "weston"
    scales = (1.0,)  # weston 10 scales outputs by whole numbers only
    needs = ("weston", "weston-screenshooter")
    native_input = can_close = False
    frame_known = False

    def start_compositor(self):
        self.spawn("compositor", ["weston", "--backend=headless-backend.so",
                                  f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
                                  f"--socket={self.socket_name}", "--idle-time=0",
                                  "--use-pixman",  # the default renderer draws nothing
                                  "--debug"],  # lets weston-screenshooter in
                   self.wl_env(), self.user())

    def clients(self):
        raise NotChecked("weston lists its windows to no outside client")

    def screenshot(self):
        folder = tempfile.mkdtemp(prefix="tamborel-shot-", dir=self.runtime_dir)
        if self.user():
            os.chown(folder, self.user().pw_uid, self.user().pw_gid)
        t0 = time.monotonic()
        subprocess.run(["weston-screenshooter"], env=self.wl_env(), cwd=folder, timeout=15,
                       capture_output=True,
                       **({"user": self.user().pw_uid, "group": self.user().pw_gid,
                           "extra_groups": []} if self.user() else {}))
        names = [n for n in os.listdir(folder) if n.endswith(".png")]
        if not names:
            raise RuntimeError("weston-screenshooter wrote no picture")
        with open(os.path.join(folder, names[0]), "rb") as f:
            shot = read_png(f.read(), (t0 + time.monotonic()) / 2)
        shutil.rmtree(folder, ignore_errors=True)
        return shot

    def move(self, x, y):
        raise NotChecked("weston takes no injected pointer")

    click = key = type = close = move


class KwinWayland(WaylandDesktop):
    """kwin_wayland on its virtual backend, with an Xwayland on a display of
    our range; screenshots, the window list and the close through kwin's own
    D-Bus interfaces, input through its fake-input protocol."""

    kind = "kwin_wayland"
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
                                  str(round(SCREEN[0] / self.scale)), "--height",
                                  str(round(SCREEN[1] / self.scale)), "--scale", str(self.scale),
                                  "--socket",
                                  self.socket_name, "--xwayland", "--xwayland-fd",
                                  str(listener.fileno()), "--xwayland-display",
                                  f":{self.xdisplay}", "--xwayland-xauthority", self.xauthority],
                   env, self.user(), pass_fds=(listener.fileno(),))
        listener.close()

    def x_socket(self):
        """A listening X socket and its lock on a free display of our range."""
        for n in DISPLAYS:
            if _display_taken(n):
                continue
            try:
                fd = os.open(f"/tmp/.X{n}-lock", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                continue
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
            self.dbus = self.dbus or dbusclient.Bus(self.bus)
            self.dbus.call("org.kde.KWin", "/Scripting", "org.freedesktop.DBus.Peer", "Ping")
        except (OSError, dbusclient.DBusError):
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

    def game_env(self):
        env = self.wl_env()
        if self.platform == "xcb":
            env.pop("WAYLAND_DISPLAY")
            env.update(DISPLAY=f":{self.xdisplay}")
        env["QT_QPA_PLATFORM"] = self.platform
        return env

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
        except dbusclient.DBusError:  # where kwin 5.27 puts it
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
            found.append(Win(wid, " ".join(title), round(float(x) * s), round(float(y) * s),
                             round(float(w_) * s), round(float(h) * s)))
            found[-1].frame_y = round(float(top) * s)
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
    platform = "xcb"
    frame_known = True
    native_input = True

    def clients(self):
        # X clients' client areas from Xwayland itself, in kwin's logical pixels.
        if getattr(self, "x", None) is None:
            self.x = XClient(self.xdisplay)
        return [Win(c.id, c.title, round(c.x * self.scale), round(c.y * self.scale),
                    round(c.w * self.scale), round(c.h * self.scale)) for c in self.x.clients()]

    def close(self, win):
        env = self.session_env()
        env["DISPLAY"] = f":{self.xdisplay}"
        subprocess.run(["wmctrl", "-i", "-c", hex(win.id)], env=env, check=True, timeout=10)

    def down(self):
        if getattr(self, "x", None):
            self.x.close()
            self.x = None
        super().down()

    def xdo(self, *args):
        env = self.session_env()
        env["DISPLAY"] = f":{self.xdisplay}"
        subprocess.run(["xdotool", *map(str, args)], env=env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL)

    def move(self, x, y):
        self.xdo("mousemove", round(x / self.scale), round(y / self.scale))
        time.sleep(0.05)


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
                                  "--virtual-monitor", f"{SCREEN[0]}x{SCREEN[1]}",
                                  "--wayland-display", self.socket_name], env, self.user())

    def ready(self, path):
        if not os.path.exists(path):
            return False
        try:
            self.dbus = self.dbus or dbusclient.Bus(self.bus)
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
            if props.get("is-hidden"):
                continue
            x = y = 0
            if props["height"] > 360:
                board = board_on_screen(self.grab())
                if board:
                    x, y = board.x, board.y
            found.append(Win(wid, props.get("title", ""), x, y, props["width"], props["height"]))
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
            shot = read_png(f.read(), (t0 + time.monotonic()) / 2)
        os.remove(written)
        return shot

    def move(self, x, y):
        # Relative motion alone needs no screen cast: into the bottom-right
        # corner once, where the shell stops the pointer (the top-left one
        # opens its overview), then by differences.
        if self.pointer is None:
            self.remote("NotifyPointerMotionRelative", "dd", (4 * SCREEN[0], 4 * SCREEN[1]))
            self.pointer = (SCREEN[0] - 1, SCREEN[1] - 1)
        self.remote("NotifyPointerMotionRelative", "dd",
                    (x - self.pointer[0], y - self.pointer[1]))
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


DESKTOPS = {d.kind: d for d in (Openbox, KwinX11, GnomeX11, I3, Sway, Weston, KwinWayland,
                                KwinXwayland, GnomeWayland)}


# ---------------------------------------------------------------- what is checked


def is_ours(c):
    # kwin tells windows of one caption apart by a suffix: "Tamborel <2>". The
    # board must not get one; the prompt, titled as the board, may.
    return c.title == "Tamborel" or c.title.startswith("Tamborel <")


def is_splash(c, scale):
    # Untitled on every property a desktop reads, so that it is no namesake of
    # the board's; older builds left Qt's fallback, the program's name.
    return (c.title in ("", "Tamborel")) and 300 * scale < c.w < 560 * scale


def title_problem(win):
    """The name the desktop shows on the board's title bar, if it is not
    exactly the game's."""
    return None if win.title == "Tamborel" else f"the board is shown as {win.title!r}"


def board_on_screen(shot):
    """Where no window list is to be had: the board's client from its top-left
    brick, whose white border starts the client; it reaches at least to the
    screen's edges."""
    for y in range(0, shot.h, 4):
        hits = shot.find(GREEN, 0, y, shot.w, 1)
        if hits:
            x0 = hits[0][0]
            y0 = y
            while y0 > 0 and shot.rgb(x0, y0 - 1) == GREEN:
                y0 -= 1
            x0, y0 = x0 - 1, y0 - 1
            return Win(0, "Tamborel", x0, y0, shot.w - x0, shot.h - y0)
    return None


def find_board(d, check, timeout):
    """The board's client: titled Tamborel and taller than the splash, once its
    place holds still (a tiling desktop frames a new window a moment later)."""
    return settled(d, d.window(check, lambda c: is_ours(c) and c.h > 360 * d.scale, timeout,
                               "showing the board"))


def settled(d, win):
    """The window once its place holds still for a moment."""
    for _ in range(20):
        time.sleep(0.15)
        now = next((c for c in d.clients() if c.id == win.id), win)
        if (now.x, now.y, now.w, now.h) == (win.x, win.y, win.w, win.h):
            break
        win = now
    return win


def reddish(rgb):
    # Red, or a one-pixel red line smoothed over two rows at a fractional scale.
    r, g, b = rgb
    return r >= 200 and g <= 130 and b <= 140


def board_scale(shot, win):
    """Screen pixels to a board pixel, from the red line over the status strip,
    which spans the board's width: (f, the line's row), or None."""
    best = None
    for y in range(win.y + win.h // 2, min(win.y + win.h, shot.h)):
        row = [reddish(shot.rgb(x, y)) for x in range(max(win.x, 0), min(win.x + win.w, shot.w))]
        runs = [r for r in red_runs(row) if r[0] <= 2]
        if runs and (best is None or runs[0][1] > best[1]):
            best = (y, runs[0][1])
            if runs[0][1] > win.w * 0.9:
                break
    if not best or best[1] < 300:
        return None
    return best[1] / BOARD_W, best[0]


def look_problems(b, shot, seen=lambda x, y: True):
    """The board's pieces where its layout puts them, probed at their middles;
    only those at board points `seen` says are on the screen."""
    problems = []
    for k in range(27):
        r, c = divmod(k, 9)
        x, y = 104 * c + 52, 96 - 48 * r + 24
        if seen(x, y) and b.rgb(shot, x, y) != GREEN:
            problems.append(f"brick {k} missing")
    for name, (x, y) in (("ball", (BALL_HOME[0] + 12, BALL_HOME[1] + 12)),
                         ("paddle", (PADDLE_HOME + 8, PADDLE_TOP + 8))):
        if seen(x, y) and b.rgb(shot, x, y) != RED:
            problems.append(f"no {name} at {x}, {y}: {b.rgb(shot, x, y)}")
    shown = [b.rgb(shot, x + 12, y + 12) == RED for x, y in MARKERS if seen(x + 12, y + 12)]
    if not all(shown):
        problems.append(f"markers shown: {shown}")
    samples = [b.rgb(shot, x, y) for x in range(10, 920, 60) for y in range(170, 600, 60)
               if seen(x, y)]
    if not all(bl >= 200 and bl > r + 15 and g > r for r, g, bl in samples):
        problems.append("background not light blue")
    return problems


def fit_scale(d, shot):
    """Screen pixels to a board pixel where the game fits the board to the
    whole output, knowing no frame or panel round it: the desktop's scale, or
    less where the board would not fit."""
    return min(d.scale, shot.w / BOARD_W, shot.h / BOARD_H)


def bricks_scale(shot, win, f):
    """Screen pixels to a board pixel off the top row of bricks: the ninth
    starts 832 board pixels right of the first. f, about the scale, finds the
    row. 0 if the row is not there."""
    row = win.y + round(24 * f)
    if not 0 <= row < shot.h:
        return 0
    runs = red_runs([shot.rgb(x, row) == GREEN for x in range(max(win.x, 0), shot.w)])
    return (runs[8][0] - runs[0][0]) / 832 if len(runs) >= 9 else 0


def scale_of(d, shot, win):
    if not d.frame_known:  # as unframed_problems judges it
        f, measured = fit_scale(d, shot), bricks_scale(shot, win, fit_scale(d, shot))
        return measured if 0 < measured < f - 0.005 else f if measured else None
    found = board_scale(shot, win)
    return found[0] if found else None


def box_problems(b, shot):
    """The score box's four borders, each a dark line along most of its side.
    Each is looked for a few device pixels either side of where the measured
    scale puts it: that scale, taken off the red line, can be a pixel or two
    out at the bottom of the board."""
    x, y, bw, bh = SCORE_BOX
    (left, top), (right, bottom) = b.at(x, y), b.at(x + bw - 1, y + bh - 1)
    reach = 4
    problems = []

    def dark_at(px, py):
        return 0 <= px < shot.w and 0 <= py < shot.h and dark(shot.rgb(px, py))

    def along(start, end):  # the middle four fifths of a side
        cut = (end - start) // 10
        return range(start + cut, end - cut + 1)
    for side, at, span, vertical in (("left", left, along(top, bottom), True),
                                     ("right", right, along(top, bottom), True),
                                     ("top", top, along(left, right), False),
                                     ("bottom", bottom, along(left, right), False)):
        best = max(sum(dark_at(c, t) if vertical else dark_at(t, c) for t in span)
                   for c in range(at - reach, at + reach + 1))
        if best < 0.9 * len(span):
            where = (at, (top + bottom) // 2) if vertical else ((left + right) // 2, at)
            problems.append(f"score box has no {side} border at {where}: "
                            f"{best} of {len(span)} pixels along it dark")
    return problems


def unframed_problems(d, shot, win, in_play):
    """A native Wayland window on a floating compositor: the game is told the
    output, not the panels or the title bar the compositor then puts round and
    above it. What it can know is judged: the board at the scale that fits the
    output whole, in its proportions, and what of it is on the screen. Where
    the compositor's placing cuts it, that is noted as not checked."""
    f = fit_scale(d, shot)
    problems = []
    # Measured on the top row of bricks: the red line may lie off the
    # screen, or under the paddle's edge.
    measured = bricks_scale(shot, win, f)
    # Less where the compositor gave a smaller window (GNOME's shell shrinks
    # one to the room below its top bar): the board then fits that.
    if not f / 2 < measured < f + 0.02:
        problems.append(f"the board at {measured:.3f}, not at most {f:.3f}, the scale that fits "
                        f"the {shot.w}x{shot.h} output")
        return problems
    if measured < f - 0.005:  # the bricks measure to a pixel
        f = measured
    b = FittedBoard(d, win, f)

    def seen(x, y):
        px, py = b.at(x, y)
        return 0 <= px < shot.w and 0 <= py < shot.h
    # A few pixels' slack: the scale measured on the bricks is a little out.
    corner = b.at(BOARD_W - 1, BOARD_H - 1)
    if not (seen(0, 0) and corner[0] < shot.w + 6 and corner[1] < shot.h + 6):
        problems.append(f"the board at {f:.3f} ({BOARD_W * f:.0f}x{BOARD_H * f:.0f}"
                        f"+{win.x}+{win.y}) reaches past the screen")
    # The title bar above the client on the screen: kwin tells where its frame
    # starts; elsewhere the client must leave a title bar's room above it.
    frame_top = getattr(win, "frame_y", None)
    if frame_top is not None and frame_top < 0:
        problems.append(f"the title bar starts at y {frame_top}, off the top of the screen")
    elif frame_top is None and win.y < TITLE_ROOM * d.scale:
        problems.append(f"the client's top at y {win.y} leaves no room for a title bar above it")
    if not in_play:
        problems += look_problems(b, shot, seen)
    bottom = b.at(LINE2_X, BOARD_H - 1)
    if seen(LINE2_X, BOARD_H - 1) and not any(reddish(shot.rgb(bottom[0] + dx, bottom[1]))
                                                for dx in (-1, 0, 1)):
        problems.append(f"the status strip's last row missing at {bottom}")
    x, y, bw, bh = SCORE_BOX
    if seen(x, y) and seen(x + bw, y + bh + 4):
        problems += box_problems(b, shot)
    return problems


def whole_board(d, shot, win, in_play=False):
    """Problems with the board as shown, or []: every piece at one scale, the
    status strip whole to its last row, the score box with all four borders,
    and the board inside its client and on the screen. In play only the
    status strip and score box are judged: ball, paddle and bricks move."""
    problems = []
    if not d.frame_known:
        return problems + unframed_problems(d, shot, win, in_play)
    if not (0 <= win.x and 0 <= win.y and win.x + win.w <= shot.w and win.y + win.h <= shot.h):
        problems.append(f"client {win} not wholly on the {shot.w}x{shot.h} screen")
    found = board_scale(shot, win)
    if not found:
        return problems + ["no red line over the status strip"]
    f, _ = found
    b = FittedBoard(d, win, f)
    if win.x + BOARD_W * f > shot.w + 1.5 or win.y + BOARD_H * f > shot.h + 1.5 \
            or win.x < 0 or win.y < 0:
        problems.append(f"the board at {f:.3f} ({BOARD_W * f:.0f}x{BOARD_H * f:.0f}"
                        f"+{win.x}+{win.y}) is cut by the screen's edge")
        return problems
    if BOARD_H * f > win.h + 1.5 or BOARD_W * f > win.w + 1.5:
        problems.append(f"the board at {f:.3f} ({BOARD_W * f:.0f}x{BOARD_H * f:.0f}) is cut by its "
                        f"{win.w}x{win.h} client")
        return problems
    if not in_play:
        problems += look_problems(b, shot)
    # The status strip: the line between score and markers reaches the board's last row.
    bottom = b.at(LINE2_X, BOARD_H - 1)
    if not any(reddish(shot.rgb(bottom[0] + dx, bottom[1])) for dx in (-1, 0, 1)):
        problems.append(f"the status strip's last row missing at {bottom}")
    problems += box_problems(b, shot)
    return problems


def menu_shown(before, after, near, scale):
    """The popup's rectangle if one opened near the pointer: a changed, light
    area with two bands of text; else None."""
    x0, y0 = max(near[0] - round(300 * scale), 0), max(near[1] - round(300 * scale), 0)
    x1, y1 = min(near[0] + round(300 * scale), after.w), min(near[1] + round(300 * scale), after.h)
    changed = []
    for y in range(y0, y1, 2):
        a = before.crop(x0, y, x1 - x0, 1)
        b = after.crop(x0, y, x1 - x0, 1)
        if a != b:
            # A compositor that scales an X window smooths it anew on each
            # frame, a unit or so off here and there: not a change.
            xs = [x0 + i // 4 for i in range(0, len(a), 4)
                  if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 24]
            if xs:
                changed.append((min(xs), y, max(xs)))
    if not changed:
        return None
    left, right = min(c[0] for c in changed), max(c[2] for c in changed)
    top, bottom = changed[0][1], changed[-1][1]
    if not (40 * scale <= right - left <= 400 * scale and 25 * scale <= bottom - top <= 200 * scale):
        return None
    bands = []
    for y in range(top, bottom + 1):
        if any(dark(after.rgb(x, y)) for x in range(left + 3, right - 2)):
            if bands and y <= bands[-1][1] + 3:
                bands[-1][1] = y
            else:
                bands.append([y, y])
    if len(bands) < 2:
        return None
    return (left, top, right - left + 1, bottom - top + 1), bands


def prompt_drawn(d, check, box):
    """Waits until the listed prompt is on the screen (a desktop may fade a new
    window in): most of its area the dialog's neutral grey, not the board."""
    if not d.places_known:
        d.grab()
        return

    def grey(shot):
        points = [(box.x + box.w * i // 10, box.y + box.h * j // 10)
                  for i in range(1, 10) for j in range(1, 10)]
        inside = [shot.rgb(*p) for p in points if 0 <= p[0] < shot.w and 0 <= p[1] < shot.h]
        return sum(min(c) >= 200 and max(c) - min(c) <= 8 for c in inside) > len(points) // 2
    d.wait_for(check, lambda: grey(d.grab()), 3, "drawn on the screen")


def splash_and_board(d, check):
    """The splash, a click on its frame, the board whole; (board window, board)."""
    launched = d.launch()
    if d.native_input and d.places_known:
        splash = d.window(f"{check}-splash", lambda c: is_splash(c, d.scale), 20)
        seen = time.monotonic()
        # GNOME's shell moves a new window below its top bar a moment later.
        splash = settled(d, splash)
        ok(f"{d.label} {check}-splash", f"{splash} after {seen - launched:.2f} s")
        time.sleep(0.3)  # its first frame
        # The frame's own surface, between the logo and the rights notice.
        clicked = time.monotonic()
        d.click(splash.x + round(splash.w * 0.16), splash.y + round(splash.h * 0.76))
        try:
            win = find_board(d, f"{check}-handover-on-click", 3)
        except CheckFailed as e:
            d.fail_on(e.check, f"{str(e).split(': ', 1)[1]}; the board waits for the countdown")
            win = find_board(d, f"{check}-board", HANDOVER_S + 2)
        ok(f"{d.label} {check}-handover", f"{win} {time.monotonic() - clicked:.2f} s after "
           "the click on the splash frame")
    else:
        try:  # the countdown hands over
            win = find_board(d, f"{check}-board", HANDOVER_S + 3)
        except NotChecked:
            win = d.wait_for(f"{check}-board", lambda: board_on_screen(d.grab()),
                             HANDOVER_S + 3, "showing the board")
        ok(f"{d.label} {check}-handover", f"{win} {time.monotonic() - launched:.2f} s after "
           "the start")

    try:
        problem = title_problem(settled(d, win))
        if problem:
            d.grab()
            d.fail_on(f"{check}-title", problem)
        else:
            ok(f"{d.label} {check}-title", "the board is shown as 'Tamborel'")
    except NotChecked as e:
        d.not_checked(f"{check}-title", str(e))

    def drawn():
        shot = d.grab()
        problems = whole_board(d, shot, win)
        return None if problems else shot
    try:
        shot = d.wait_for(f"{check}-whole-board", drawn, 5, "shown whole")
        d.keep(f"{check}-board", shot)
        ok(f"{d.label} {check}-whole-board", f"{win}, {scale_of(d, shot, win):.3f} screen "
           "pixels to a board pixel: bricks, paddle, ball, markers, status strip and score "
           "box borders")
    except CheckFailed:
        shot = d.last_shot
        d.fail_on(f"{check}-whole-board", "; ".join(whole_board(d, shot, win)))
        if not scale_of(d, shot, win):
            d.fail(f"{check}-whole-board", "no board to walk on")
    return win, FittedBoard(d, win, scale_of(d, shot, win))


def run_a(d):
    """Board, menu, a serve by Space, the prompt, steering, the close."""
    win, b = splash_and_board(d, "a")
    if not d.native_input:
        if d.can_close:
            closed = time.monotonic()
            d.close(win)
            d.exit_within("a-close", CLOSE_S)
            ok(f"{d.label} a-close", f"status 0, {time.monotonic() - closed:.2f} s after the "
               "close")
        raise NotChecked(f"{d.kind} takes no injected input: the menu, prompt and steering"
                         + ("" if d.can_close else " and the close") + " not checked")
    before = d.grab()
    at = b.at(300, 400)
    d.click(*at, 3)
    menu = d.wait_for("a-menu", lambda: menu_shown(before, d.grab(), at, d.scale), 5,
                      "showing the popup menu")
    d.keep("a-menu")
    ok(f"{d.label} a-menu", f"{menu[0]} with {len(menu[1])} entries at the right-click")
    d.key("Escape")
    d.wait_for("a-menu-gone", lambda: not menu_shown(before, d.grab(), at, d.scale), 3, "gone")

    d.key("space")  # the paddle has the focus
    box = d.window("a-prompt", lambda c: is_ours(c) and c.id != win.id, 5,
                   "showing the prompt after Space")
    prompt_drawn(d, "a-prompt", box)
    d.keep("a-prompt")
    ok(f"{d.label} a-prompt", f"{box} after Space")
    d.type("m")
    d.key("Return")
    d.wait_for("a-prompt-answered", lambda: not any(c.id == box.id for c in d.clients()), 5,
               "gone after its answer")

    for x in (150, 700):
        d.move(*b.at(x, 400))
        d.wait_for("a-steering", lambda: abs((b.paddle(d.grab()) or -99) - (x - 700 / 15)) <= 2,
                   3, f"steering the paddle to {x - 47}")
    ok(f"{d.label} a-steering", "paddle left edge at pointer x - 700 twips")
    # The paddle's and ball's repaints must leave the strip and score box whole.
    time.sleep(0.5)
    problems = whole_board(d, d.grab(), win, in_play=True)
    if problems:
        d.fail_on("a-strip-after-play", "; ".join(problems))
    else:
        d.keep("a-after-play")
        ok(f"{d.label} a-strip-after-play", "status strip and score box borders whole")

    closed = time.monotonic()
    d.close(win)
    d.exit_within("a-close", CLOSE_S)
    ok(f"{d.label} a-close", f"status 0, {time.monotonic() - closed:.2f} s after the close")


def run_b(d):
    """The prompt by a click, then the desktop's close while it is open."""
    if not d.native_input:
        raise NotChecked(f"{d.kind} takes no injected input: a close during the prompt "
                         "not checked")
    win, b = splash_and_board(d, "b")
    b.press_paddle()
    box = d.window("b-prompt", lambda c: is_ours(c) and c.id != win.id, 5,
                   "showing the prompt after a click")
    prompt_drawn(d, "b-prompt", box)
    ok(f"{d.label} b-prompt", f"{box} after a click on the paddle")
    closed = time.monotonic()
    d.close(win)
    deadline = closed + CLOSE_S
    others = set()
    while d.game.poll() is None and time.monotonic() < deadline:
        try:
            others = {c.title for c in d.clients() if c.id not in (win.id, box.id)}
        except (RuntimeError, OSError):
            pass
        if others:
            d.grab()
            d.keep("b-close-during-prompt")
            d.fail("b-close-during-prompt", f"after the close a further window: {others}")
        time.sleep(0.05)
    if d.game.poll() is None:
        d.grab()
        d.keep("b-close-during-prompt")
    d.exit_within("b-close-during-prompt", max(deadline - time.monotonic(), 0.05))
    ok(f"{d.label} b-close-during-prompt",
       f"status 0, {time.monotonic() - closed:.2f} s after the close, no further window")


def walk(d):
    """Both runs on one desktop; (failed, lines of what was not checked)."""
    notes = []
    for run in (run_a, run_b):
        try:
            run(d)
        except NotChecked as e:
            notes.append(str(e))
            print(f"--   {d.label}: {e}", flush=True)
        finally:
            d.stop_game()
        # What passed without the desktop passed on a bare server: worth nothing.
        dead = [p.args[0] for p in d.procs if p.poll() is not None]
        if dead:
            d.fail(f"{run.__name__}-desktop-alive", f"{', '.join(dead)} ended during the run")
    return notes


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    game, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    wanted = sys.argv[3:] or list(DESKTOPS)
    prepare(shots)
    in_ci = os.environ.get("CI") == "true"
    failures, unavailable = [], []
    for name in wanted:
        kind, _, scale = name.partition("@")
        if kind not in DESKTOPS:
            sys.exit(f"desktops.py: no desktop {kind!r}; there are {', '.join(DESKTOPS)}")
        cls = DESKTOPS[kind]
        for sc in ([float(scale) / 100] if scale else cls.scales):
            d = cls(game, shots, sc)
            print(f"-- {d.label}", flush=True)
            try:
                d.up()
                walk(d)
                if d.failed:
                    failures.append(d.label)
            except Unavailable as e:
                print(f"UNAVAILABLE {d.label}: {e}", flush=True)
                unavailable.append((d.label, kind))
            except CheckFailed as e:
                print(f"FAIL {d.label} {e}", flush=True)
                if e.shot:
                    d.keep(f"FAIL-{e.check}", e.shot)
                failures.append(d.label)
            except Exception as e:  # a tool or server let us down
                traceback.print_exc()
                print(f"FAIL {d.label} error: {type(e).__name__}: {e}", flush=True)
                failures.append(d.label)
            finally:
                d.down()
    for label, kind in unavailable:
        if in_ci and kind in CAME_UP_HERE:
            failures.append(f"{label} (came up where this layer was written)")
    if failures:
        print("failed: " + ", ".join(failures), flush=True)
        print(f"     screens and logs in {shots}", flush=True)
        return 1
    print("all checks passed" + (f"; not up here: {', '.join(u for u, _ in unavailable)}"
                                 if unavailable else ""), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
