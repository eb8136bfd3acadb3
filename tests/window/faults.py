#!/usr/bin/env python3
"""Tamborel under faults of the machine around it, as a player would meet them.

  1. Start-up that cannot work: a table of environments, each of which must
     end the game with status 1 and at most three lines naming the display or
     the platform, never Qt's abort.
  2. A real X session (Xvfb, no window manager): the game started with its
     standard descriptors closed; a sound server that accepts and never
     answers; a scale factor of 0 or below; the board closed (WM_DELETE_WINDOW)
     while the menu, the prompt or a message box is open, which ends the game
     at once with status 0 and nothing more shown.

Usage: faults.py TAMBOREL SHOT_DIR. X displays come from the same range as the
walkthrough's (TAMBOREL_TEST_DISPLAYS). A failing check leaves its screen and
the logs in SHOT_DIR.
"""

import os
import re
import select
import socket
import subprocess
import sys
import tempfile
import time
import traceback

import walkthrough as w
from walkthrough import CheckFailed, ok

NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None,
              "XDG_SESSION_TYPE": None}


def free_display():
    """A display number with no server behind it."""
    for n in range(190, 200):
        if not w._display_taken(n):
            return n
    raise RuntimeError("no display number free of servers in :190..:199")


def startup_cases(no_server, eight_bit):
    # (check, environment, arguments, what stderr must say)
    return [
        ("no-display", NO_DISPLAY, [], r'cannot open a display: DISPLAY is not set'),
        ("display-without-server", {**NO_DISPLAY, "DISPLAY": f":{no_server}"}, [],
         rf'cannot open display ":{no_server}"'),
        ("unknown-platform", {"QT_QPA_PLATFORM": "tamborel-none"}, [],
         r'platform "tamborel-none" is not installed'),
        ("wayland-without-compositor",
         {**NO_DISPLAY, "WAYLAND_DISPLAY": "tamborel-none", "QT_QPA_PLATFORM": "wayland"}, [],
         r'platform "wayland" is not installed|Wayland compositor "tamborel-none"'),
        # Were Qt's options read, this would start on the offscreen platform.
        ("qt-options-ignored", NO_DISPLAY, ["-platform", "offscreen", "-reverse"],
         r'DISPLAY is not set'),
        ("scale-factor-zero", {"QT_QPA_PLATFORM": "tamborel-none", "QT_SCALE_FACTOR": "0"}, [],
         r'ignoring QT_SCALE_FACTOR="0"'),
        ("8-bit-display", {"DISPLAY": f":{eight_bit}", "QT_QPA_PLATFORM": "xcb"}, [],
         rf'display ":{eight_bit}" has 8-bit colour'),
    ]


def startup_table(s, eight_bit):
    for check, env, args, said in startup_cases(free_display(), eight_bit):
        environment = s.env()
        for k, v in env.items():
            if v is None:
                environment.pop(k, None)
            else:
                environment[k] = v
        try:
            r = subprocess.run([s.game_path, *args], env=environment, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=20, preexec_fn=w._die_with_parent)
        except subprocess.TimeoutExpired:
            s.fail(check, "the game still runs 20 s later")
        err = r.stderr.decode("utf-8", "replace")
        lines = [line for line in err.splitlines() if line.strip()]
        problems = []
        if r.returncode != 1:
            problems.append(f"status {r.returncode}, not 1")
        if not 1 <= len(lines) <= 3 or not all(line.startswith("tamborel: ") for line in lines):
            problems.append("not one to three lines of the game's own")
        if not re.search(said, err):
            problems.append(f"no /{said}/")
        if "Reinstalling" in err or r.stdout:
            problems.append("Qt's own lines got through")
        if problems:
            s.fail(check, "; ".join(problems) + f" in:\n{err}")
        ok(check, f"status 1: {lines[0]}")


def board_up(s, check, **launch):
    splash, _ = w.start_up(s, **launch)
    s.click(splash.x + 470, splash.y + 266)
    b, _ = w.board_shown(s, splash, check, 3)
    return b


