"""How a shot of a desktop is judged where the board's place and scale are
the desktop's to choose: the board found on the screen, its scale measured
off its own pieces, and whether it is shown whole."""

import time

from harness.board import (BOARD_H, BOARD_W, BRICK_H, BRICKS, GREEN, LINE1_Y, LINE2_X,
                           SCORE_BOX, SPLASH_SIZE, WHITE, FittedBoard, dark, red_runs, reddish)
from harness.screen import Window


TITLE_ROOM = 24  # the least title bar, in logical pixels


def is_ours(c):
    # kwin tells windows of one caption apart by a suffix: "Tamborel <2>". The
    # board must not get one (title_problem); the prompt, titled as it, may.
    return c.title == "Tamborel" or c.title.startswith("Tamborel <")


def is_splash(c, scale):
    # Untitled on every property a desktop reads, so that it is no namesake of
    # the board's; older builds left Qt's fallback there, the program's name.
    # In its proportions at whatever scale it is drawn, and no larger than at
    # the desktop's own.
    w, h = SPLASH_SIZE
    return c.title in ("", "Tamborel") and 100 < c.w <= (w + 2) * scale and c.h > 0 \
        and abs(c.w / c.h - w / h) < 0.06


def title_problem(win):
    """What is wrong with the name the desktop shows on the board's title bar,
    or None where it is exactly the game's."""
    return None if win.title == "Tamborel" else f"the board is shown as {win.title!r}"


def board_on_screen(shot):
    """Where no window list is to be had: the board's client from its top-left
    brick, whose white border starts the client; it reaches at least to the
    screen's edges."""
    for y in range(0, shot.h, 4):
        hits = shot.find(GREEN, 0, y, shot.w, 1)
        if hits:
            x0 = hits[0][0]
            y0 = y
            while y0 > 0 and shot.rgb(x0, y0 - 1) == GREEN:
                y0 -= 1
            x0, y0 = x0 - 1, y0 - 1
            return Window(0, "Tamborel", x0, y0, shot.w - x0, shot.h - y0)
    return None


def find_board(d, check, timeout):
    """The board's client: titled Tamborel (the splash is untitled, and no
    dialog is open yet), once its place holds still (a tiling desktop frames
    a new window a moment later)."""
    return settled(d, d.window(check, lambda c: is_ours(c) and c.h > 150 * d.scale, timeout,
                               "showing the board"))


def settled(d, win):
    """The window once its place holds still for a moment."""
    for _ in range(20):
        time.sleep(0.15)
        now = next((c for c in d.clients() if c.id == win.id), win)
        if (now.x, now.y, now.w, now.h) == (win.x, win.y, win.w, win.h):
            break
        win = now
    return win


def line1(shot, win):
    """The red line over the status strip, which spans the board's width
    from its left edge: (left, right + 1, row) in screen pixels, or None.
    Anywhere in the client, which may hold the board in its middle (a
    Wayland tile); the paddle's edge may hide part of it at some scales, so
    it is the widest row mostly red from a red pixel at its left end."""
    x0, x1 = max(win.x, 0), min(win.x + win.w, shot.w)
    best = None
    step = 8  # a first look at every eighth pixel finds the rows worth a full one
    for y in range(max(win.y, 0), min(win.y + win.h, shot.h)):
        if sum(reddish(shot.rgb(x, y)) for x in range(x0, x1, step)) < 200 // step:
            continue
        start = shot.find_from(reddish, x0, y, x1)  # the row's first red pixel
        red = [reddish(shot.rgb(x, y)) for x in range(start, x1)]
        end = start + max(i for i, r in enumerate(red) if r) + 1
        if sum(red) >= 0.8 * (end - start) and (best is None or end - start > best[1] - best[0]):
            best = (start, end, y)
    return best if best and best[1] - best[0] >= 200 else None


def board_scale(shot, win):
    """Screen pixels to a board pixel, from the red line over the status strip,
    which spans the board's width: (f, the line's row), or None."""
    found = line1(shot, win)
    return ((found[1] - found[0]) / BOARD_W, found[2]) if found else None


