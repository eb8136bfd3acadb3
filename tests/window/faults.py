#!/usr/bin/python3
"""Tamborel under faults of the machine around it, as a player would meet them.

  1. Start-up that cannot work: a table of environments, each of which must
     end the game with status 1 and at most three lines naming the display or
     the platform, never Qt's abort nor a silent wait: no server, an X server,
     a link or a compositor that never answers, too few descriptors or threads.
  2. A real X session (Xvfb, no window manager): the game started with its
     standard descriptors closed; a sound server that accepts and never
     answers; scale factors out of range; no session bus, and none left
     behind; the board closed (WM_DELETE_WINDOW) while the menu, the prompt
     or a message box is open, which ends the game at once with status 0 and
     nothing more shown; X over a link of 300 ms round trip, and a server
     grabbed by another client for 15 s, both of which start the game; every
     limit on open files from 4 to 24, each of which plays or ends with the
     descriptor message; no font at all, which one line tells of.
  3. Openbox, which minimises a dialog and the board with it: the prompt
     minimised comes back with the board, and its answer serves.

Usage: faults.py TAMBOREL SHOT_DIR [PART]. Without a part, every case but two
that each need what a machine may not give, and are skipped without it: PART
thread-limit (1's case of no thread to be had, which needs root to run the
game as a user of its own) and minimised-prompt (3, which needs openbox and
wmctrl). ctest runs the three as tests of their own. X displays come from the
same range as the walkthrough's (TAMBOREL_TEST_DISPLAYS). A failing check
leaves its screen and the logs in SHOT_DIR. Each case is judged on its own:
one that fails is reported, and the others still run.
"""

import os
import pwd
import queue
import re
import resource as resource_mod
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import display as xdisplay

from harness.board import BOARD_SIZE, SPLASH_SIZE, Board
from harness.desktop import Unavailable, edited, ok, skip
from harness.display import listen_tcp_free, reserve_free
from harness.procs import copy_for_anyone, die_with_parent, end
from harness.steps import (board_shown, board_up, click_frame, follow_serve, open_menu, prompt,
                           serve, start_up)
from harness.walk import Walk
from harness.xsession import Openbox, XSession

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


class SlowLink:
    """X display `number` over TCP (its listening socket from
    listen_tcp_free), in front of an X server's Unix socket: each chunk is
    held for half the round trip on its way, either way, as a long link
    would. With no round trip it takes connections and never answers, as a
    link that died after the connection would."""

    def __init__(self, target, number, listener, rtt=None):
        self.target, self.rtt, self.socks = target, rtt, []
        self.listener = listener
        self.display = f"127.0.0.1:{number}"
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.socks.append(client)
            if self.rtt is None:
                continue
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.target)
            self.socks.append(server)
            for source, sink in ((client, server), (server, client)):
                held = queue.Queue()
                threading.Thread(target=self._take, args=(source, held), daemon=True).start()
                threading.Thread(target=self._give, args=(sink, held), daemon=True).start()

    def _take(self, sock, held):
        data = True
        while data:
            try:
                data = sock.recv(1 << 16)
            except OSError:
                data = b""
            held.put((time.monotonic() + self.rtt / 2, data))

    @staticmethod
    def _give(sock, held):
        while True:
            due, data = held.get()
            time.sleep(max(0.0, due - time.monotonic()))
            try:
                if not data:
                    sock.shutdown(socket.SHUT_WR)
                    return
                sock.sendall(data)
            except OSError:
                return

    def close(self):
        for sock in [self.listener, *self.socks]:
            try:
                sock.close()
            except OSError:
                pass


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


def startup_cases(no_server, eight_bit, live, mute_x, mute_wayland, mute_link):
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
        # Told at 10 s that it waits, ended after a minute without an answer.
        ("x-never-answers", {**NO_DISPLAY, "DISPLAY": f":{mute_x}", "QT_QPA_PLATFORM": "xcb"}, [],
         rf'waiting for the display ":{mute_x}": no answer for 10 s.*\n'
         rf'.*no answer from the display ":{mute_x}" for 60 s', None),
        ("x-link-never-answers",
         {**NO_DISPLAY, "DISPLAY": mute_link, "QT_QPA_PLATFORM": "xcb"}, [],
         rf'waiting for the display "{mute_link}".*\n.*no answer from the display "{mute_link}" '
         r'for 60 s\n.*link to it is up', None),
        ("wayland-never-answers",
         {**NO_DISPLAY, "WAYLAND_DISPLAY": os.path.basename(mute_wayland),
          "XDG_RUNTIME_DIR": os.path.dirname(mute_wayland), "QT_QPA_PLATFORM": "wayland"}, [],
         r'platform "wayland" is not installed|'
         r'no answer from the Wayland compositor "tamborel-stalled" for 60 s', None),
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
         r'descriptors allowed are (in use|free).*\n.*ulimit -n', limited(resource_mod.RLIMIT_NOFILE, 7)),
    ]
    return [case + (None,) for case in cases]


