#!/usr/bin/env python3
"""Tamborel as a player meets it: the built game in a real X session.

Starts Xvfb (no window manager) on a free display, runs the game in it three
times, drives it with xdotool and reads what it shows back as pixels:

  1. start-up and hand-over after the countdown, the board's look, a serve at
     medium speed, the menu's Reset, a whole game of three lost balls, Exit;
  2. a click on the splash frame, then an answer the prompt refuses;
  3. closing the board as a window manager's close button does.

The steps of these runs (start_up, board_shown, prompt, open_menu, ...) serve
screens.py and faults.py too.

Usage: walkthrough.py TAMBOREL SHOT_DIR. When a check fails, the screen it
judged is left in SHOT_DIR as CHECK.png, beside the logs of Xvfb and the game.
TAMBOREL_TEST_DISPLAYS=FIRST-LAST picks the X displays it may use.
"""

import os
import sys
import time
import traceback

from board import (BALL_HOME, BOARD_POS, BOARD_SIZE, HANDOVER_S, PADDLE_HOME, PADDLE_TOP,
                   PERIOD_S, SPLASH_SIZE, STEP_PX, Board, dark)
from session import CheckFailed, Session, failed, ok, passed, prepare
from xwire import undecorated


def dialogs(s, board):
    return [w for w in s.windows() if w.id != board.win.id and not w.override]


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


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    game, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    prepare(shots)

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


if __name__ == "__main__":
    sys.exit(main())
