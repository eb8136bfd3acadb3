#!/usr/bin/python3
"""Tamborel under faults of the machine around it, as a player would meet them.

  1. Start-up that cannot work: a table of environments, each of which must
     end the game with status 1 and at most three lines naming the display or
     the platform, never Qt's abort nor a silent wait: no server, an X server
     or a compositor that never answers, too few descriptors or threads.
  2. A real X session (Xvfb, no window manager): the game started with its
     standard descriptors closed; a sound server that accepts and never
     answers; scale factors out of range; no session bus, and none left
     behind; the board closed (WM_DELETE_WINDOW) while the menu, the prompt
     or a message box is open, which ends the game at once with status 0 and
     nothing more shown.

Usage: faults.py TAMBOREL SHOT_DIR. X displays come from the same range as the
walkthrough's (TAMBOREL_TEST_DISPLAYS). A failing check leaves its screen and
the logs in SHOT_DIR. Each case is judged on its own: one that fails is
reported, and the others still run.
"""

import os
import pwd
import re
import resource as resource_mod
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from harness.desktop import edited, ok
from harness.display import reserve_free
from harness.procs import copy_for_anyone, die_with_parent, end
from harness.steps import board_up, follow_serve, open_menu, prompt, serve, start_up
from harness.walk import Walk
from harness.xsession import XSession

NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None,
              "XDG_SESSION_TYPE": None}


def mute_server(path):
    """A socket that takes connections and never says a word: the kernel
    completes each connection without an accept. A socket file left by a
    server that is gone (nothing answered on it) is taken over."""
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    return server


def unused_uid():
    """A user id with no account and no process: its limit on processes is
    then the game's alone."""
    taken = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            taken.add(os.stat(f"/proc/{pid}").st_uid)
        except OSError:
            pass
    for uid in range(61000, 62000):
        try:
            pwd.getpwuid(uid)
        except KeyError:
            if uid not in taken:
                return uid
    raise RuntimeError("no unused user id in 61000..61999")


def limited(resource, value, uid=None):
    def before():
        resource_mod.setrlimit(resource, (value, value))
        if uid is not None:
            os.setgroups([])
            os.setgid(uid)
            os.setuid(uid)
    return before


def startup_cases(no_server, eight_bit, live, mute_x, mute_wayland):
    # (check, environment, arguments, what stderr must say, what runs in the
    # child first, the user id it runs as)
    cases = [
        ("no-display", NO_DISPLAY, [], r'cannot open a display: DISPLAY is not set', None),
        ("display-without-server", {**NO_DISPLAY, "DISPLAY": f":{no_server}"}, [],
         rf'cannot open display ":{no_server}"', None),
        ("unknown-platform", {"QT_QPA_PLATFORM": "tamborel-none"}, [],
         r'platform "tamborel-none" is not installed', None),
        # Without XDG_RUNTIME_DIR, libwayland says so itself first (qt6-wayland installed).
        ("wayland-without-compositor",
         {**NO_DISPLAY, "WAYLAND_DISPLAY": "tamborel-none", "QT_QPA_PLATFORM": "wayland",
          "XDG_RUNTIME_DIR": None}, [],
         r'platform "wayland" is not installed|Wayland compositor "tamborel-none"', None),
        # Servers that take the connection and never answer: X over a dead link,
        # a stopped compositor.
        ("x-never-answers", {**NO_DISPLAY, "DISPLAY": f":{mute_x}", "QT_QPA_PLATFORM": "xcb"}, [],
         rf'display ":{mute_x}" did not answer', None),
        ("wayland-never-answers",
         {**NO_DISPLAY, "WAYLAND_DISPLAY": os.path.basename(mute_wayland),
          "XDG_RUNTIME_DIR": os.path.dirname(mute_wayland), "QT_QPA_PLATFORM": "wayland"}, [],
         r'platform "wayland" is not installed|Wayland compositor "tamborel-stalled" did not answer',
         None),
        # Were Qt's options read, this would start on the offscreen platform.
        ("qt-options-ignored", NO_DISPLAY, ["-platform", "offscreen", "-reverse"],
         r'DISPLAY is not set', None),
        ("scale-factor-zero", {"QT_QPA_PLATFORM": "tamborel-none", "QT_SCALE_FACTOR": "0"}, [],
         r'ignoring QT_SCALE_FACTOR="0"', None),
        ("screen-scale-factors-huge",
         {"QT_QPA_PLATFORM": "tamborel-none", "QT_SCREEN_SCALE_FACTORS": "DP-1=1.5;HDMI-1=1000"},
         [], r'ignoring QT_SCREEN_SCALE_FACTORS="DP-1=1.5;HDMI-1=1000"', None),
        ("8-bit-display", {"DISPLAY": f":{eight_bit}", "QT_QPA_PLATFORM": "xcb"}, [],
         rf'display ":{eight_bit}" has 8-bit colour', None),
        # A live display, and too few descriptors: GLib's wakeup pipe, Qt's plugins.
        ("open-file-limit", {"DISPLAY": f":{live}"}, [],
         r'descriptors allowed are in use.*\n.*ulimit -n', limited(resource_mod.RLIMIT_NOFILE, 7)),
    ]
    cases = [case + (None,) for case in cases]
    if os.geteuid() == 0:
        # No thread to be had (the limit counts all of a user's: one without
        # any); root itself is not held to it.
        uid = unused_uid()
        cases.append(("thread-limit", {"DISPLAY": f":{live}"}, [],
                      r'cannot start a thread.*\n.*ulimit -u',
                      limited(resource_mod.RLIMIT_NPROC, 1, uid), uid))
    else:
        print("skip thread-limit: not root, so no user of its own to hold to one process")
    return cases