def thread_limit(s, walk):
    """No thread to be had: the limit counts all of a user's processes, so
    the game runs as a user without any; root itself is not held to it."""
    if os.geteuid() != 0:
        skip("thread-limit", "not root, so no user of its own to hold to one process")
        return
    uid = unused_uid()
    case = ("thread-limit", {"DISPLAY": f":{s.display}"}, [],
            r'cannot start a thread.*\n.*ulimit -u', limited(resource_mod.RLIMIT_NPROC, 1, uid),
            uid)
    copies, game = [], None
    try:
        game = start_case(s, case, copies)
        walk.case(s, judge_case, case[0], case[3], game, time.monotonic() + 60)
    finally:
        end(game, 0)
        for folder in copies:
            shutil.rmtree(folder, ignore_errors=True)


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
        s.fail(check, "the game still runs after the others' time")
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
    held, servers, runs, copies, mute_x_path = [], [], [], [], None
    runtime = tempfile.mkdtemp(prefix="tamborel-runtime-")
    try:
        held += reserve_free(2)
        (no_server, _), (mute_x, _) = held
        (mute_link, link_hold, listener), = listen_tcp_free(1)
        held.append((mute_link, link_hold))
        servers.append(SlowLink(None, mute_link, listener))
        mute_x_path = f"/tmp/.X11-unix/X{mute_x}"
        mute_wayland = os.path.join(runtime, "tamborel-stalled")
        servers += [mute_server(path) for path in (mute_x_path, mute_wayland)]
        for case in startup_cases(no_server, eight_bit, s.display, mute_x, mute_wayland,
                                  servers[0].display):
            try:
                runs.append((case[0], case[3], start_case(s, case, copies)))
            except OSError as e:  # this case's failure, not the walk's
                walk.report(s, case[0], f"{case[0]}: the game did not start: {e}", None)
        # The never-answering ones wait out a minute of silence.
        deadline = time.monotonic() + 90
        for check, said, game in runs:
            walk.case(s, judge_case, check, said, game, deadline)
    finally:
        for _, _, game in runs:
            end(game, 0)
        for server in servers:
            server.close()
        if mute_x_path and os.path.exists(mute_x_path):
            os.unlink(mute_x_path)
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
    s.caught_up("prompt-close", box)  # the prompt settled: its place, the keyboard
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


def slow_link(s):
    """X at 300 ms round trip, as from Europe to Australia: Qt's start takes
    some sixty round trips in a row, and the game must wait them out."""
    (number, hold, listener), = listen_tcp_free(1)
    link = SlowLink(f"/tmp/.X11-unix/X{s.display}", number, listener, rtt=0.3)
    try:
        launched = s.launch(env={"DISPLAY": link.display})
        splash = s.window("slow-link-splash", lambda w: (w.w, w.h) == SPLASH_SIZE, 60)
        seen = time.monotonic() - launched
        click_frame(s, splash)
        b, shown = board_shown(s, splash, "slow-link-board", 60)
        s.close(b.win)
        s.exit_status("slow-link-close", 30)
        if "tamborel:" in s.game_log():
            s.fail("slow-link-quiet", f"the game spoke: {s.game_log()[-300:]}")
        ok("slow-link", f"splash after {seen:.1f} s, board after {shown - launched:.1f} s, "
           "nothing said; the close ends with status 0")
    finally:
        link.close()
        hold.close()


def long_grab(s):
    """Another client holds the server for 15 s as the game starts (a
    screenshot tool, a screen locker): told that the game waits, then the game."""
    grabber = xdisplay.Display(f":{s.display}")
    try:
        grabber.grab_server()
        grabber.sync()
        launched = s.launch()
        time.sleep(15)
    finally:
        grabber.ungrab_server()
        grabber.sync()
        grabber.close()
    splash = s.window("grab-splash", lambda w: (w.w, w.h) == SPLASH_SIZE, 20)
    seen = time.monotonic() - launched
    said = s.game_log()
    if not re.search(rf'waiting for the display ":{s.display}": no answer for 10 s', said) or \
            not re.search(rf'the display ":{s.display}" answered again after 1[3-5] s', said):
        s.fail("grab-told", f"not told of the wait and its end: {said[-400:]}")
    click_frame(s, splash)
    b, _ = board_shown(s, splash, "grab-board", 5)
    s.close(b.win)
    s.exit_status("grab-close")
    ok("grab", f"told of the wait at 10 s; splash {seen:.1f} s after the start, then the board")


def no_fonts(s):
    """No font at all (an empty fontconfig): every caption is a row of boxes,
    one line says so, and the game plays on."""
    with tempfile.TemporaryDirectory(prefix="tamborel-nofonts-") as folder:
        config = os.path.join(folder, "fonts.conf")
        with open(config, "w") as f:
            f.write(f'<?xml version="1.0"?>\n<fontconfig><cachedir>{folder}</cachedir></fontconfig>\n')
        b = board_up(s, "no-fonts-board", env={"FONTCONFIG_FILE": config})
        serve(s, b, "no-fonts-serve")
        s.close(b.win)
        s.exit_status("no-fonts-close")
    said = [line for line in s.game_log().splitlines() if line.strip()]
    if said != ["tamborel: no font found (fontconfig has none): the captions will show as boxes"]:
        s.fail("no-fonts-said", f"not the one line: {said}")
    ok("no-fonts", "one line on the boxes; board, prompt and serve; the close ends with status 0")


