"""A desktop the game runs on, and the checks a walk makes there: what every
desktop driver is, the bare X session among them. A driver gives up() and
down(), the game's environment, the window list, screenshots, input and the
desktop's own close; this class runs the game and waits on what it shows."""

import os
import shutil
import subprocess
import tempfile
import time

from harness.procs import as_user, copy_for_anyone, die_with_parent, end


class CheckFailed(Exception):
    def __init__(self, check, message, shot=None):
        super().__init__(f"{check}: {message}")
        self.check, self.shot = check, shot


class Unavailable(Exception):
    """The desktop did not come up here; the reason says why."""


class NotChecked(Exception):
    """A step this desktop gives no way to drive from outside."""


class Tally:
    """What a walk's checks came to, told apart in its summary: the ones
    that passed, the ones that could not run here (skipped, with why), and
    the steps a desktop gives no way to drive from outside (not checked)."""

    def __init__(self):
        self.passed, self.skipped, self.not_checked = [], [], []


TALLY = Tally()


def ok(check, detail=""):
    print(f"ok   {check}" + (f": {detail}" if detail else ""), flush=True)
    TALLY.passed.append(check)


def skip(check, reason):
    """A check that cannot run here: said, and never counted as passed."""
    print(f"skip {check}: {reason}", flush=True)
    TALLY.skipped.append((check, reason))


def edited(env, changes):
    """env with changes made: a value of None takes the name out."""
    env = dict(env)
    for k, v in (changes or {}).items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    return env


# A session bus as a login gives one, that the walk, run as root, may also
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


LAPTOP_SCREEN = (1366, 768)


def parse_screen(text):
    """WIDTHxHEIGHT in device pixels, as TAMBOREL_DESKTOP_SCREEN and a walk's
    DESKTOP@PERCENT:WIDTHxHEIGHT give a screen."""
    w, sep, h = text.lower().partition("x")
    if not (sep and w.isdigit() and h.isdigit() and 200 <= int(w) <= 8192
            and 200 <= int(h) <= 8192):
        raise SystemExit(f"a screen is WIDTHxHEIGHT in device pixels (1920x1080, 768x1366), "
                         f"not {text!r}")
    return int(w), int(h)


# The screen the desktops are brought up on, in device pixels: a laptop's,
# unless TAMBOREL_DESKTOP_SCREEN names another.
DESKTOP_SCREEN = parse_screen(os.environ.get("TAMBOREL_DESKTOP_SCREEN") or "1366x768")


