#!/usr/bin/python3
"""Tamborel as a player meets it: the built game in a real X session.

Starts Xvfb (no window manager) on a free display, runs the game in it three
times, drives it with xdotool and reads what it shows back as pixels:

  1. start-up and hand-over after the countdown, the board's look, a serve at
     medium speed, the menu's Reset, a whole game of three lost balls, Exit;
  2. a click on the splash frame, then an answer the prompt refuses;
  3. closing the board as a window manager's close button does.

Usage: walkthrough.py TAMBOREL SHOT_DIR. When a check fails, the screen it
judged is left in SHOT_DIR as FAIL-CHECK.png, beside the logs of Xvfb and the
game. TAMBOREL_TEST_DISPLAYS=FIRST-LAST picks the X displays it may use.
"""

import sys
import time

from harness.board import BOARD_SIZE, HANDOVER_S, PADDLE_HOME
from harness.desktop import ok
from harness.steps import (board_shown, click_frame, dialogs, follow_serve, hold_away,
                           open_menu, prompt, start_up, title_bold)
from harness.walk import Walk
from harness.xsession import XSession


def lose_ball(s, b, ball, markers_left):
    hold_away(b)
    s.wait_screen(f"ball-{ball}-lost", lambda sh: not b.serve_position(sh)
                  and b.markers(sh) == markers_left, 15, f"lost with markers {markers_left}")


def first_run(s):
    """Countdown hand-over, the look, a serve, Reset, a whole game, Exit."""
    splash, seen = start_up(s)
    title_bold(s, splash)
    b, shown = board_shown(s, splash, "board-after-countdown", 20)
    if not HANDOVER_S - 0.5 <= shown - seen <= HANDOVER_S + 1.5:
        s.fail("board-after-countdown", f"board came {shown - seen:.2f} s after the splash")
    ok("board-after-countdown", f"{b.win} {shown - seen:.2f} s after the splash")

    shot = s.wait_screen("board-look", lambda sh: not b.look_problems(sh), 5, "drawn")
    zero = b.score_box(shot)
    ok("board-look", "27 green bricks, ball on the red START paddle, 3 markers, lines, "
       "score 0, light-blue picture")

    # Before the serve the paddle stays put wherever the pointer goes: looked
    # at once the game has taken each move and drawn what it changed.
    for x in (150, 700, 300):
        b.move(x, 400)
        s.caught_up("no-steering-before-serve", b.win)
        if b.paddle(b.grab()) != (PADDLE_HOME, True):
            s.fail("no-steering-before-serve", f"pointer at {x}: paddle {b.paddle(s.last_shot)}")
    ok("no-steering-before-serve")

    b.press_paddle()
    box = prompt(s, b, "prompt-opens")
    ok("prompt-opens", f"{box}")
    s.type("m")
    s.key("Return")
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
    s.key("Return")  # the default answer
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
    s.key("Return")
    s.gone("game-over", lambda w: w.id == over.id)
    s.wait_screen("board-full-again", lambda sh: not b.look_problems(sh)
                  and b.score_box(sh) == zero, 5, "full again with three markers and score 0")
    ok("board-full-again", "27 bricks, 3 markers, score 0, START")


def second_run(s):
    """A click on the logo does nothing, one on the frame hands over at once;
    a wrong answer at the prompt ends the game."""
    splash, seen = start_up(s)
    s.click(splash.x + 80, splash.y + 130)  # the logo
    # Once the game has handled the click, a hand-over would have shown the
    # board at once: the show maps it from inside the handler.
    s.caught_up("logo-click-ignored", splash)
    if not any(w.id == splash.id for w in s.clients()) or any(
            (w.w, w.h) == BOARD_SIZE for w in s.clients()):
        s.grab()
        s.fail("logo-click-ignored", "a click on the logo handed over")
    ok("logo-click-ignored", "the splash stays, no board, once the game has handled the click")
    clicked = time.monotonic()
    click_frame(s, splash)
    b, shown = board_shown(s, splash, "board-after-click", 3)
    if shown - seen > HANDOVER_S - 1.5:
        s.fail("board-after-click", "the board came with the countdown, not the click")
    ok("board-after-click", f"{shown - clicked:.2f} s after the click on the frame")

    b.press_paddle()
    prompt(s, b, "refusal")
    s.type("x")
    s.key("Return")
    error = s.window("refusal", lambda w: w.title == "Error", 5, "showing the error box")
    shot = b.grab()
    if b.markers(shot) != [True] * 3 or b.serve_position(shot):
        s.fail("refusal", f"the ball was served: markers {b.markers(shot)}")
    s.key("Return")
    s.exit_status("refusal")
    ok("refusal", f"{error} refused \"x\", then the game ended with status 0")


def third_run(s):
    """Closing the board's window, as a window manager's close button does."""
    splash, _ = start_up(s)
    click_frame(s, splash)
    b, _ = board_shown(s, splash, "board-after-click", 3)
    s.close(b.win)
    s.exit_status("close-window")
    ok("close-window", "WM_DELETE_WINDOW ends the game with status 0")


def main():
    walk = Walk(__doc__)
    return walk.play(XSession(walk.game, walk.shots), (first_run, second_run, third_run))


if __name__ == "__main__":
    sys.exit(main())
