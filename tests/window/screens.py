#!/usr/bin/python3
"""Tamborel on the screens that cut the board off unless it is placed and
scaled to fit, each in an X server of its own: 1024 x 768, and 1366 x 768 at
125 % (Xft.dpi 120): the splash and the board on the screen whole, in
proportion, the look, a serve at hard, steering, a whole game, the score box
at the game's end, Exit. Then three more: 1280 x 1024 at QT_SCALE_FACTOR 1.5,
where the windows must stay on the screen to the last device pixel; the
screen's free area shrinking under the board in play and growing back
(Debian's Xvfb cannot change its size through RandR: the work area is what a
desktop's panel or a smaller screen changes for the game just the same); and
a tile of i3 at 125 % smaller than the board at its scale.

Usage: screens.py TAMBOREL SHOT_DIR. When a check fails, the screen it judged
is left in SHOT_DIR as FAIL-CHECK.png, beside the logs of Xvfb and the game.
TAMBOREL_TEST_DISPLAYS=FIRST-LAST picks the X displays it may use.
"""

import sys
import time

from harness.board import (BOARD_H, BOARD_W, PADDLE_HOME, SPLASH_CLIENT, SPLASH_EDGE, STEER_PX,
                           FittedBoard)
from harness.desktop import ok
from harness.judge import board_scale
from harness.steps import board_shown, hold_away, open_menu, prompt, serve, start_up
from harness.walk import Walk
from harness.xsession import I3, XSession


