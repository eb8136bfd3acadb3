"""The X session a walk runs in: Xvfb on a free display, the game's runs in
it, a player's input through xdotool, the screen read back, and how a check
passes or fails. TAMBOREL_TEST_DISPLAYS=FIRST-LAST picks the X displays."""

import ctypes
import fcntl
import os
import select
import signal
import socket
import subprocess
import time

from xwire import X


SCREEN_W, SCREEN_H = 1280, 1024


def _displays(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


# TAMBOREL_TEST_DISPLAYS=FIRST-LAST: the X display numbers to choose from.
DISPLAYS = _displays(os.environ.get("TAMBOREL_TEST_DISPLAYS", "120-139"))


def reserve_display(n):
    """An open file that holds display n for this process among the project's
    tests, or None when another holds it. Looking for a server is not enough:
    two walks that both find a number free start two servers on it, and the
    one that loses the race can take over the other's socket."""
    path = f"/tmp/.tamborel-display-{n}.lock"
    try:
        fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o666)
    except OSError:
        try:
            fd = os.open(path, os.O_RDONLY)  # made by another user
        except OSError:
            return None
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        os.close(fd)
        return None
    if _display_taken(n):
        os.close(fd)
        return None
    return os.fdopen(fd, "rb")


class CheckFailed(Exception):
    def __init__(self, check, message, shot=None):
        super().__init__(f"{check}: {message}")
        self.check, self.shot = check, shot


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


def failed(s, check, message, shot):
    print(f"FAIL {message}", flush=True)
    if shot:
        path = os.path.join(s.shots, f"{check}.png")
        shot.save_png(path)
        print(f"     screen left in {path}", flush=True)
    print(f"     logs of Xvfb and the game in {s.shots}", flush=True)
    return 1


def ok(check, detail=""):
    print(f"ok   {check}" + (f": {detail}" if detail else ""), flush=True)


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
        self.xvfb = self.game = self.x = self.wm = self.hold = None
        self.display = None
        self.last_shot = None
        self.runs = 0

    def start_xvfb(self):
        for n in DISPLAYS:
            hold = reserve_display(n)
            if not hold:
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
                    self.hold = hold
                    return
            proc.kill()
            proc.wait()
            hold.close()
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
        if self.hold:
            self.hold.close()
            self.hold = None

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
