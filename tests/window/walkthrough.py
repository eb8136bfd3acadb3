#!/usr/bin/env python3
"""Tamborel as a player meets it: the built game in a real X session.

Starts Xvfb (no window manager) on a free display, runs the game in it three
times, drives it with xdotool and reads what it shows back as pixels:

  1. start-up and hand-over after the countdown, the board's look, a serve at
     medium speed, the menu's Reset, a whole game of three lost balls, Exit;
  2. a click on the splash frame, then an answer the prompt refuses;
  3. closing the board as a window manager's close button does.

With "screens" as a third argument it walks the game instead on the screens
that cut the board off unless it is placed and scaled to fit: 1024 x 768, and
1366 x 768 at 125 % (Xft.dpi 120): the splash and the board on the screen
whole, in proportion, the look, a serve at hard, steering, a whole game, the
score box at the game's end, Exit. Then three more: 1280 x 1024 at
QT_SCALE_FACTOR 1.5, where the windows must stay on the screen to the last
device pixel; the screen's free area shrinking under the board in play and
growing back (Debian's Xvfb cannot change its size through RandR: the work
area is what a desktop's panel or a smaller screen changes for the game just
the same); and a tile of i3 at 125 % smaller than the board at its scale.

Usage: walkthrough.py TAMBOREL SHOT_DIR [screens]. When a check fails, the
screen it judged is left in SHOT_DIR as CHECK.png, beside the logs of Xvfb and
the game. TAMBOREL_TEST_DISPLAYS=FIRST-LAST picks the X displays it may use.

Board coordinates below are client pixels of the board at 1x (15 twips each).
"""

import ctypes
import os
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import time
import traceback
import zlib

SCREEN_W, SCREEN_H = 1280, 1024


def _displays(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


# TAMBOREL_TEST_DISPLAYS=FIRST-LAST: the X display numbers to choose from.
DISPLAYS = _displays(os.environ.get("TAMBOREL_TEST_DISPLAYS", "120-139"))

# What the player should see, in board pixels.
BOARD_POS, BOARD_SIZE = (161, 36), (928, 720)
SPLASH_CLIENT, SPLASH_EDGE = (486, 278), 3  # the client, and the edge drawn round it
SPLASH_SIZE = (SPLASH_CLIENT[0] + 2 * SPLASH_EDGE, SPLASH_CLIENT[1] + 2 * SPLASH_EDGE)
RED, GREEN, WHITE = (255, 0, 0), (0, 128, 0), (255, 255, 255)
BALL_HOME = (456, 624)  # top-left of the 25 px ball on the paddle
BALL_SIZE = 25
PADDLE_HOME, PADDLE_W, PADDLE_TOP, PADDLE_H = 408, 121, 648, 16
MARKERS = [(736, 680), (800, 680), (864, 680)]
LINE1_Y, LINE2_X = 664, 408
SCORE_BOX = (264, 672, 57, 41)
PERIOD_S = 0.015  # one tick of the game's timers
STEP_PX = 10  # medium: 150 twips per tick on both axes
HANDOVER_S = 6.0


class CheckFailed(Exception):
    def __init__(self, check, message, shot=None):
        super().__init__(f"{check}: {message}")
        self.check, self.shot = check, shot


# ---------------------------------------------------------------- X client
# Just enough of the X protocol for what xdotool does not do: grab pixels,
# list the top-level windows with their titles, and send WM_DELETE_WINDOW.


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


class Shot:
    """A grab of part of the screen; coordinates are the screen's."""

    def __init__(self, x, y, w, h, data, when):
        self.x, self.y, self.w, self.h, self.data, self.when = x, y, w, h, data, when

    def rgb(self, x, y):
        i = ((y - self.y) * self.w + (x - self.x)) * 4
        b, g, r = self.data[i : i + 3]
        return r, g, b

    def find(self, colour, x, y, w, h):
        """Every pixel of exactly this colour in the rectangle."""
        r, g, b = colour
        pattern = re.compile(b"(?=" + re.escape(bytes([b, g, r])) + b")")
        hits = []
        for row in range(y, y + h):
            start = ((row - self.y) * self.w + (x - self.x)) * 4
            line = self.data[start : start + w * 4]
            hits += [(x + m.start() // 4, row) for m in pattern.finditer(line)
                     if m.start() % 4 == 0]
        return hits

    def crop(self, x, y, w, h):
        rows = []
        for row in range(y, y + h):
            start = ((row - self.y) * self.w + (x - self.x)) * 4
            rows.append(self.data[start : start + w * 4])
        return b"".join(rows)

    def save_png(self, path):
        rgb = bytearray(self.w * self.h * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = self.data[2::4], self.data[1::4], self.data[0::4]
        stride = self.w * 3
        raw = b"".join(b"\0" + rgb[i : i + stride] for i in range(0, len(rgb), stride))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body)))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n"
                    + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def red_runs(row):
    """(start, length) of each run of True in `row`."""
    runs, x = [], 0
    while x < len(row):
        if row[x]:
            start = x
            while x < len(row) and row[x]:
                x += 1
            runs.append((start, x - start))
        x += 1
    return runs


def prepare(shots):
    """Empties the screenshot folder of an earlier run, and lets a signal end
    the run through the usual clean-up of its X server and game."""
    os.makedirs(shots, exist_ok=True)
    for old in os.listdir(shots):
        if old.endswith((".png", ".log")):
            os.remove(os.path.join(shots, old))

    def interrupted(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, interrupted)


def passed(shots):
    """A walk that passed keeps no logs; status 0."""
    for name in os.listdir(shots):
        if name.endswith(".log"):
            os.remove(os.path.join(shots, name))
    print("all checks passed")
    return 0


