#!/usr/bin/python3
"""Tamborel on the desktops players run, each brought up headless here.

  X11 on Xvfb:  openbox, kwin_x11, gnome_x11 (GNOME's shell), i3
  Wayland:      sway, weston, kwin_wayland (the game on Qt's Wayland plugin),
                kwin_xwayland (the same kwin, the game through its Xwayland),
                kwin_default (the same kwin as Plasma starts the game: its own
                choice, which must be the Wayland plugin),
                gnome_wayland (GNOME's shell, --headless --wayland)

On each, at 100 % and at 125 % where the desktop has such a scale, on a
1366 x 768 screen (TAMBOREL_DESKTOP_SCREEN=WIDTHxHEIGHT
names another), two runs of the game:

  A. the splash, the hand-over on a click, the whole board (status strip and
     score box borders included, again after play), the popup menu on a
     right-click, a serve by Space and the prompt, steering, the desktop's own
     close: status 0 within 2 s;
  B. the prompt opened by a click, then the desktop's close while it is open:
     status 0 within 2 s and no further window.

A desktop named with a screen of its own (DESKTOP@PERCENT:WIDTHxHEIGHT, a
portrait 768x1366 or a 4K 3840x2160) has run A there. sway_screens is sway
with two screens, 100 % and 150 %: the board sent to the other and back
takes its tile on each and the prompt opens over it.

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

Usage: desktops.py TAMBOREL SHOT_DIR [DESKTOP[@PERCENT][:WIDTHxHEIGHT]...]. The screens the
checks judged are kept in SHOT_DIR as DESKTOP-PERCENT-STEP.png, beside the
logs. TAMBOREL_TEST_DISPLAYS=FIRST-LAST picks the X displays it may use.
"""

import os
import sys
import time
import traceback

from harness.board import HANDOVER_S, SPLASH_SIZE, STEER_PX, FittedBoard, light_blue
from harness.desktop import CheckFailed, NotChecked, Unavailable, ok, parse_screen, skip
from harness.gnome import GnomeWayland
from harness.judge import (board_on_screen, drawn_at, find_board, is_ours, is_splash,
                           menu_shown, prompt_drawn, prompt_over_board, scale_of, settled,
                           title_problem, whole_board)
from harness.kwin import KwinDefault, KwinWayland, KwinXwayland
from harness.walk import Walk
from harness.wayland import Sway, SwayScreens, Weston
from harness.xsession import I3, GnomeX11, KwinX11, Openbox

CLOSE_S = 2.0  # a close ends the program within this
# The desktops that came up on the machine this layer was written on (Debian 12).
CAME_UP_HERE = {"openbox", "kwin_x11", "gnome_x11", "i3", "sway", "sway_screens", "weston",
                "kwin_wayland", "kwin_default", "kwin_xwayland", "gnome_wayland"}
DESKTOPS = {d.kind: d for d in (Openbox, KwinX11, GnomeX11, I3, Sway, SwayScreens, Weston,
                                KwinWayland, KwinDefault, KwinXwayland, GnomeWayland)}


def splash_size(d, check, splash):
    """Where the splash fits alone: at the largest scale up to the desktop's
    at which it fits the screen less a panel and a title bar (the room a
    Wayland client is told nothing of)."""
    (w, h), scale = d.looked_at()
    lw, lh = w / scale, h / scale - 88
    k = min(1, lw / SPLASH_SIZE[0], lh / SPLASH_SIZE[1])
    want = [round(n * k * scale) for n in SPLASH_SIZE]
    if abs(splash.w - want[0]) > 2 or abs(splash.h - want[1]) > 2:
        d.grab()
        d.fail_on(f"{check}-splash-size", f"splash {splash.w}x{splash.h}, where "
                  f"{want[0]}x{want[1]} fits")
    else:
        ok(f"{d.label} {check}-splash-size", f"{splash.w}x{splash.h}, the largest that fits")


def splash_and_board(d, check):
    """The splash, a click on its frame, the board whole; (board window, board)."""
    launched = d.launch()
    if d.native_input and d.places_known:
        splash = d.window(f"{check}-splash", lambda c: is_splash(c, d.scale), 20)
        seen = time.monotonic()
        # GNOME's shell moves a new window below its top bar a moment later.
        splash = settled(d, splash)
        ok(f"{d.label} {check}-splash", f"{splash} after {seen - launched:.2f} s")
        if d.splash_fits_alone:
            splash_size(d, check, splash)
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

    if hasattr(d, "plugin") and d.platform is None:
        chosen = d.plugin()
        if chosen != "wayland":
            d.fail_on(f"{check}-plugin", f"the game chose {chosen}, not Qt's Wayland plugin, "
                      "in Plasma's Wayland session")
        else:
            ok(f"{d.label} {check}-plugin", "Qt's Wayland plugin, of its own choice")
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
    return win, FittedBoard(d, drawn_at(d, shot, win), scale_of(d, shot, win))