def board_drawn(shot, win, f):
    """Where the board is drawn in client `win`, as a window of its own at
    scale f: at the client's top left, or where a Wayland compositor's tile
    holds it in its middle. The left from the red line over the status
    strip, the top from the topmost brick above its left end."""
    found = line1(shot, win)
    if not found:
        return win
    left, _, row = found
    if left - win.x <= 3:  # from the client's top left, as everywhere but a Wayland tile
        return Window(win.id, win.title, win.x, win.y, round(BOARD_W * f), round(BOARD_H * f))
    top = row - round(LINE1_Y * f)
    # The first brick row's white border or green, a few pixels either way
    # (a compositor that scales the window blends them a little).
    def brick(rgb):
        return any(max(abs(a - b) for a, b in zip(rgb, want)) <= 12 for want in (WHITE, GREEN))
    for y in range(max(top - 4, win.y, 0), min(top + 5, shot.h)):
        if brick(shot.rgb(left + round(10 * f), y)):
            top = y
            break
    return Window(win.id, win.title, left, top, round(BOARD_W * f), round(BOARD_H * f))


def fit_scale(d, shot):
    """Screen pixels to a board pixel where the game fits the board to the
    whole output, knowing no frame or panel round it: the desktop's scale, or
    less where the board would not fit."""
    return min(d.scale, shot.w / BOARD_W, shot.h / BOARD_H)


def bricks_scale(shot, win, f):
    """Screen pixels to a board pixel off the top row of bricks, from where
    its first and ninth start. f, about the scale, finds the row. 0 if the
    row is not there."""
    first, ninth = BRICKS[18], BRICKS[26]
    row = win.y + round((first[1] + BRICK_H / 2) * f)
    if not 0 <= row < shot.h:
        return 0
    runs = red_runs([shot.rgb(x, row) == GREEN for x in range(max(win.x, 0), shot.w)])
    return (runs[8][0] - runs[0][0]) / (ninth[0] - first[0]) if len(runs) >= 9 else 0


def drawn_at(d, shot, win):
    """The board as drawn in client `win`, at the scale measured: a window of
    its own, or the client itself where nothing tells."""
    f = scale_of(d, shot, win)
    return board_drawn(shot, win, f) if f and d.frame_known else win


def scale_of(d, shot, win):
    if not d.frame_known:  # as unframed_problems judges it
        f, measured = fit_scale(d, shot), bricks_scale(shot, win, fit_scale(d, shot))
        return measured if 0 < measured < f - 0.005 else f if measured else None
    found = board_scale(shot, win)
    return found[0] if found else None