def base_env():
    """Our environment without what belongs to the desktop we run in."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QT_", "WAYLAND_", "XDG_", "DBUS_", "WLR_", "SWAY"))
           and k not in ("DISPLAY", "XAUTHORITY")}
    env["HOME"] = tempfile.gettempdir()  # nobody's own is /nonexistent
    return env


class Desktop:
    kind = "?"
    scales = (1.0, 1.25)
    native_input = True  # pointer and keys can be given from outside
    can_close = True  # the desktop's own close can be asked for from outside
    places_known = True  # the window list tells where each window is
    tiles = False  # gives each window a tile of its own size
    # The splash is drawn at its own largest fit, not at the board's scale,
    # which is the tile's and unknown before the board shows.
    splash_fits_alone = False
    # Screen pixels to a pixel of the game's own window: more where the
    # desktop scales what the game draws (kwin's Xwayland scales X windows).
    game_pixel = 1
    # Whether the game can know the frame and panels round its window: a
    # native Wayland window on a floating compositor learns neither.
    frame_known = True
    poll_s = 0.05  # between two looks at the screen while waiting

    def __init__(self, game, shots, scale=1.0, label=None, screen=None):
        self.game_path, self.shots, self.scale = game, shots, scale
        self.screen = screen or DESKTOP_SCREEN
        if label is None:
            label = f"{self.kind}-{round(scale * 100)}"
            if self.screen != LAPTOP_SCREEN:
                label += f"-{self.screen[0]}x{self.screen[1]}"
        self.label = label
        self.game = None
        self.procs = []  # the desktop's own, ended last first
        self.runs = 0
        self.failed = []  # checks that failed without ending the walk
        self.noted = set()
        self.last_shot = None
        self.runtime_dir = None
        self.game_copy = None  # (folder, path) where the desktop's user can run it

    def looked_at(self):
        """The screen the walk looks at: its size in device pixels and scale."""
        return self.screen, self.scale

    def name(self, what, ending):
        return os.path.join(self.shots, f"{self.label}-{what}{ending}" if self.label
                            else f"{what}{ending}")

    def log(self, what):
        return self.name(what, ".log")

    def user(self):
        """The user the desktop and the game run as: None for ourselves."""
        return None

    def spawn(self, what, args, env, user=None, desktop=True, preexec=None, **kw):
        """Starts a process in a session of its own, its output in a log."""
        def before():
            if preexec:
                preexec()
            die_with_parent()  # after preexec: a change of user clears it

        if user:  # our own folder may be closed to it
            kw.setdefault("cwd", self.runtime_dir or "/")
        with open(self.log(what), "ab") as log:
            proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=log, start_new_session=True, preexec_fn=before,
                                    **as_user(user), **kw)
        if desktop:
            self.procs.append(proc)
        return proc

    def launch(self, env=None, preexec=None, args=()):
        """Starts the game; env adds to or (with None values) takes from its
        environment, and preexec runs in the child just before it."""
        self.runs += 1
        game = self.game_path
        if self.user():
            if not self.game_copy:
                self.game_copy = copy_for_anyone(game)
            game = self.game_copy[1]
        self.game = self.spawn(f"game-{self.runs}", [game, *args],
                               edited(self.game_env(), env), self.user(), desktop=False,
                               preexec=preexec)
        return time.monotonic()

    def game_log(self):
        with open(self.log(f"game-{self.runs}"), errors="replace") as log:
            return log.read()

    def stop_game(self):
        end(self.game)
        self.game = None

    def make_runtime(self):
        """A runtime folder of the desktop's own, with a session bus in it that
        the desktop and the game share, as a login session gives them."""
        self.runtime_dir = tempfile.mkdtemp(prefix=f"tamborel-{self.kind}-")
        os.chmod(self.runtime_dir, 0o700)
        if self.user():
            os.chown(self.runtime_dir, self.user().pw_uid, self.user().pw_gid)
        os.chmod(self.shots, 0o777)  # the logs of what runs as the desktop's user
        self.bus = self.start_bus("session-bus", "bus")

    def start_bus(self, what, socket_name):
        """A D-Bus daemon of the desktop's own: its address."""
        path = os.path.join(self.runtime_dir, socket_name)
        config = os.path.join(self.runtime_dir, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG)
        os.chmod(config, 0o644)
        self.spawn(what, ["dbus-daemon", "--nofork", "--config-file", config,
                          "--address", f"unix:path={path}"],
                   # What its services write (dconf's settings among them) stays
                   # with the run: a shared HOME may be another user's.
                   {**base_env(), "XDG_RUNTIME_DIR": self.runtime_dir, "HOME": self.runtime_dir},
                   self.user())
        deadline = time.monotonic() + 5
        while not os.path.exists(path):
            if self.procs[-1].poll() is not None or time.monotonic() > deadline:
                raise Unavailable(f"no D-Bus daemon for the {what}")
            time.sleep(0.05)
        return f"unix:path={path}"

    def session_env(self):
        env = base_env()
        env.update(XDG_RUNTIME_DIR=self.runtime_dir, DBUS_SESSION_BUS_ADDRESS=self.bus,
                   HOME=self.runtime_dir)  # settings the desktop writes go with it
        return env

    def down(self):
        self.stop_game()
        for proc in reversed(self.procs):
            end(proc)
        self.procs = []
        for folder in (self.runtime_dir, self.game_copy and self.game_copy[0]):
            if folder:
                shutil.rmtree(folder, ignore_errors=True)
        self.runtime_dir = self.game_copy = None

    def dead(self):
        """The desktop's processes that have ended."""
        return [p.args[0] for p in self.procs if p.poll() is not None]

    # -- checks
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
            TALLY.not_checked.append(f"{self.label} {check}")

    def grab(self):
        self.last_shot = self.screenshot()
        return self.last_shot

    def screen(self):
        """The whole screen for a failure report, if the desktop still answers."""
        try:
            return self.screenshot()
        except Exception:  # noqa: BLE001 -- whatever broke, the report goes on
            return None

    def keep(self, step, shot=None):
        (shot or self.last_shot).save_png(self.name(step, ".png"))

    def wait_for(self, check, probe, timeout, what, fresh=False):
        """Polls probe() until it returns something true. On a timeout the
        report shows the last shot probe() took, or with fresh a new one."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                if fresh or self.last_shot is None:
                    self.grab()
                self.fail(check, f"after {timeout:.1f} s still not {what}")
            time.sleep(self.poll_s)

    def wait_screen(self, check, test, timeout, what):
        """Grabs the screen until test(shot) holds; returns that shot."""
        def probe():
            shot = self.grab()
            return shot if test(shot) else None
        return self.wait_for(check, probe, timeout, what)

    def wait_still(self, check, quiet_s, timeout, what="still"):
        """Grabs the screen until it has shown the same for quiet_s: a
        desktop's start-up animation over, its panels drawn."""
        shot, since = self.grab(), time.monotonic()
        deadline = since + timeout
        while time.monotonic() - since < quiet_s:
            if time.monotonic() > deadline:
                self.fail(check, f"after {timeout:.1f} s the screen is still not {what}")
            time.sleep(self.poll_s)
            last, shot = shot, self.grab()
            if shot.data != last.data:
                since = time.monotonic()
        return shot

    def window(self, check, match, timeout=10, what="shown"):
        """A window of the game's that match() picks, once it is listed."""
        def probe():
            found = next((w for w in self.clients() if match(w)), None)
            if not found and self.game and self.game.poll() is not None:
                self.fail(check, f"the game ended with status {self.game.returncode} "
                          f"before it was {what}: {self.game_log()[-300:]}")
            return found
        return self.wait_for(check, probe, timeout, what, fresh=True)

    def gone(self, check, match, timeout=5):
        self.wait_for(check, lambda: not any(match(w) for w in self.clients()), timeout, "gone",
                      fresh=True)

    def exit_status(self, check, timeout=5):
        """The game must end within timeout, with status 0."""
        try:
            status = self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            self.grab()
            self.fail(check, f"the game still runs {timeout:.1f} s later")
        self.game = None
        if status != 0:
            self.fail(check, f"exit status {status}: {self.game_log()[-500:]}")

    # -- each desktop gives these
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