LOST_S = 2  # more than enough: a ball served 3 s ago at medium and not met is lost


# How far the paddle's left edge may be from where X - 700 twips puts it, in
# pixels of the game's own window (screen pixels unless the desktop scales
# the window), at every scale.
STEER_SLACK = 1


def steered_to(d, b, x):
    """Moves the pointer to board x, a row lower or higher than the last
    time, so that each call makes a motion of its own (a shell can swallow
    the first after a dialog closes, and a move to where the pointer is
    makes none), and says whether the paddle's left edge is under it:
    within a device pixel of the pointer less 700 twips."""
    d.wiggle = 2 - getattr(d, "wiggle", 0)
    px, py = b.at(x, 400 + d.wiggle)
    d.move(px, py)
    px = getattr(d, "pointer_at", (px, py))[0]  # where the pointer went, to the desktop's pixel
    left = b.paddle_left(d.grab())
    d.steer_off = None if left is None else left - (px - STEER_PX * b.f)
    # Where the desktop scales the window, its smoothing blurs the edge by a
    # screen pixel more.
    slack = STEER_SLACK * d.game_pixel + (1 if d.game_pixel != 1 else 0)
    return d.steer_off is not None and abs(d.steer_off) <= slack


def steer(d, b):
    """The paddle under the pointer, at two places. It follows only while a
    ball is in play, and a ball served at medium is lost about 1.5 s later: a
    desktop slow to show its screen (mutter under load) can miss that, so a
    lost ball is served again, up to the game's three."""
    for ball in (1, 2, 3):
        try:
            offs = []
            for x in (150, 700):
                d.wait_for("a-steering", lambda: steered_to(d, b, x), 3,
                           f"steering the paddle to {x - 47} (last seen "
                           f"{getattr(d, 'steer_off', None)} screen pixels off)")
                offs.append(d.steer_off)
            return offs
        except CheckFailed:
            if ball == 3:
                raise
            print(f"     {d.label}: ball {ball} not seen steered before its loss; serving the next",
                  flush=True)
        # Lost by now, with the paddle that never moved, or about to be: the
        # paddle home under a ball at rest, which Space serves.
        time.sleep(LOST_S)
        d.key("space")


def run_a(d):
    """Board, menu, a serve by Space, the prompt, steering, the close."""
    win, b = splash_and_board(d, "a")
    if not d.native_input:
        if d.can_close:
            closed = time.monotonic()
            d.close(win)
            d.exit_status("a-close", CLOSE_S)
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

    before = d.grab()
    d.key("space")  # the paddle has the focus
    box = d.window("a-prompt", lambda c: is_ours(c) and c.id != win.id, 5,
                   "showing the prompt after Space")
    prompt_drawn(d, "a-prompt", box)
    if not d.places_known:
        time.sleep(0.5)  # drawn, where nothing tells
    d.keep("a-prompt", d.grab())
    ok(f"{d.label} a-prompt", f"{box} after Space")
    # Judged against the board as drawn, which on a tile is not the client.
    problem = prompt_over_board(d, box, b.win, before, d.last_shot)
    if problem:
        d.fail_on("a-prompt-over-board", problem)
    else:
        ok(f"{d.label} a-prompt-over-board", f"its centre within the board {b.win}")
    d.type("m")
    d.key("Return")
    d.wait_for("a-prompt-answered", lambda: not any(c.id == box.id for c in d.clients()), 5,
               "gone after its answer", fresh=True)

    offs = steer(d, b)
    ok(f"{d.label} a-steering", "paddle left edge at pointer x - 700 twips, "
       + ", ".join(f"{o:+.1f}" for o in offs) + " screen pixels off")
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
    d.exit_status("a-close", CLOSE_S)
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
    d.exit_status("b-close-during-prompt", max(deadline - time.monotonic(), 0.05))
    ok(f"{d.label} b-close-during-prompt",
       f"status 0, {time.monotonic() - closed:.2f} s after the close, no further window")


