"""The steps of the game that the window walks share, on a bare X session:
the splash, the board replacing it, the prompt, the popup menu, a serve."""

import time

from harness.board import (BALL_HOME, BOARD_POS, BOARD_SIZE, BOARD_W, PADDLE_TOP, PERIOD_S,
                           SPLASH_EDGE, SPLASH_SIZE, STEP_PX, Board, dark, red_runs)
from harness.desktop import ok


def dialogs(s, board):
    return [w for w in s.clients() if w.id != board.win.id and not w.override]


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
    if not s.x.undecorated(splash.id):
        s.fail("splash-no-title-bar", "a window manager would give the splash a title bar")
    ok("splash-centred", f"{splash} after {seen - launched:.2f} s, no title bar")
    return splash, seen


def stroke_width(shot, x0, y0, x1, y1):
    """The mean width of the dark runs along the rows of an area: a text's
    stroke, as a glyph's stems cross the rows."""
    runs = []
    for y in range(y0, y1):
        row = [dark(shot.rgb(x, y)) for x in range(x0, x1)]
        runs += [n for _, n in red_runs(row)]
    return sum(runs) / len(runs) if runs else 0


def title_bold(s, splash):
    """The splash's "Tamborel", bold, and the line above it, in the same face
    but not bold: the title's strokes the wider (the face has no bold of
    its own; the toolkit thickens it)."""
    # Client pixels of the frame's own pieces at 1x, past the logo: the
    # company line's band and the title's, where neither reaches the other.
    ox, oy = splash.x + SPLASH_EDGE + 8, splash.y + SPLASH_EDGE

    def widths(shot):
        return (stroke_width(shot, ox + 195, oy + 66, ox + 425, oy + 94),
                stroke_width(shot, ox + 148, oy + 105, ox + 440, oy + 155))
    shot = s.wait_screen("splash-title-bold", lambda sh: all(widths(sh)), 3, "showing its title")
    plain, bold = widths(shot)
    detail = f"strokes {bold:.2f} px in the title, {plain:.2f} px in the line above"
    if not plain or bold < 1.3 * plain:
        s.fail("splash-title-bold", detail)
    ok("splash-title-bold", detail)


def click_frame(s, splash):
    """A click on the splash's frame itself, beside the labels: it hands over."""
    s.click(splash.x + 470, splash.y + 266)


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


def board_up(s, check, **launch):
    """The game started and the splash clicked away: the board."""
    splash, _ = start_up(s, **launch)
    click_frame(s, splash)
    b, _ = board_shown(s, splash, check, 3)
    return b


def serve(s, b, check, answer="m"):
    """A press on the paddle and an answer to the prompt: the ball in play."""
    b.press_paddle()
    box = prompt(s, b, check)
    s.type(answer)
    s.key("Return")
    s.gone(check, lambda w: w.id == box.id)


def follow_serve(s, b):
    """Follows the ball on its first straight run and measures its speed."""
    # Up and to the right for 44 ticks before the right wall: a diagonal of
    # 10 px steps from its spot on the paddle.
    top, bottom = 150, PADDLE_TOP - 8
    samples, give_up = [], time.monotonic() + 3
    while time.monotonic() < give_up:
        shot = s.grab(*b.at(0, top), BOARD_W, bottom - top)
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


def ink_extent(shot, xs, ys):
    """(left, right, top, bottom) of the dark pixels in the area, or None."""
    ink = [(x, y) for y in ys for x in xs if dark(shot.rgb(x, y))]
    if not ink:
        return None
    return (min(p[0] for p in ink), max(p[0] for p in ink),
            min(p[1] for p in ink), max(p[1] for p in ink))


def open_menu(s, b):
    """Right-clicks the board; the popup must show two entries, Reset over Exit.
    The entries split the menu's height between them: each half holds its
    own text (whatever the font makes of its mnemonic's underline), nothing
    straddles the line between them, and Reset is the wider word."""
    before = {w.id for w in s.clients()}
    b.click(300, 400, 3)
    menu = s.window("menu-opens", lambda w: w.override and w.id not in before, 5, "open")
    shot = s.grab()
    inside = range(menu.x + 3, menu.x + menu.w - 3)
    middle = menu.y + menu.h // 2
    halves = [ink_extent(shot, inside, range(menu.y + 2, middle - 1)),
              ink_extent(shot, inside, range(middle + 1, menu.y + menu.h - 2))]
    across = ink_extent(shot, inside, range(middle - 1, middle + 1))
    if None in halves or across or halves[0][1] - halves[0][0] <= halves[1][1] - halves[1][0]:
        s.fail("menu-opens", f"menu {menu}: ink (left, right, top, bottom) in its halves "
               f"{halves}, across the middle {across}")
    menu.entries = [(menu.x + menu.w // 2, menu.y + menu.h // 4),
                    (menu.x + menu.w // 2, menu.y + 3 * menu.h // 4)]
    ok("menu-opens", f"{menu} with two entries")
    return menu


def hold_away(b):
    # Far right, twice so that the board hears a move: the balls come down on the left.
    b.move(850, 400)
    b.move(860, 400)