def start_case(s, case, copies):
    """Starts one case's game; stdout and stderr come back through pipes."""
    check, env, args, said, preexec, uid = case
    game = s.game_path
    if uid is not None:
        folder, game = copy_for_anyone(game)
        copies.append(folder)

    def before():
        if preexec:
            preexec()
        die_with_parent()  # after it: a change of user clears it

    return subprocess.Popen([game, *args], env=edited(s.game_env(), env),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, preexec_fn=before, cwd="/")


def judge_case(s, check, said, game, deadline):
    """A start-up that cannot work: status 1 and the game's own few lines."""
    try:
        out, err = game.communicate(timeout=max(deadline - time.monotonic(), 0.1))
    except subprocess.TimeoutExpired:
        s.fail(check, "the game still runs 30 s later")
    err = err.decode("utf-8", "replace")
    lines = [line for line in err.splitlines() if line.strip()]
    problems = []
    if game.returncode != 1:
        problems.append(f"status {game.returncode}, not 1")
    if not 1 <= len(lines) <= 3 or not all(line.startswith("tamborel: ") for line in lines):
        problems.append("not one to three lines of the game's own")
    if not re.search(said, err):
        problems.append(f"no /{said}/")
    if "Reinstalling" in err or out:
        problems.append("Qt's own lines got through")
    if problems:
        s.fail(check, "; ".join(problems) + f" in:\n{err}")
    ok(check, f"status 1: {lines[0]}")


def startup_table(s, walk, eight_bit):
    """Every case started at once (the never-answering ones each wait out the
    game's deadline), then each judged on its own."""
    held = reserve_free(2)
    (no_server, _), (mute_x, _) = held
    runtime = tempfile.mkdtemp(prefix="tamborel-runtime-")
    mute_paths = [f"/tmp/.X11-unix/X{mute_x}", os.path.join(runtime, "tamborel-stalled")]
    servers, runs, copies = [], [], []
    try:
        servers += [mute_server(path) for path in mute_paths]
        for case in startup_cases(no_server, eight_bit, s.display, mute_x, mute_paths[1]):
            try:
                runs.append((case[0], case[3], start_case(s, case, copies)))
            except OSError as e:  # this case's failure, not the walk's
                walk.report(s, case[0], f"{case[0]}: the game did not start: {e}", None)
        deadline = time.monotonic() + 30
        for check, said, game in runs:
            walk.case(s, judge_case, check, said, game, deadline)
    finally:
        for _, _, game in runs:
            end(game, 0)
        for server in servers:
            server.close()
        if os.path.exists(mute_paths[0]):
            os.unlink(mute_paths[0])
        for folder in [runtime, *copies]:
            shutil.rmtree(folder, ignore_errors=True)
        for _, hold in held:
            hold.close()


def closed_descriptors(s):
    """Started with standard error closed, as some launchers do, and then with
    all three standard descriptors closed."""
    for closed in ((2,), (0, 1, 2)):
        def close_standard():
            for fd in closed:
                os.close(fd)

        check = "closed-fds-" + "".join(map(str, closed))
        b = board_up(s, check, preexec=close_standard)
        serve(s, b, check)
        follow_serve(s, b)
        s.close(b.win)
        s.exit_status(check)
        ok(check, "board, prompt and serve work; the close ends with status 0")


def stalled_sound(s):
    """A sound server that takes the connection and never says a word."""
    with tempfile.TemporaryDirectory(prefix="tamborel-sound-") as runtime:
        path = os.path.join(runtime, "native")
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        server.listen(8)
        try:
            b = board_up(s, "stalled-sound-board", env={
                "PULSE_SERVER": f"unix:{path}", "XDG_RUNTIME_DIR": runtime,
                "PULSE_CLIENTCONFIG": os.path.join(runtime, "client.conf")})
            serve(s, b, "stalled-sound-prompt")
            s.wait_screen("stalled-sound-hit", lambda sh: b.bricks_shown(sh) < 27, 5,
                          "knocking out a brick")
            hit = time.monotonic()
            seen = set()
            while time.monotonic() < hit + 1.0:
                centre = b.ball(b.grab())
                if centre:
                    seen.add(centre)
            if len(seen) < 5:
                s.fail("stalled-sound-play", f"the ball stood after the hit: {sorted(seen)}")
            if not select.select([server], [], [], 0)[0]:
                s.fail("stalled-sound-play", "the game never called on the sound server")
            ok("stalled-sound-play", f"{27 - b.bricks_shown(s.last_shot)} bricks hit, the ball "
               f"seen at {len(seen)} places in the second after the first")
            closed = time.monotonic()
            s.close(b.win)
            s.exit_status("stalled-sound-close")
            ok("stalled-sound-close", f"status 0, {time.monotonic() - closed:.2f} s after the close")
        finally:
            server.close()