def serve(s, b, check):
    b.press_paddle()
    box = w.prompt(s, b, check)
    s.xdo("type", "m")
    s.keys("Return")
    s.gone(check, lambda win: win.id == box.id)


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
        w.follow_serve(s, b)
        s.x.send_delete_window(b.win.id)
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
            s.x.send_delete_window(b.win.id)
            s.exit_status("stalled-sound-close")
            ok("stalled-sound-close", f"status 0, {time.monotonic() - closed:.2f} s after the close")
        finally:
            server.close()


def bad_scale_factor(s):
    """A scale factor that would leave no window, or a huge one, is ignored."""
    for factor in ("0", "-1"):
        w.start_up(s, env={"QT_SCALE_FACTOR": factor})
        s.stop_game()
        with open(s.log(f"game-{s.runs}"), errors="replace") as log:
            said = log.read()
        if f'ignoring QT_SCALE_FACTOR="{factor}"' not in said:
            s.fail("scale-factor-ignored", f"no warning for {factor} in: {said[-300:]}")
    ok("scale-factor-ignored", "0 and -1: a warning, and the splash at its own size")


def close_ends_at_once(s, b, check, open_win):
    """Closes the board (WM_DELETE_WINDOW) while open_win is up: the game must
    end with status 0 without waiting for an answer, no new window may open
    meanwhile (no "Invalid Option" after a closed prompt), and the open one
    must go."""
    before = {win.id for win in s.windows()}
    closed = time.monotonic()
    s.x.send_delete_window(b.win.id)
    opened = []
    while s.game.poll() is None and time.monotonic() < closed + 2:
        opened += [win for win in s.windows() if win.id not in before]
        time.sleep(0.01)
    took = time.monotonic() - closed
    if s.game.poll() is None:
        s.grab()
        s.fail(check, f"the game still runs {took:.1f} s after the close: {s.windows()}")
    if opened:
        s.fail(check, f"after the close a window opened: {opened[0]}")
    if any(win.id == open_win.id for win in s.windows()):
        s.fail(check, f"{open_win} still shows after the end")
    s.exit_status(check)
    return took


def close_during_menu(s):
    b = board_up(s, "menu-close-board")
    menu = w.open_menu(s, b)
    took = close_ends_at_once(s, b, "menu-close", menu)
    ok("menu-close", f"status 0 {took:.2f} s after the close; the menu went with the game")


def close_during_prompt(s):
    b = board_up(s, "prompt-close-board")
    b.press_paddle()
    box = w.prompt(s, b, "prompt-close")
    time.sleep(0.3)  # the prompt settled: its place, the keyboard
    took = close_ends_at_once(s, b, "prompt-close", box)
    ok("prompt-close", f"status 0 {took:.2f} s after the close, unanswered; no \"Invalid Option\"")


def close_during_message(s):
    b = board_up(s, "message-close-board")
    b.press_paddle()
    w.prompt(s, b, "message-close")
    s.xdo("type", "x")
    s.keys("Return")
    error = s.window("message-close", lambda win: win.title == "Error", 5, "refusing the answer")
    took = close_ends_at_once(s, b, "message-close", error)
    ok("message-close", f"status 0 {took:.2f} s after the close, \"Invalid Option\" unanswered")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    game, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    w.prepare(shots)

    s = w.Session(game, shots)
    eight = w.Session(game, os.path.join(shots, "8-bit"), depth=8)
    os.makedirs(eight.shots, exist_ok=True)
    try:
        s.start_xvfb()
        eight.start_xvfb()
        print(f"Xvfb on :{s.display}, 8-bit on :{eight.display}", flush=True)
        startup_table(s, eight.display)
        for run in (closed_descriptors, stalled_sound, bad_scale_factor, close_during_menu,
                    close_during_prompt, close_during_message):
            run(s)
            s.stop_game()
    except CheckFailed as e:
        shot = e.shot if e.shot and e.shot.w == w.SCREEN_W else s.screen()
        return w.failed(s, e.check, str(e), shot)
    except Exception as e:
        traceback.print_exc()
        return w.failed(s, "error", f"{type(e).__name__}: {e}", s.screen())
    finally:
        s.stop()
        eight.stop()
    return w.passed(shots)


if __name__ == "__main__":
    sys.exit(main())