def descriptor_limit(s, limit):
    """`ulimit -n` of `limit`: the game ends at once with the descriptor
    message, or plays: the board, the prompt and its answer, and a close ends it."""
    check = f"open-files-{limit}"
    s.gone(check, lambda w: (w.w, w.h) in (SPLASH_SIZE, BOARD_SIZE))  # the last case's
    s.launch(preexec=limited(resource_mod.RLIMIT_NOFILE, limit))
    splash = s.wait_for(check, lambda: s.game.poll() is not None or next(
        (w for w in s.clients() if (w.w, w.h) == SPLASH_SIZE), None), 20, "ended or shown")
    if splash is True:
        said = s.game_log()
        if s.game.returncode != 1 or not re.search(
                r'tamborel: (cannot open a file: all \d+ descriptors allowed are in use|'
                r'cannot start: \d+ of the \d+ descriptors allowed are free, '
                r'and the game needs \d+)\n'
                r'tamborel: raise the limit on open files \(ulimit -n\) to play\n$', said):
            s.fail(check, f"status {s.game.returncode}, not the descriptor message: {said[-300:]}")
        if limit >= 24:
            s.fail(check, "a limit that leaves room to play refused")
        ok(check, "status 1 and the descriptor message")
        return
    click_frame(s, splash)
    b, _ = board_shown(s, splash, check, 5)
    serve(s, b, check)
    s.close(b.win)
    s.exit_status(check)
    ok(check, "board, prompt and serve; the close ends with status 0")


def minimised_prompt(d):
    """Openbox offers minimise on the prompt whatever its hints say, and
    iconifies the board with it: both must come back, and the answer serve."""
    d.launch()
    splash = d.window("minimise-splash", lambda w: (w.w, w.h) == SPLASH_SIZE, 20)
    click_frame(d, splash)
    win = d.window("minimise-board", lambda w: w.title == "Tamborel" and (w.w, w.h) == BOARD_SIZE,
                   5, "showing the board")
    b = Board(d, win)
    b.press_paddle()
    box = prompt(d, b, "minimise-prompt")
    # The request its minimise button makes of the window manager.
    d.xdo("windowminimize", box.id)
    d.wait_for("minimise-restored", lambda: {b.win.id, box.id} <= {w.id for w in d.clients()},
               5, "the board and the prompt back")
    d.type("m")
    d.key("Return")
    d.gone("minimise-answered", lambda w: w.id == box.id)
    if any(w.title == "Error" for w in d.clients()):
        d.fail("minimise-answered", "the answer was refused")
    d.close(b.win)
    d.exit_status("minimise-close")
    ok("minimise-prompt", "minimised on Openbox, board and prompt back at once; the answer serves")


def on_openbox(walk):
    d = Openbox(walk.game, walk.shots, 1.0)
    try:
        d.up()
        walk.case(d, minimised_prompt)
    except Unavailable as e:
        skip("minimise-prompt", str(e))
    finally:
        d.down()


def bare_session(walk):
    s = XSession(walk.game, walk.shots)
    eight = XSession(walk.game, os.path.join(walk.shots, "8-bit"), depth=8)
    os.makedirs(eight.shots, exist_ok=True)
    try:
        s.up()
        eight.up()
        print(f"Xvfb on :{s.display}, 8-bit on :{eight.display}", flush=True)
        walk.case(s, startup_table, walk, eight.display)
        for run in (closed_descriptors, stalled_sound, bad_scale_factor, nothing_left_behind,
                    close_during_menu, close_during_prompt, close_during_message, slow_link,
                    long_grab, no_fonts):
            walk.case(s, run)
        for limit in range(4, 25):
            walk.case(s, descriptor_limit, limit)
    finally:
        s.down()
        eight.down()


def on_its_own(walk, run):
    s = XSession(walk.game, walk.shots)
    try:
        s.up()
        run(s, walk)
    finally:
        s.down()


PARTS = {None: bare_session, "thread-limit": lambda walk: on_its_own(walk, thread_limit),
         "minimised-prompt": on_openbox}


def main():
    walk = Walk(__doc__)
    part = walk.args[0] if walk.args else None
    if part not in PARTS:
        sys.exit(f"faults.py: no part {part!r}; there are {', '.join(p for p in PARTS if p)}")
    try:
        PARTS[part](walk)
    except Unavailable as e:
        skip("x-session", str(e))
    except Exception as e:  # noqa: BLE001 -- no X server: the walk's own failure
        walk.report(None, "x-server", f"{type(e).__name__}: {e}", None)
    return walk.end()


if __name__ == "__main__":
    sys.exit(main())