def box_problems(b, shot):
    """The score box's four borders, each a dark line along most of its side.
    Each is looked for a few device pixels either side of where the measured
    scale puts it: that scale, taken off the red line, can be a pixel or two
    out at the bottom of the board."""
    x, y, bw, bh = SCORE_BOX
    (left, top), (right, bottom) = b.at(x, y), b.at(x + bw - 1, y + bh - 1)
    reach = 4
    problems = []

    def dark_at(px, py):
        return 0 <= px < shot.w and 0 <= py < shot.h and dark(shot.rgb(px, py))

    def along(start, end):  # the middle four fifths of a side
        cut = (end - start) // 10
        return range(start + cut, end - cut + 1)
    for side, at, span, vertical in (("left", left, along(top, bottom), True),
                                     ("right", right, along(top, bottom), True),
                                     ("top", top, along(left, right), False),
                                     ("bottom", bottom, along(left, right), False)):
        best = max(sum(dark_at(c, t) if vertical else dark_at(t, c) for t in span)
                   for c in range(at - reach, at + reach + 1))
        if best < 0.9 * len(span):
            where = (at, (top + bottom) // 2) if vertical else ((left + right) // 2, at)
            problems.append(f"score box has no {side} border at {where}: "
                            f"{best} of {len(span)} pixels along it dark")
    return problems


def unframed_problems(d, shot, win, in_play):
    """A native Wayland window on a floating compositor: the game is told the
    output, not the panels or the title bar the compositor then puts round and
    above it. What it can know is judged: the board at the scale that fits the
    output whole, in its proportions, and that it and the title bar above it
    are on the screen."""
    f = fit_scale(d, shot)
    problems = []
    # Measured on the top row of bricks: the red line may lie off the
    # screen, or under the paddle's edge.
    measured = bricks_scale(shot, win, f)
    # Less where the compositor gave a smaller window (GNOME's shell shrinks
    # one to the room below its top bar): the board then fits that.
    if not f / 2 < measured < f + 0.02:
        problems.append(f"the board at {measured:.3f}, not at most {f:.3f}, the scale that fits "
                        f"the {shot.w}x{shot.h} output")
        return problems
    if measured < f - 0.005:  # the bricks measure to a pixel
        f = measured
    b = FittedBoard(d, win, f)

    def seen(x, y):
        px, py = b.at(x, y)
        return 0 <= px < shot.w and 0 <= py < shot.h
    # A few pixels' slack: the scale measured on the bricks is a little out.
    corner = b.at(BOARD_W - 1, BOARD_H - 1)
    if not (seen(0, 0) and corner[0] < shot.w + 6 and corner[1] < shot.h + 6):
        problems.append(f"the board at {f:.3f} ({BOARD_W * f:.0f}x{BOARD_H * f:.0f}"
                        f"+{win.x}+{win.y}) reaches past the screen")
    # The title bar above the client on the screen: kwin tells where its frame
    # starts; elsewhere the client must leave a title bar's room above it.
    frame_top = getattr(win, "frame_y", None)
    if frame_top is not None and frame_top < 0:
        problems.append(f"the title bar starts at y {frame_top}, off the top of the screen")
    elif frame_top is None and win.y < TITLE_ROOM * d.scale:
        problems.append(f"the client's top at y {win.y} leaves no room for a title bar above it")
    if not in_play:
        problems += b.look_problems(shot, seen, line=False)
    # A compositor that scales the window by a fraction blends its last
    # device row with what lies past it: the row above counts too.
    bottom = b.at(LINE2_X, BOARD_H - 1)
    if seen(LINE2_X, BOARD_H - 1) and not any(reddish(shot.rgb(bottom[0] + dx, bottom[1] + dy))
                                                for dx in (-1, 0, 1) for dy in (-1, 0)):
        problems.append(f"the status strip's last row missing at {bottom}")
    x, y, bw, bh = SCORE_BOX
    if seen(x, y) and seen(x + bw, y + bh + 4):
        problems += box_problems(b, shot)
    return problems


def whole_board(d, shot, win, in_play=False):
    """Problems with the board as shown, or []: every piece at one scale, the
    status strip whole to its last row, the score box with all four borders,
    and the board inside its client and on the screen. In play only the
    status strip and score box are judged: ball, paddle and bricks move."""
    problems = []
    if not d.frame_known:
        return problems + unframed_problems(d, shot, win, in_play)
    if not (0 <= win.x and 0 <= win.y and win.x + win.w <= shot.w and win.y + win.h <= shot.h):
        problems.append(f"client {win} not wholly on the {shot.w}x{shot.h} screen")
    found = board_scale(shot, win)
    if not found:
        return problems + ["no red line over the status strip"]
    f, _ = found
    board = board_drawn(shot, win, f)
    b = FittedBoard(d, board, f)
    if board.x + BOARD_W * f > shot.w + 1.5 or board.y + BOARD_H * f > shot.h + 1.5 \
            or board.x < 0 or board.y < 0:
        problems.append(f"the board at {f:.3f} ({board}) is cut by the screen's edge")
        return problems
    if board.y + BOARD_H * f > win.y + win.h + 1.5 or board.x + BOARD_W * f > win.x + win.w + 1.5:
        problems.append(f"the board at {f:.3f} ({board}) is cut by its {win.w}x{win.h} client")
        return problems
    # Drawn smaller than the desktop's scale, the board fills its client: a
    # window manager that squeezed it must not leave a strip of background
    # beside it. A tile's size is the tiling desktop's, and may leave one.
    if not d.tiles and f < d.scale - 0.005:
        spare = (win.w - round(BOARD_W * f), win.h - round(BOARD_H * f))
        if max(spare) > 2:
            problems.append(f"a strip of {spare[0]}x{spare[1]} px beside the board at {f:.3f} in "
                            f"its {win.w}x{win.h} client")
    if not in_play:
        problems += b.look_problems(shot, line=False)
    # The status strip: the line between score and markers reaches the board's last row.
    bottom = b.at(LINE2_X, BOARD_H - 1)
    if not any(reddish(shot.rgb(bottom[0] + dx, bottom[1])) for dx in (-1, 0, 1)):
        problems.append(f"the status strip's last row missing at {bottom}")
    problems += box_problems(b, shot)
    return problems


def menu_shown(before, after, near, scale):
    """The popup's rectangle if one opened near the pointer: a changed, light
    area with two bands of text; else None."""
    x0, y0 = max(near[0] - round(300 * scale), 0), max(near[1] - round(300 * scale), 0)
    x1, y1 = min(near[0] + round(300 * scale), after.w), min(near[1] + round(300 * scale), after.h)
    changed = []
    for y in range(y0, y1, 2):
        a = before.crop(x0, y, x1 - x0, 1)
        b = after.crop(x0, y, x1 - x0, 1)
        if a != b:
            # A compositor that scales an X window smooths it anew on each
            # frame, a unit or so off here and there: not a change.
            xs = [x0 + i // 4 for i in range(0, len(a), 4)
                  if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 24]
            if xs:
                changed.append((min(xs), y, max(xs)))
    if not changed:
        return None
    left, right = min(c[0] for c in changed), max(c[2] for c in changed)
    top, bottom = changed[0][1], changed[-1][1]
    if not (40 * scale <= right - left <= 400 * scale and 25 * scale <= bottom - top <= 200 * scale):
        return None
    bands = []
    for y in range(top, bottom + 1):
        if any(dark(after.rgb(x, y)) for x in range(left + 3, right - 2)):
            if bands and y <= bands[-1][1] + 3:
                bands[-1][1] = y
            else:
                bands.append([y, y])
    if len(bands) < 2:
        return None
    return (left, top, right - left + 1, bottom - top + 1), bands


def prompt_drawn(d, check, box):
    """Waits until the listed prompt is on the screen (a desktop may fade a new
    window in): most of its area the dialog's neutral grey, not the board."""
    if not d.places_known:
        d.grab()
        return

    def grey(shot):
        points = [(box.x + box.w * i // 10, box.y + box.h * j // 10)
                  for i in range(1, 10) for j in range(1, 10)]
        inside = [shot.rgb(*p) for p in points if 0 <= p[0] < shot.w and 0 <= p[1] < shot.h]
        return sum(min(c) >= 200 and max(c) - min(c) <= 8 for c in inside) > len(points) // 2
    d.wait_for(check, lambda: grey(d.grab()), 3, "drawn on the screen")


def prompt_over_board(d, box, win, before, after):
    """What is wrong with the prompt's place, or None where its centre lies
    in the middle half of the board as drawn (`win`). Where the window list tells no places, the
    prompt is found on the screen: the area of the board that changed as it
    opened, which must be the prompt's whole size."""
    if d.places_known:
        cx, cy = box.x + box.w // 2, box.y + box.h // 2
    else:
        xs, ys = [], []
        for y in range(max(win.y, 0), min(win.y + win.h, after.h), 2):
            for x in range(max(win.x, 0), min(win.x + win.w, after.w), 2):
                a, b = before.rgb(x, y), after.rgb(x, y)
                if max(abs(a[k] - b[k]) for k in range(3)) > 40:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return "the prompt is nowhere over the board"
        w, h = max(xs) - min(xs) + 2, max(ys) - min(ys) + 2
        # Its light grey differs little from the board here and there.
        if w < 0.8 * box.w or h < 0.8 * box.h:
            return (f"only {w}x{h} of the {box.w}x{box.h} prompt lies over the board, at "
                    f"{min(xs)}, {min(ys)}")
        cx, cy = (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
    if not (win.x <= cx < win.x + win.w and win.y <= cy < win.y + win.h):
        return f"the prompt's centre {cx}, {cy} lies outside the board {win}"
    # Centred over it, give or take a title bar: within its middle half.
    if abs(2 * cx - 2 * win.x - win.w) > win.w // 2 or abs(2 * cy - 2 * win.y - win.h) > win.h // 2:
        return f"the prompt's centre {cx}, {cy} lies off the middle of the board {win}"
    return None