def bad_scale_factor(s):
    """A scale factor that would leave no window, or a huge one, is ignored:
    the splash comes up at its own size."""
    for name, factor in (("QT_SCALE_FACTOR", "0"), ("QT_SCALE_FACTOR", "-1"),
                         ("QT_SCREEN_SCALE_FACTORS", "1000"), ("QT_SCREEN_SCALE_FACTORS", "2;0")):
        start_up(s, env={name: factor})
        s.stop_game()
        said = s.game_log()
        if f'ignoring {name}="{factor}"' not in said:
            s.fail("scale-factor-ignored", f"no warning for {name}={factor} in: {said[-300:]}")
    ok("scale-factor-ignored", "QT_SCALE_FACTOR 0 and -1, QT_SCREEN_SCALE_FACTORS 1000 and 2;0: "
       "a warning, and the splash at its own size")


def started_for(display):
    """Processes that carry the game's display in their environment: what the
    game started, such as a session bus of its own."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        if f"DISPLAY=:{display}".encode() in environ:
            found.append((int(pid), command))
    return found


def nothing_left_behind(s):
    """No session bus: the game must not leave one of its own running."""
    with tempfile.TemporaryDirectory(prefix="tamborel-nobus-") as runtime:
        b = board_up(s, "no-bus-board", env={"DBUS_SESSION_BUS_ADDRESS": None,
                                              "XDG_RUNTIME_DIR": runtime})
        s.close(b.win)
        s.exit_status("no-bus-close")
    s.move(1, 1)  # off the splash's frame, where the next run's click goes
    left = started_for(s.display)
    for pid, _ in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    if left:
        s.fail("nothing-left-behind", f"still running after the game: {left}")
    ok("nothing-left-behind", "board shown and closed without a session bus; no process of its own left")


def close_ends_at_once(s, b, check, open_win):
    """Closes the board (WM_DELETE_WINDOW) while open_win is up: the game must
    end with status 0 without waiting for an answer, no new window may open
    meanwhile (no "Invalid Option" after a closed prompt), and the open one
    must go."""
    before = {win.id for win in s.clients()}
    closed = time.monotonic()
    s.close(b.win)
    opened = []
    while s.game.poll() is None and time.monotonic() < closed + 2:
        opened += [win for win in s.clients() if win.id not in before]
        time.sleep(0.01)
    took = time.monotonic() - closed
    if s.game.poll() is None:
        s.grab()
        s.fail(check, f"the game still runs {took:.1f} s after the close: {s.clients()}")
    if opened:
        s.fail(check, f"after the close a window opened: {opened[0]}")
    if any(win.id == open_win.id for win in s.clients()):
        s.fail(check, f"{open_win} still shows after the end")
    s.exit_status(check)
    return took


def close_during_menu(s):
    b = board_up(s, "menu-close-board")
    menu = open_menu(s, b)
    took = close_ends_at_once(s, b, "menu-close", menu)
    ok("menu-close", f"status 0 {took:.2f} s after the close; the menu went with the game")


def close_during_prompt(s):
    b = board_up(s, "prompt-close-board")
    b.press_paddle()
    box = prompt(s, b, "prompt-close")
    time.sleep(0.3)  # the prompt settled: its place, the keyboard
    took = close_ends_at_once(s, b, "prompt-close", box)
    ok("prompt-close", f"status 0 {took:.2f} s after the close, unanswered; no \"Invalid Option\"")


def close_during_message(s):
    b = board_up(s, "message-close-board")
    b.press_paddle()
    prompt(s, b, "message-close")
    s.type("x")
    s.key("Return")
    error = s.window("message-close", lambda win: win.title == "Error", 5, "refusing the answer")
    took = close_ends_at_once(s, b, "message-close", error)
    ok("message-close", f"status 0 {took:.2f} s after the close, \"Invalid Option\" unanswered")


def main():
    walk = Walk(__doc__)
    s = XSession(walk.game, walk.shots)
    eight = XSession(walk.game, os.path.join(walk.shots, "8-bit"), depth=8)
    os.makedirs(eight.shots, exist_ok=True)
    try:
        s.up()
        eight.up()
        print(f"Xvfb on :{s.display}, 8-bit on :{eight.display}", flush=True)
        walk.case(s, startup_table, walk, eight.display)
        for run in (closed_descriptors, stalled_sound, bad_scale_factor, nothing_left_behind,
                    close_during_menu, close_during_prompt, close_during_message):
            walk.case(s, run)
    except Exception as e:  # noqa: BLE001 -- no X server: the walk's own failure
        walk.report(s, "x-server", f"{type(e).__name__}: {e}", None)
    finally:
        s.down()
        eight.down()
    return walk.end()


if __name__ == "__main__":
    sys.exit(main())