def run_screens(d):
    """Two screens of different scales: the board sent to the other and
    back takes its tile on each, drawn whole, and the prompt opens over it
    on the screen it is on."""
    win, b = splash_and_board(d, "s")
    tile = (win.w, win.h)
    for name, what in (("HEADLESS-2", "the second screen"), ("HEADLESS-1", "the first again")):
        check = f"s-{name.lower()}"
        d.send_to(win, name)
        moved = d.wait_for(check, lambda: next((c for c in d.clients() if c.id == win.id), None),
                           5, f"showing the board on {what}", fresh=True)
        moved = settled(d, moved)
        shot = d.wait_for(check, lambda: (lambda sh: None if whole_board(d, sh, moved) else sh)(
            d.grab()), 5, "showing the board whole")
        # A window that takes its tile shows the picture past the board's
        # right edge (it is 1024 px wide at 1x, the board 928); one that kept
        # the board's own size leaves sway's background there.
        f = scale_of(d, shot, moved)
        board = drawn_at(d, shot, moved)
        past = (board.x + round(976 * f), board.y + round(300 * f))
        if not (moved.w > board.w + 48 * f and light_blue([shot.rgb(*past)])):
            d.fail_on(f"{check}-tile", f"no picture past the board at {past}: "
                      f"{shot.rgb(*past)}; the window is not its {tile[0]}x{tile[1]} tile")
        d.keep(check, shot)
        ok(f"{d.label} {check}", f"{moved} on {what}, {scale_of(d, shot, moved):.3f} screen pixels "
           "to a board pixel, whole")
    win = moved
    b = FittedBoard(d, drawn_at(d, shot, win), scale_of(d, shot, win))
    before = d.grab()
    d.key("space")
    box = d.window("s-prompt", lambda c: is_ours(c) and c.id != win.id, 5,
                   "showing the prompt on the board's screen")
    prompt_drawn(d, "s-prompt", box)
    problem = prompt_over_board(d, box, b.win, before, d.last_shot)
    if problem:
        d.fail_on("s-prompt-over-board", problem)
    else:
        d.keep("s-prompt")
        ok(f"{d.label} s-prompt-over-board", f"{box} on the board's screen, over {b.win}")
    closed = time.monotonic()
    d.close(win)
    d.exit_status("s-close", CLOSE_S)
    ok(f"{d.label} s-close", f"status 0, {time.monotonic() - closed:.2f} s after the close")


def walk_desktop(d, runs):
    """The runs on one desktop, each also after the one before failed;
    lines of what was not checked."""
    notes = []
    for run in runs:
        try:
            run(d)
        except NotChecked as e:
            notes.append(str(e))
            print(f"--   {d.label}: {e}", flush=True)
        except CheckFailed as e:
            d.last_shot = e.shot
            d.fail_on(e.check, str(e).split(": ", 1)[1])
        finally:
            d.stop_game()
        # What passed without the desktop passed on a bare server: worth nothing.
        dead = d.dead()
        if dead:
            d.fail(f"{run.__name__}-desktop-alive", f"{', '.join(dead)} ended during the run")
    return notes


def main():
    walk = Walk(__doc__)
    in_ci = os.environ.get("CI") == "true"
    failures, unavailable = [], []
    for name in walk.args or list(DESKTOPS):
        name, _, screen = name.partition(":")
        kind, _, scale = name.partition("@")
        if kind not in DESKTOPS:
            sys.exit(f"desktops.py: no desktop {kind!r}; there are {', '.join(DESKTOPS)}")
        cls = DESKTOPS[kind]
        # A screen of its own is walked for what a screen changes (run A);
        # the close while the prompt is open is the desktop's, at its scales.
        runs = (run_screens,) if kind == "sway_screens" else (run_a,) if screen else (run_a, run_b)
        for sc in ([float(scale) / 100] if scale else cls.scales):
            d = cls(walk.game, walk.shots, sc, screen=parse_screen(screen) if screen else None)
            print(f"-- {d.label}", flush=True)
            try:
                d.up()
                walk_desktop(d, runs)
                if d.failed:
                    failures.append(d.label)
            except Unavailable as e:
                skip(d.label, f"did not come up here: {e}")
                unavailable.append((d.label, kind))
            except CheckFailed as e:
                print(f"FAIL {d.label} {e}", flush=True)
                if e.shot:
                    d.keep(f"FAIL-{e.check}", e.shot)
                failures.append(d.label)
            except Exception as e:  # noqa: BLE001 -- a tool or server let us down
                traceback.print_exc()
                print(f"FAIL {d.label} error: {type(e).__name__}: {e}", flush=True)
                failures.append(d.label)
            finally:
                d.down()
    for label, kind in unavailable:
        if in_ci and kind in CAME_UP_HERE:
            failures.append(f"{label} (came up where this layer was written)")
    walk.failures += failures
    if failures:
        print(f"     screens and logs in {walk.shots}", flush=True)
    return walk.end()


if __name__ == "__main__":
    sys.exit(main())