def fitted_run(s, want_f, want_pos):
    """The splash and the board at the scale that fits, and a game played on it."""
    launched = s.launch()
    w_, h_ = s.x.width, s.x.height
    splash = s.window("fit-splash", lambda w: w.title == "" and 200 < w.w < 700, 20)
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
    # The scale as drawn, off the red line over the status strip: the window
    # may hold a device column or row more, so that the board's last is whole.
    f = s.wait_for("fit-board", lambda: board_scale(s.grab(), win), 5, "drawn")[0]
    problems = []
    if not (0 <= win.x and 0 <= win.y and win.x + win.w <= w_ and win.y + win.h <= h_):
        problems.append("not wholly on the screen")
    if abs(win.h - BOARD_H * f) > 1.5 or abs(win.w - BOARD_W * f) > 2:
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
        w = next((w for w in s.clients() if w.id == box.id), None)
        return w if w and abs(2 * w.x + w.w - 2 * win.x - win.w) <= 4 \
            and abs(2 * w.y + w.h - 2 * win.y - win.h) <= 4 else None

    box = s.wait_for("fit-prompt", centred_over_board, 3, "centred over the board", fresh=True)
    s.type("h")
    s.key("Return")
    s.gone("fit-prompt", lambda w: w.id == box.id)
    ok("fit-prompt", f"{box} centred over the board; hard")

    # The paddle's left edge 700 twips left of the pointer, at any scale.
    for x in (150, 700):
        b.move(x, 400)
        s.wait_screen("fit-steering", lambda sh: abs((b.paddle(sh) or -99) - (x - STEER_PX)) <= 2,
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
    s.key("Return")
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


def fitted(f, pos):
    def fitted_screen(s):
        fitted_run(s, f, pos)
    return fitted_screen


def on_screen(s, win):
    return 0 <= win.x and 0 <= win.y and win.x + win.w <= s.x.width \
        and win.y + win.h <= s.x.height


def scaled_placement_run(s):
    """QT_SCALE_FACTOR=1.5 on 1280 x 1024: Qt rounds the screen to logical
    pixels and each window back to device ones; placed in device pixels, the
    splash and the board are wholly on the screen."""
    s.launch(env={"QT_SCALE_FACTOR": "1.5"})
    splash = s.window("device-splash", lambda w: w.title == "" and 200 < w.w < 700, 20)
    if not on_screen(s, splash):
        s.grab()
        s.fail("device-splash", f"splash {splash} reaches past the screen")
    ok("device-splash", f"{splash} on the screen")
    win = s.window("device-board", lambda w: w.title == "Tamborel" and w.w > 700
                   and not w.override, 10, "showing the board")
    f = win.w / BOARD_W
    if not on_screen(s, win) or abs(win.h - BOARD_H * f) > 1.5 or f < 1.35:
        s.grab()
        s.fail("device-board", f"board {win}: not whole on the screen, in proportion, near 1.5")
    b = FittedBoard(s, win, f)
    s.wait_screen("device-board", lambda sh: not b.look_problems(sh), 5, "drawn whole")
    ok("device-board", f"{win}: on the screen to its last device pixel, drawn whole")
    s.close(win)
    s.exit_status("device-close")


def work_area_run(s):
    """The free area of the screen shrinks under the board in play, and grows
    back: each time the board is placed and scaled as it opens on such a screen."""
    splash, _ = start_up(s)
    b, _ = board_shown(s, splash, "area-board", 20)
    serve(s, b, "area-serve", "e")
    # As the board opens on each: moved left at its own scale, scaled to the
    # height and moved left, and back at the layout's place.
    for area, want in (((1024, 768), (96, 36, 928, 720)), ((800, 500), (155, 0, 645, 500)),
                       ((s.x.width, s.x.height), (161, 36, 928, 720))):
        check = f"area-{area[0]}x{area[1]}"
        s.x.set_work_area(*area)
        win = s.wait_for(check, lambda: next((w for w in s.clients() if w.id == b.win.id
                                              and (w.x, w.y, w.w, w.h) == want), None),
                         3, f"at {want[2]}x{want[3]}+{want[0]}+{want[1]}", fresh=True)
        fb = FittedBoard(s, win, win.w / BOARD_W)
        s.wait_screen(check, lambda sh: not fb.strip_problems(sh, [False, True, True]), 3,
                      "showing its whole status strip")
        ok(check, f"board refitted in play: {win}, status strip whole")
    s.close(b.win)
    s.exit_status("area-close")


class TiledI3(I3):
    """i3 at 125 %, whose tile is smaller than the board at that scale."""

    config = "# i3 config file (v4)\nfont pango:DejaVu Sans 8\ndefault_border normal 2\n"


def tile_run(s):
    """Under i3 at 125 % the board's tile is smaller than the board at its
    screen's scale: it is drawn whole at the scale that fits the tile."""
    s.launch()

    def board():
        return next((w for w in s.clients() if w.title == "Tamborel" and w.w > 700), None)

    s.wait_for("tile-board", board, 20, "showing the board", fresh=True)
    time.sleep(0.5)  # tiled, framed and drawn
    win = board()
    fits = min(win.w / BOARD_W, win.h / BOARD_H)
    if fits > 766 / 720 - 0.01:
        s.grab()
        s.fail("tile-board", f"tile {win} is not smaller than the board at its screen's scale")
    # The scale as drawn, off the red line over the status strip: the tile's
    # size in device pixels is its logical one, rounded, times 1.25.
    found = s.wait_for("tile-board", lambda: board_scale(s.grab(), win), 5, "drawn")
    f = found[0]
    if abs(f - fits) > 0.01:
        s.fail("tile-board", f"the board at {f:.4f} in its tile {win}, which fits it at {fits:.4f}")
    b = FittedBoard(s, win, f)
    s.wait_screen("tile-board", lambda sh: not b.look_problems(sh)
                  and not b.strip_problems(sh, [True] * 3), 5, "drawn whole in its tile")
    ok("tile-board", f"tile {win.w}x{win.h}+{win.x}+{win.y}: board whole at {f:.4f}")
    s.close(win)
    s.exit_status("tile-close")


# More screens, each with its own X server: (what, run, the session for it).
MORE_SCREENS = [
    ("1280x1024 at QT_SCALE_FACTOR 1.5", scaled_placement_run,
     lambda game, shots: XSession(game, shots, (1280, 1024))),
    ("1920x1200, its free area changing in play", work_area_run,
     lambda game, shots: XSession(game, shots, (1920, 1200))),
    ("1366x768 at 120 dpi, tiled by i3", tile_run,
     lambda game, shots: TiledI3(game, shots, 1.25)),
]


def main():
    walk = Walk(__doc__)
    runs = [(f"{size[0]}x{size[1]} at {dpi} dpi", fitted(f, pos),
             lambda game, shots, size=size, dpi=dpi: XSession(game, shots, size, dpi))
            for size, dpi, f, pos in SCREENS] + MORE_SCREENS
    for what, run, session in runs:
        print(f"-- {what}", flush=True)
        s = session(walk.game, walk.shots)
        try:
            s.up()
            walk.case(s, run)
        except Exception as e:  # noqa: BLE001 -- this screen's failure; the next runs on
            walk.report(s, f"{what}-up", f"{type(e).__name__}: {e}", None)
        finally:
            s.down()
    return walk.end()


if __name__ == "__main__":
    sys.exit(main())