def bbox(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def dark(rgb):
    return max(rgb) < 110  # text ink, not the red of the paddle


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


# ---------------------------------------------------------------- the session


def _die_with_parent():
    # If this script is killed outright, what it started goes with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def _display_taken(n):
    try:
        with open(f"/tmp/.X{n}-lock") as f:
            if _alive(int(f.read().strip())):
                return True
    except (OSError, ValueError):
        pass
    if os.path.exists(f"/tmp/.X11-unix/X{n}"):
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(f"/tmp/.X11-unix/X{n}")
            return True
        except OSError:
            pass
        finally:
            probe.close()
    return False


class Session:
    """One Xvfb for the whole walk, and the game runs started in it."""

    def __init__(self, game, shots, size=(SCREEN_W, SCREEN_H), dpi=96, depth=24):
        self.game_path, self.shots, self.depth = game, shots, depth
        self.size, self.dpi = size, dpi
        self.xvfb = self.game = self.x = self.wm = None
        self.display = None
        self.last_shot = None
        self.runs = 0

    def start_xvfb(self):
        for n in DISPLAYS:
            if _display_taken(n):
                continue
            ready_r, ready_w = os.pipe()
            with open(self.log("xvfb"), "wb") as log:
                proc = subprocess.Popen(
                    ["Xvfb", f":{n}", "-displayfd", str(ready_w), "-screen", "0",
                     f"{self.size[0]}x{self.size[1]}x{self.depth}", "-dpi", "96", "-nolisten", "tcp",
                     "-noreset"],  # so that the resources outlive the client that set them
                    pass_fds=(ready_w,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                    preexec_fn=_die_with_parent)
            os.close(ready_w)
            ready = select.select([ready_r], [], [], 15)[0] and os.read(ready_r, 16).strip()
            os.close(ready_r)
            if ready == str(n).encode():
                self.xvfb, self.display = proc, n
                self.x = self.connect()
                if self.x:
                    if self.dpi != 96:
                        self.x.set_resources(f"Xft.dpi:\t{self.dpi}\n")
                    return
            proc.kill()
            proc.wait()
            self.xvfb = None
        raise RuntimeError(f"no free X display in :{DISPLAYS[0]}..:{DISPLAYS[-1]}")

    def connect(self):
        # Another run may have raced us to this display: then try the next one.
        deadline = time.monotonic() + 5
        while True:
            try:
                return X(self.display)
            except OSError as e:
                if self.xvfb.poll() is not None or time.monotonic() > deadline:
                    print(f"Xvfb :{self.display} does not answer ({e}), trying another display")
                    return None
                time.sleep(0.1)

    def log(self, name):
        return os.path.join(self.shots, f"{name}.log")

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_")) and k != "XAUTHORITY"}
        env.update(DISPLAY=f":{self.display}", QT_QPA_PLATFORM="xcb")
        return env

    def launch(self, env=None, preexec=None):
        """Starts the game; env adds to or (with None values) takes from its
        environment, and preexec runs in the child just before it."""
        self.runs += 1
        environment = self.env()
        for k, v in (env or {}).items():
            if v is None:
                environment.pop(k, None)
            else:
                environment[k] = v

        def before():
            _die_with_parent()
            if preexec:
                preexec()

        with open(self.log(f"game-{self.runs}"), "wb") as log:
            self.game = subprocess.Popen([self.game_path], env=environment,
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                         preexec_fn=before)
        return time.monotonic()

    def stop_game(self):
        if self.game and self.game.poll() is None:
            self.game.terminate()
            try:
                self.game.wait(3)
            except subprocess.TimeoutExpired:
                self.game.kill()
                self.game.wait()
        self.game = None

    def stop(self):
        self.stop_game()
        if self.wm and self.wm.poll() is None:
            self.wm.terminate()
            try:
                self.wm.wait(3)
            except subprocess.TimeoutExpired:
                self.wm.kill()
                self.wm.wait()
        if self.x:
            self.x.close()
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()

    # -- input, as a player gives it
    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env(), check=True, timeout=10,
                       stdout=subprocess.DEVNULL)

    def move(self, x, y):
        self.xdo("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdo("click", button)

    def keys(self, *names):
        self.xdo("key", "--delay", 30, *names)

    # -- what is on the screen
    def grab(self, *area):
        self.last_shot = self.x.grab(*area)
        return self.last_shot

    def windows(self):
        return self.x.windows()

    def screen(self):
        """The whole screen for a failure report, if the X server still answers."""
        try:
            return self.x.grab() if self.x else None
        except (OSError, RuntimeError):
            return None

    def fail(self, check, message):
        raise CheckFailed(check, message, self.last_shot)

    def wait_for(self, check, probe, timeout, what, fresh=False):
        """Polls probe() until it returns something true. On a timeout the
        report shows the last shot probe() took, or with fresh a new one."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                if fresh:
                    self.grab()
                self.fail(check, f"after {timeout:.1f} s still not {what}")
            time.sleep(0.02)

    def wait_screen(self, check, test, timeout, what):
        """Grabs the screen until test(shot) holds; returns that shot."""
        def probe():
            shot = self.grab()
            return shot if test(shot) else None
        return self.wait_for(check, probe, timeout, what)

    def window(self, check, match, timeout=10, what="shown"):
        return self.wait_for(check, lambda: next((w for w in self.windows() if match(w)), None),
                             timeout, what, fresh=True)

    def gone(self, check, match, timeout=5):
        self.wait_for(check, lambda: not any(match(w) for w in self.windows()), timeout, "gone",
                      fresh=True)

    def exit_status(self, check, timeout=5):
        try:
            status = self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            self.last_shot = self.x.grab()
            self.fail(check, f"the game still runs {timeout} s later")
        if status != 0:
            with open(self.log(f"game-{self.runs}"), errors="replace") as log:
                self.fail(check, f"exit status {status}: {log.read()[-500:]}")
        self.game = None


def ok(check, detail=""):
    print(f"ok   {check}" + (f": {detail}" if detail else ""), flush=True)


# ---------------------------------------------------------------- the board as seen


class Board:
    def __init__(self, session, window):
        self.s, self.win = session, window

    def at(self, x, y):
        return self.win.x + x, self.win.y + y

    def grab(self):
        return self.s.grab()

    def rgb(self, shot, x, y):
        return shot.rgb(*self.at(x, y))

    def move(self, x, y):
        self.s.move(*self.at(x, y))

    def click(self, x, y, button=1):
        self.s.click(*self.at(x, y), button)

    def press_paddle(self):
        self.click(PADDLE_HOME + PADDLE_W // 2, PADDLE_TOP + PADDLE_H // 2)

    # -- pieces of the board in a shot
    def brick_problems(self, shot):
        problems = []
        for k in range(27):
            r, c = divmod(k, 9)
            x, y = 104 * c, 96 - 48 * r
            centre = self.rgb(shot, x + 52, y + 24)
            if centre != GREEN:
                problems.append(f"brick {k} missing: {centre}")
            elif self.rgb(shot, x, y + 24) != WHITE or self.rgb(shot, x + 52, y) != WHITE:
                problems.append(f"brick {k} has no white border")
        return problems

    def bricks_shown(self, shot):
        return sum(self.rgb(shot, 104 * (k % 9) + 52, 96 - 48 * (k // 9) + 24) == GREEN
                   for k in range(27))

    def markers(self, shot):
        return [self.rgb(shot, x + 12, y + 12) == RED for x, y in MARKERS]

    def paddle(self, shot):
        """(left, caption shown) of the red paddle, or None."""
        row = [self.rgb(shot, x, PADDLE_TOP + 2) == RED for x in range(BOARD_SIZE[0])]
        runs = [r for r in red_runs(row) if r[1] >= PADDLE_W - 8]
        if len(runs) != 1:
            return None
        left = runs[0][0] - 1  # the face starts one pixel in, after the bevel
        ink = sum(dark(self.rgb(shot, x, y))
                  for x in range(left + 4, left + PADDLE_W - 4)
                  for y in range(PADDLE_TOP + 2, PADDLE_TOP + PADDLE_H - 2))
        return left, ink > 20

    def ball(self, shot, top=0, bottom=PADDLE_TOP):
        """Centre of the red ball above the paddle row, or None."""
        x0, y0 = self.at(0, top)
        hits = shot.find(RED, x0, y0, BOARD_SIZE[0], bottom - top)
        if not hits:
            return None
        x1, y1, x2, y2 = bbox(hits)
        if not all(BALL_SIZE - 5 <= d <= BALL_SIZE for d in (x2 - x1, y2 - y1)):
            return None  # not the whole ball, or not only the ball
        return (x1 + x2) / 2 - self.win.x, (y1 + y2) / 2 - self.win.y

    def ball_home(self, shot):
        centre = self.ball(shot, BALL_HOME[1] - 5, PADDLE_TOP + 1)
        want = (BALL_HOME[0] + BALL_SIZE / 2 - 0.5, BALL_HOME[1] + (BALL_SIZE - 1) / 2 - 0.5)
        return centre is not None and abs(centre[0] - want[0]) <= 1.5 and \
            abs(centre[1] - want[1]) <= 1.5

    def score_box(self, shot):
        x, y, w, h = SCORE_BOX
        return shot.crop(*self.at(x, y), w, h)

    def score_glyph(self, shot):
        """Bounding box of the ink inside the score box, relative to it."""
        x, y, w, h = SCORE_BOX
        ink = [(i, j) for i in range(3, w - 3) for j in range(3, h - 3)
               if dark(self.rgb(shot, x + i, y + j))]
        return bbox(ink) if ink else None

    def serve_position(self, shot):
        """What differs from a board waiting for a serve."""
        problems = []
        paddle = self.paddle(shot)
        if paddle != (PADDLE_HOME, True):
            problems.append(f"paddle (left, caption) is {paddle}, not ({PADDLE_HOME}, True)")
        if not self.ball_home(shot):
            problems.append(f"ball not on the paddle: {self.ball(shot)}")
        return problems

    def look_problems(self, shot):
        problems = self.brick_problems(shot) + self.serve_position(shot)
        if self.markers(shot) != [True] * 3:
            problems.append(f"markers shown: {self.markers(shot)}")
        for x in (1, 100, 300, 407, 409, 600, 926):
            if self.rgb(shot, x, LINE1_Y) != RED:
                problems.append(f"Line1 not red at x {x}")
        for y in (666, 690, 719):
            if self.rgb(shot, LINE2_X, y) != RED:
                problems.append(f"Line2 not red at y {y}")
        # The score box: a dark frame round one hollow digit.
        x, y, w, h = SCORE_BOX
        if not all(dark(self.rgb(shot, x + i, y)) and dark(self.rgb(shot, x + i, y + h - 1))
                   for i in range(0, w, 7)):
            problems.append("score box has no frame")
        glyph = self.score_glyph(shot)
        if not glyph or not (8 <= glyph[2] - glyph[0] <= 28 and 15 <= glyph[3] - glyph[1]) \
                or dark(self.rgb(shot, x + (glyph[0] + glyph[2]) // 2,
                                 y + (glyph[1] + glyph[3]) // 2)):
            problems.append(f"score box does not show one hollow digit: ink {glyph}")
        # The light-blue picture: bluish everywhere, and a picture, not a fill.
        samples = [self.rgb(shot, x, y) for x in range(10, 920, 60) for y in range(170, 600, 60)]
        if not all(b >= 200 and b > r + 15 and g > r for r, g, b in samples):
            problems.append(f"background not light blue: {sorted(set(samples))[:4]}")
        if len(set(samples)) < 10:
            problems.append(f"background is flat: {len(set(samples))} colours")
        return problems


def dialogs(s, board):
    return [w for w in s.windows() if w.id != board.win.id and not w.override]


# ---------------------------------------------------------------- the walk


def prompt(s, b, check, what="asking for the difficulty"):
    return s.window(check, lambda w: w.title == "Tamborel" and w.id != b.win.id
                    and not w.override, 5, what)


def start_up(s, **launch):
    """Starts the game; the splash must come up centred and without a frame."""
    launched = s.launch(**launch)
    splash = s.window("splash-shown", lambda w: (w.w, w.h) == SPLASH_SIZE, 20)
    seen = time.monotonic()
    s.grab()
    want = ((s.x.width - SPLASH_SIZE[0]) // 2, (s.x.height - SPLASH_SIZE[1]) // 2)
    if abs(splash.x - want[0]) > 1 or abs(splash.y - want[1]) > 1 or splash.override:
        s.fail("splash-centred", f"splash at {splash}, want +{want[0]}+{want[1]}")
    if not undecorated(s.x, splash.id):
        s.fail("splash-no-title-bar", "a window manager would give the splash a title bar")
    ok("splash-centred", f"{splash} after {seen - launched:.2f} s, no title bar")
    return splash, seen


def board_shown(s, splash, check, timeout):
    """Waits for the board to replace the splash, at its place and size."""
    win = s.window(check, lambda w: w.title == "Tamborel" and (w.w, w.h) == BOARD_SIZE
                   and not w.override, timeout, "showing the board")
    shown = time.monotonic()
    s.gone(check, lambda w: w.id == splash.id, 1)
    if (win.x, win.y) != BOARD_POS:
        s.fail(check, f"board at {win}, want {BOARD_SIZE[0]}x{BOARD_SIZE[1]}"
               f"+{BOARD_POS[0]}+{BOARD_POS[1]}")
    return Board(s, win), shown


def follow_serve(s, b):
    """Follows the ball on its first straight run and measures its speed."""
    # Up and to the right for 44 ticks before the right wall: a diagonal of
    # 10 px steps from its spot on the paddle.
    top, bottom = 150, PADDLE_TOP - 8
    samples, give_up = [], time.monotonic() + 3
    while time.monotonic() < give_up:
        shot = s.grab(*b.at(0, top), BOARD_SIZE[0], bottom - top)
        centre = b.ball(shot, top, bottom)
        if not centre:
            continue
        kx = (centre[0] - (BALL_HOME[0] + 12)) / STEP_PX
        ky = ((BALL_HOME[1] + 12) - centre[1]) / STEP_PX
        if round(kx) != round(ky) or round(kx) >= 43:
            break  # turned at the wall, or about to
        if abs(kx - round(kx)) * STEP_PX > 1.5 or abs(ky - round(ky)) * STEP_PX > 1.5:
            s.fail("serve-steps", f"ball at {centre}: off the 10 px diagonal from its spot")
        samples.append((shot.when, round(kx)))
        if shot.when - samples[0][0] > 0.45:
            break
    if len(samples) < 3 or samples[-1][0] - samples[0][0] < 0.2:
        s.fail("serve-ball-moves", f"only {len(samples)} sightings of the ball in flight")
    (t1, k1), (t2, k2) = samples[0], samples[-1]
    per_period = (k2 - k1) / ((t2 - t1) / PERIOD_S)
    detail = (f"{k2 - k1} steps of 10 px up and right in {1000 * (t2 - t1):.0f} ms: "
              f"{(k2 - k1) * STEP_PX / (t2 - t1):.0f} px/s, {per_period:.2f} steps per 15 ms")
    # Late timer wake-ups drop ticks, so a loaded machine is slower, never faster.
    if not 0.5 <= per_period <= 1.25:
        s.fail("serve-speed", detail)
    ok("serve-speed", detail)


def open_menu(s, b):
    """Right-clicks the board; the popup must show two entries, Reset over Exit."""
    before = {w.id for w in s.windows()}
    b.click(300, 400, 3)
    menu = s.window("menu-opens", lambda w: w.override and w.id not in before, 5, "open")
    shot = s.grab()
    # Two bands of text (with their mnemonics' underlines), the first (Reset)
    # wider than the second (Exit).
    inside = range(menu.x + 3, menu.x + menu.w - 3)
    bands = []
    for y in range(menu.y + 2, menu.y + menu.h - 2):
        if any(dark(shot.rgb(x, y)) for x in inside):
            if bands and y <= bands[-1][1] + 3:
                bands[-1][1] = y
            else:
                bands.append([y, y])
    widths = []
    for top, bottom in bands:
        xs = [x for x in inside for y in range(top, bottom + 1) if dark(shot.rgb(x, y))]
        widths.append(max(xs) - min(xs))
    if len(bands) != 2 or widths[0] <= widths[1]:
        s.fail("menu-opens", f"menu {menu} shows text bands {bands} of widths {widths}")
    menu.entries = [(menu.x + menu.w // 2, (top + bottom) // 2) for top, bottom in bands]
    ok("menu-opens", f"{menu} with two entries")
    return menu


def hold_away(b):
    # Far right, twice so that the board hears a move: the balls come down on the left.
    b.move(850, 400)
    b.move(860, 400)


def lose_ball(s, b, ball, markers_left):
    hold_away(b)
    s.wait_screen(f"ball-{ball}-lost", lambda sh: not b.serve_position(sh)
                  and b.markers(sh) == markers_left, 15, f"lost with markers {markers_left}")


def first_run(s):
    """Countdown hand-over, the look, a serve, Reset, a whole game, Exit."""
    splash, seen = start_up(s)
    b, shown = board_shown(s, splash, "board-after-countdown", 20)
    if not HANDOVER_S - 0.5 <= shown - seen <= HANDOVER_S + 1.5:
        s.fail("board-after-countdown", f"board came {shown - seen:.2f} s after the splash")
    ok("board-after-countdown", f"{b.win} {shown - seen:.2f} s after the splash")

    shot = s.wait_screen("board-look", lambda sh: not b.look_problems(sh), 5, "drawn")
    zero = b.score_box(shot)
    ok("board-look", "27 green bricks, ball on the red START paddle, 3 markers, lines, "
       "score 0, light-blue picture")

    # Before the serve the paddle stays put wherever the pointer goes.
    for x in (150, 700, 300):
        b.move(x, 400)
        time.sleep(0.1)
        if b.paddle(b.grab()) != (PADDLE_HOME, True):
            s.fail("no-steering-before-serve", f"pointer at {x}: paddle {b.paddle(s.last_shot)}")
    ok("no-steering-before-serve")

    b.press_paddle()
    box = prompt(s, b, "prompt-opens")
    ok("prompt-opens", f"{box}")
    s.xdo("type", "m")
    s.keys("Return")
    s.gone("prompt-closes", lambda w: w.id == box.id)
    follow_serve(s, b)
    shot = b.grab()
    if b.markers(shot) != [False, True, True] or (b.paddle(shot) or (0, True))[1]:
        s.fail("serve-marker", f"markers {b.markers(shot)}, paddle {b.paddle(shot)}")
    ok("serve-marker", "first marker gone, paddle caption empty")

    # The open menu holds the ball where it is; Reset puts the board back.
    menu = open_menu(s, b)
    in_flight = b.ball(s.last_shot) is not None and not b.ball_home(s.last_shot)
    s.click(*menu.entries[0])
    s.gone("menu-reset", lambda w: w.id == menu.id)
    s.wait_screen("menu-reset", lambda sh: not b.look_problems(sh) and b.score_box(sh) == zero,
                  5, "back to the start")
    ok("menu-reset", ("ball stopped in flight" if in_flight else "ball already lost")
       + "; board back: ball and paddle home, START, 3 markers, score 0")

    whole_game(s, b, zero)

    menu = open_menu(s, b)
    s.click(*menu.entries[1])
    s.exit_status("menu-exit")
    ok("menu-exit", "status 0")


def whole_game(s, b, zero):
    b.press_paddle()
    box = prompt(s, b, "new-game-prompt", "asking for the difficulty again")
    s.keys("Return")  # the default answer
    s.gone("new-game-prompt", lambda w: w.id == box.id)
    ok("new-game-prompt", "after Reset the next press asks again; the default answer serves")

    # The paddle's left edge 700 twips (46.67 px) left of the pointer.
    for x in (150, 700):
        b.move(x, 400)
        s.wait_screen("steering", lambda sh: (b.paddle(sh) or (None,))[0] == x - 47, 3,
                      f"at {x - 47} under the pointer at {x}")
    ok("steering", "paddle left edge at pointer x - 47 px")

    lose_ball(s, b, 1, [False, True, True])
    ok("ball-1-lost", "ball and paddle home, START, two markers left")
    for ball, markers_left in ((2, [False, False, True]), (3, [False, False, False])):
        b.press_paddle()
        s.wait_screen(f"ball-{ball}-served", lambda sh: (b.paddle(sh) or (0, True))[1] is False,
                      5, "in play")
        if dialogs(s, b):
            s.fail(f"ball-{ball}-served", f"a dialog opened: {dialogs(s, b)}")
        lose_ball(s, b, ball, markers_left)
        ok(f"ball-{ball}-lost", f"served without a prompt, lost; markers {markers_left}")

    shot = b.grab()
    if b.bricks_shown(shot) == 27 or b.score_box(shot) == zero:
        s.fail("game-scored", f"{b.bricks_shown(shot)} bricks left and the score unchanged")
    ok("game-scored", f"{27 - b.bricks_shown(shot)} bricks knocked out, score shown")

    b.press_paddle()
    over = s.window("game-over", lambda w: w.title == "Game Over", 5, "showing the game end")
    ok("game-over", f"{over}")
    s.keys("Return")
    s.gone("game-over", lambda w: w.id == over.id)
    s.wait_screen("board-full-again", lambda sh: not b.look_problems(sh)
                  and b.score_box(sh) == zero, 5, "full again with three markers and score 0")
    ok("board-full-again", "27 bricks, 3 markers, score 0, START")


def second_run(s):
    """A click on the logo does nothing, one on the frame hands over at once;
    a wrong answer at the prompt ends the game."""
    splash, seen = start_up(s)
    s.click(splash.x + 80, splash.y + 130)  # the logo
    time.sleep(0.4)
    if not any(w.id == splash.id for w in s.windows()):
        s.grab()
        s.fail("logo-click-ignored", "a click on the logo hid the splash")
    clicked = time.monotonic()
    s.click(splash.x + 470, splash.y + 266)  # the frame itself, beside the labels
    b, shown = board_shown(s, splash, "board-after-click", 3)
    if shown - seen > HANDOVER_S - 1.5:
        s.fail("board-after-click", "the board came with the countdown, not the click")
    ok("board-after-click", f"{shown - clicked:.2f} s after the click on the frame")

    b.press_paddle()
    prompt(s, b, "refusal")
    s.xdo("type", "x")
    s.keys("Return")
    error = s.window("refusal", lambda w: w.title == "Error", 5, "showing the error box")
    shot = b.grab()
    if b.markers(shot) != [True] * 3 or b.serve_position(shot):
        s.fail("refusal", f"the ball was served: markers {b.markers(shot)}")
    s.keys("Return")
    s.exit_status("refusal")
    ok("refusal", f"{error} refused \"x\", then the game ended with status 0")


def third_run(s):
    """Closing the board's window, as a window manager's close button does."""
    splash, _ = start_up(s)
    s.click(splash.x + 470, splash.y + 266)
    b, _ = board_shown(s, splash, "board-after-click", 3)
    s.x.send_delete_window(b.win.id)
    s.exit_status("close-window")
    ok("close-window", "WM_DELETE_WINDOW ends the game with status 0")


# ---------------------------------------------------------------- screens that need a fit


class FittedBoard(Board):
    """The board drawn at f screen pixels to each of its own pixels at 1x:
    probes look at the middle of things, which any rounding leaves in place."""

    def __init__(self, session, window, f):
        super().__init__(session, window)
        self.f = f

    def at(self, x, y):
        return self.win.x + round(x * self.f), self.win.y + round(y * self.f)

    def paddle(self, shot):
        """Left edge of the red paddle in board pixels at 1x, or None."""
        y = self.at(0, PADDLE_TOP + 3)[1]
        row = [shot.rgb(self.win.x + x, y) == RED for x in range(self.win.w)]
        runs = [r for r in red_runs(row) if r[1] >= (PADDLE_W - 8) * self.f]
        return (runs[0][0] - 1) / self.f if len(runs) == 1 else None

    def look_problems(self, shot):
        problems = []
        for k in range(27):
            r, c = divmod(k, 9)
            if self.rgb(shot, 104 * c + 52, 96 - 48 * r + 24) != GREEN:
                problems.append(f"brick {k} missing")
        for name, (x, y) in (("ball", (BALL_HOME[0] + 12, BALL_HOME[1] + 12)),
                             ("paddle", (PADDLE_HOME + 8, PADDLE_TOP + 8))):
            if self.rgb(shot, x, y) != RED:
                problems.append(f"no {name} at {x}, {y}: {self.rgb(shot, x, y)}")
        if self.markers(shot) != [True] * 3:
            problems.append(f"markers shown: {self.markers(shot)}")
        line = [any(self.rgb(shot, x, LINE1_Y + d) == RED for d in (-1, 0, 1))
                for x in (5, 300, 600, 900)]
        if not all(line):
            problems.append(f"Line1 not red: {line}")
        samples = [self.rgb(shot, x, y) for x in range(10, 920, 60) for y in range(170, 600, 60)]
        if not all(b >= 200 and b > r + 15 and g > r for r, g, b in samples):
            problems.append("background not light blue")
        return problems

    def strip_problems(self, shot, markers):
        """What is missing of the status strip, down to the client's last row."""
        problems = []
        if self.markers(shot) != markers:
            problems.append(f"markers shown: {self.markers(shot)}, not {markers}")
        line1 = [any(self.rgb(shot, x, LINE1_Y + d) == RED for d in (-1, 0, 1))
                 for x in (5, 300, 600, 900, 925)]
        line2 = [any(self.rgb(shot, LINE2_X + d, y) == RED for d in (-1, 0, 1))
                 for y in (670, 700, 718)]
        if not all(line1) or not all(line2):
            problems.append(f"Line1 {line1}, Line2 {line2}")
        return problems

    def score_columns(self, shot):
        """The score box's ink as (gap by the left border, gap by the right
        border, ink columns), in screen pixels, or a problem."""
        x0, y0 = self.at(SCORE_BOX[0], SCORE_BOX[1])
        x1, y1 = self.at(SCORE_BOX[0] + SCORE_BOX[2], SCORE_BOX[1] + SCORE_BOX[3])
        mid = (y0 + y1) // 2
        # The border: the outermost dark columns at mid-height.
        borders = [x for x in range(x0 - 3, x1 + 3) if dark(shot.rgb(x, mid))]
        if not borders:
            return "no score box"
        left, right = borders[0], borders[-1]
        while dark(shot.rgb(left + 1, mid)):
            left += 1
        while dark(shot.rgb(right - 1, mid)):
            right -= 1
        ink = [x for x in range(left + 1, right)
               if any(dark(shot.rgb(x, y)) for y in range(y0 + 3, y1 - 3))]
        if not ink:
            return "an empty score box"
        return ink[0] - left - 1, right - ink[-1] - 1, len(ink)


def fitted_run(s, want_f, want_pos):
    """The splash and the board at the scale that fits, and a game played on it."""
    launched = s.launch()
    w_, h_ = s.x.width, s.x.height
    splash = s.window("fit-splash", lambda w: w.title == "Tamborel" and w.w < 700, 20)
    s.grab()
    want = [round(n * want_f + 2 * SPLASH_EDGE * want_f) for n in SPLASH_CLIENT]
    centred = ((w_ - splash.w) // 2, (h_ - splash.h) // 2)
    if abs(splash.w - want[0]) > 3 or abs(splash.h - want[1]) > 3 \
            or abs(splash.x - centred[0]) > 1 or abs(splash.y - centred[1]) > 1:
        s.fail("fit-splash", f"splash {splash}, want about {want[0]}x{want[1]} centred")
    ok("fit-splash", f"{splash} after {time.monotonic() - launched:.2f} s")

    # The frame's own surface, between the logo and the rights notice.
    ratio = s.dpi / 96
    s.click(splash.x + round(SPLASH_EDGE * ratio + 1120 / 15 * want_f),
            splash.y + round(SPLASH_EDGE * ratio + 3270 / 15 * want_f))
    win = s.window("fit-board", lambda w: w.title == "Tamborel" and w.w > 700
                   and not w.override, 5, "showing the board")
    f = win.w / BOARD_SIZE[0]
    problems = []
    if not (0 <= win.x and 0 <= win.y and win.x + win.w <= w_ and win.y + win.h <= h_):
        problems.append("not wholly on the screen")
    if abs(win.h - BOARD_SIZE[1] * f) > 1.5:
        problems.append(f"out of proportion: {win.w / win.h:.4f}, not {928 / 720:.4f}")
    if abs(f - want_f) > 0.005 or abs(win.x - want_pos[0]) > 1 or abs(win.y - want_pos[1]) > 1:
        problems.append(f"want {want_f:.4f} of the board at +{want_pos[0]}+{want_pos[1]}")
    if problems:
        s.grab()
        s.fail("fit-board", f"board {win}: " + "; ".join(problems))
    b = FittedBoard(s, win, f)
    s.wait_screen("fit-look", lambda sh: not b.look_problems(sh), 5, "drawn whole")
    ok("fit-board", f"{win}: {f:.4f} screen pixels to a board pixel, wholly on the screen")

    b.press_paddle()
    box = prompt(s, b, "fit-prompt")

    def centred_over_board():
        # A dialog maps first and takes its size and place a moment later.
        w = next((w for w in s.windows() if w.id == box.id), None)
        return w if w and abs(2 * w.x + w.w - 2 * win.x - win.w) <= 4 \
            and abs(2 * w.y + w.h - 2 * win.y - win.h) <= 4 else None

    box = s.wait_for("fit-prompt", centred_over_board, 3, "centred over the board", fresh=True)
    s.xdo("type", "h")
    s.keys("Return")
    s.gone("fit-prompt", lambda w: w.id == box.id)
    ok("fit-prompt", f"{box} centred over the board; hard")

    # The paddle's left edge 700 twips left of the pointer, at any scale.
    for x in (150, 700):
        b.move(x, 400)
        s.wait_screen("fit-steering", lambda sh: abs((b.paddle(sh) or -99) - (x - 700 / 15)) <= 2,
                      3, f"at {x - 47} under the pointer at {x}")
    ok("fit-steering", "paddle left edge at pointer x - 700 twips")

    for ball, markers_left in ((1, [False, True, True]), (2, [False, False, True]),
                               (3, [False, False, False])):
        if ball > 1:
            b.press_paddle()
        hold_away(b)
        s.wait_screen(f"fit-ball-{ball}-lost", lambda sh: b.markers(sh) == markers_left
                      and abs((b.paddle(sh) or -99) - PADDLE_HOME) <= 1.5, 20,
                      f"lost with markers {markers_left}")
    ok("fit-game", "three balls served and lost")

    b.press_paddle()
    over = s.window("fit-game-over", lambda w: w.title == "Game Over", 5, "showing the game end")
    shot = s.grab()
    columns = b.score_columns(shot)
    if isinstance(columns, str) or columns[0] < 1 or columns[1] < 1:
        s.fail("fit-score-box", f"score box ink {columns}: no clear column by each border")
    ok("fit-score-box", f"{over} up; score ink {columns[2]} columns, clear by "
       f"{columns[0]} and {columns[1]} px")
    s.keys("Return")
    s.gone("fit-game-over", lambda w: w.id == over.id)

    menu = open_menu(s, b)
    s.click(*menu.entries[1])
    s.exit_status("fit-exit")
    ok("fit-exit", "status 0")


# Screen, Xft.dpi, and the board's pixels to a 1x pixel and place that fit it.
SCREENS = [
    ((1024, 768), 96, 1.0, (96, 36)),  # moved left, at its own scale
    ((1366, 768), 120, 768 / 720, (201, 0)),  # 125 %: scaled down to the screen's height
]


def on_screen(s, win):
    return 0 <= win.x and 0 <= win.y and win.x + win.w <= s.x.width \
        and win.y + win.h <= s.x.height


def scaled_placement_run(s):
    """QT_SCALE_FACTOR=1.5 on 1280 x 1024: Qt rounds the screen to logical
    pixels and each window back to device ones; placed in device pixels, the
    splash and the board are wholly on the screen."""
    s.launch(env={"QT_SCALE_FACTOR": "1.5"})
    splash = s.window("device-splash", lambda w: w.title == "Tamborel" and w.w < 700, 20)
    if not on_screen(s, splash):
        s.grab()
        s.fail("device-splash", f"splash {splash} reaches past the screen")
    ok("device-splash", f"{splash} on the screen")
    win = s.window("device-board", lambda w: w.title == "Tamborel" and w.w > 700
                   and not w.override, 10, "showing the board")
    f = win.w / BOARD_SIZE[0]
    if not on_screen(s, win) or abs(win.h - BOARD_SIZE[1] * f) > 1.5 or f < 1.35:
        s.grab()
        s.fail("device-board", f"board {win}: not whole on the screen, in proportion, near 1.5")
    b = FittedBoard(s, win, f)
    s.wait_screen("device-board", lambda sh: not b.look_problems(sh), 5, "drawn whole")
    ok("device-board", f"{win}: on the screen to its last device pixel, drawn whole")
    s.x.send_delete_window(win.id)
    s.exit_status("device-close")


def work_area_run(s):
    """The free area of the screen shrinks under the board in play, and grows
    back: each time the board is placed and scaled as it opens on such a screen."""
    splash, _ = start_up(s)
    b, _ = board_shown(s, splash, "area-board", 20)
    b.press_paddle()
    box = prompt(s, b, "area-serve")
    s.xdo("type", "e")
    s.keys("Return")
    s.gone("area-serve", lambda w: w.id == box.id)
    # As the board opens on each: moved left at its own scale, scaled to the
    # height and moved left, and back at the layout's place.
    for area, want in (((1024, 768), (96, 36, 928, 720)), ((800, 500), (156, 0, 644, 500)),
                       ((s.x.width, s.x.height), (161, 36, 928, 720))):
        check = f"area-{area[0]}x{area[1]}"
        s.x.set_work_area(*area)
        win = s.wait_for(check, lambda: next((w for w in s.windows() if w.id == b.win.id
                                              and (w.x, w.y, w.w, w.h) == want), None),
                         3, f"at {want[2]}x{want[3]}+{want[0]}+{want[1]}", fresh=True)
        fb = FittedBoard(s, win, win.w / BOARD_SIZE[0])
        s.wait_screen(check, lambda sh: not fb.strip_problems(sh, [False, True, True]), 3,
                      "showing its whole status strip")
        ok(check, f"board refitted in play: {win}, status strip whole")
    s.x.send_delete_window(b.win.id)
    s.exit_status("area-close")


def client_window(s, wid):
    """A window's geometry on the screen, inside any frame round it."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], env=s.env(), capture_output=True,
                         text=True, timeout=10).stdout
    def get(key):
        return int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return Window(int(wid), "Tamborel", get("Absolute upper-left X"),
                  get("Absolute upper-left Y"), get("Width"), get("Height"), False)


def tile_run(s):
    """Under i3 at 125 % the board's tile is smaller than the board at its
    screen's scale: it is drawn whole at the scale that fits the tile."""
    config = os.path.join(s.shots, "i3.config")
    with open(config, "w") as f:
        f.write("# i3 config file (v4)\nfont pango:DejaVu Sans 8\ndefault_border normal 2\n")
    with open(s.log("i3"), "wb") as log:
        s.wm = subprocess.Popen(["i3", "-c", config], env=s.env(), stdin=subprocess.DEVNULL,
                                stdout=log, stderr=log, preexec_fn=_die_with_parent)
    s.launch()

    def board():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tamborel$"],
                               env=s.env(), capture_output=True, text=True, timeout=10).stdout
        wins = [client_window(s, wid) for wid in found.split()]
        return next((w for w in wins if w.w > 700), None)

    win = s.wait_for("tile-board", board, 20, "showing the board", fresh=True)
    time.sleep(0.5)  # tiled, framed and drawn
    win = board()
    f = min(win.w / BOARD_SIZE[0], win.h / BOARD_SIZE[1])
    if f > 766 / 720 - 0.01:
        s.grab()
        s.fail("tile-board", f"tile {win} is not smaller than the board at its screen's scale")
    b = FittedBoard(s, win, f)
    s.wait_screen("tile-board", lambda sh: not b.look_problems(sh)
                         and not b.strip_problems(sh, [True] * 3), 5, "drawn whole in its tile")
    ok("tile-board", f"tile {win.w}x{win.h}+{win.x}+{win.y}: board whole at {f:.4f}")
    s.x.send_delete_window(win.id)
    s.exit_status("tile-close")


# More screens, each with its own X server: (what, run, size, dpi).
MORE_SCREENS = [
    ("1280x1024 at QT_SCALE_FACTOR 1.5", scaled_placement_run, (1280, 1024), 96),
    ("1920x1200, its free area changing in play", work_area_run, (1920, 1200), 96),
    ("1366x768 at 120 dpi, tiled by i3", tile_run, (1366, 768), 120),
]


def screens(game, shots):
    runs = [(f"{size[0]}x{size[1]} at {dpi} dpi",
             lambda s, f=f, pos=pos: fitted_run(s, f, pos), size, dpi)
            for size, dpi, f, pos in SCREENS] + MORE_SCREENS
    for what, run, size, dpi in runs:
        print(f"-- {what}", flush=True)
        s = Session(game, shots, size, dpi)
        try:
            s.start_xvfb()
            run(s)
        except CheckFailed as e:
            shot = e.shot if e.shot and s.x and e.shot.w == s.x.width else s.screen()
            return failed(s, e.check, str(e), shot)
        except Exception as e:
            traceback.print_exc()
            return failed(s, "error", f"{type(e).__name__}: {e}", s.screen())
        finally:
            s.stop()
    return 0


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["screens"]):
        sys.exit(__doc__)
    game, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    prepare(shots)

    if sys.argv[3:] == ["screens"]:
        status = screens(game, shots)
        return passed(shots) if status == 0 else status

    s = Session(game, shots)
    try:
        s.start_xvfb()
        print(f"Xvfb on :{s.display}", flush=True)
        for run in (first_run, second_run, third_run):
            run(s)
            s.stop_game()
    except CheckFailed as e:
        shot = e.shot if e.shot and s.x and e.shot.w == s.x.width else s.screen()
        return failed(s, e.check, str(e), shot)
    except Exception as e:  # a tool or the X server let us down: still leave what we saw
        traceback.print_exc()
        return failed(s, "error", f"{type(e).__name__}: {e}", s.screen())
    finally:
        s.stop()
    return passed(shots)


def failed(s, check, message, shot):
    print(f"FAIL {message}", flush=True)
    if shot:
        path = os.path.join(s.shots, f"{check}.png")
        shot.save_png(path)
        print(f"     screen left in {path}", flush=True)
    print(f"     logs of Xvfb and the game in {s.shots}", flush=True)
    return 1

if __name__ == "__main__":
    sys.exit(main())
