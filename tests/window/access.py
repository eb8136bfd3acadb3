#!/usr/bin/python3
"""Tamborel as a screen reader and a keyboard meet it: the built game in a
real X session (Xvfb, no window manager) on a session bus of the walk's own
with the screen reader's switch on, its tree read over AT-SPI.

  1. The tree: the splash and the board are named windows (frames, not
     fillers); the paddle is named, with START while no ball is in play; the
     score is read with its caption and the balls left as a number. A serve
     from the keyboard, a brick's hit and a lost ball change them, and name
     events tell of each change; after the prompt the focus is back on the
     paddle.
  2. The keyboard's menu: the Menu key and Shift+F10 open the board's menu
     at the focused paddle, among the application's children with its
     highlighted entry; the arrows move the highlight; Escape closes it, the
     ball still in play and the focus back on the paddle; Enter on Reset
     resets the board, and Enter on Exit ends the game.

Usage: access.py TAMBOREL SHOT_DIR, as the other walks. Without at-spi2-core,
python3-gi or python3-pyatspi it says what is missing and ends "skipped"
(status 77).
"""

import re
import sys

from harness.atspi import ReaderSession, missing
from harness.board import PADDLE_H, PADDLE_TOP, PADDLE_W
from harness.desktop import ok
from harness.steps import board_shown, board_up, click_frame, hold_away, prompt, start_up
from harness.walk import Walk

SKIPPED = 77


def frames(app):
    return [c for c in app.children if c.role == "frame" and c.name == "Tamborel"]


def board_of(app):
    """The board's window: the frame with the paddle in it."""
    return next((f for f in frames(app) if f.find("push button")), None)


def paddle(app):
    board = board_of(app)
    return board.find("push button") if board else None


def reads(app, *names):
    """Whether the board reads each of names: a label's, or the paddle's."""
    board = board_of(app)
    return board is not None and all(board.find("label", n) or board.find("push button", n)
                                     for n in names)


def score(app):
    """The score as the board reads it, or None."""
    board = board_of(app)
    label = board and board.find("label", lambda n: re.fullmatch(r"Score \d+", n))
    return int(label.name.split()[1]) if label else None


def serve_from_keyboard(s, b, check):
    s.key("space")
    box = prompt(s, b, check)
    s.type("m")
    s.key("Return")
    s.gone(check, lambda w: w.id == box.id)


def tree_case(s):
    """Named windows, the readings before and after a serve, a hit, a loss."""
    splash, _ = start_up(s)
    r = s.reader
    app = s.tree("splash-named", lambda a: any("showing" in f.states and f.find("label",
                 "Version: 6.0") for f in frames(a)), 10, "a frame named Tamborel with the "
                 "splash's labels")
    if any(c.role == "filler" for c in app.children):
        s.fail("splash-named", "a window is a filler:\n" + app.outline())
    ok("splash-named", "frame 'Tamborel' holding the splash's labels")

    click_frame(s, splash)
    b, _ = board_shown(s, splash, "board-read", 3)
    s.tree("board-read", lambda a: reads(a, "Paddle START", "Score 0", "Balls Remaining 3")
           and "focused" in paddle(a).states and "active" in board_of(a).states, 5,
           "the board active, the paddle 'Paddle START' focused, 'Score 0', "
           "'Balls Remaining 3'")
    ok("board-read", "Paddle START (focused), Score 0, Balls Remaining 3")

    serve_from_keyboard(s, b, "serve-read")
    s.tree("serve-read", lambda a: reads(a, "Paddle", "Balls Remaining 2")
           and "focused" in paddle(a).states, 5,
           "'Balls Remaining 2' and the paddle 'Paddle', focused again")
    if not (r.heard_name("label", "Balls Remaining 2") and r.heard_name("push button", "Paddle")
            and r.heard_focus("push button", "Paddle")):
        s.fail("serve-read", f"no events of the serve among {r.heard[-12:]}")
    ok("serve-read", "Paddle (focused, with events), Balls Remaining 2")

    app = s.tree("hit-read", lambda a: (score(a) or 0) >= 10, 10, "a score of 10 or more")
    if not r.heard_name("label", f"Score {score(app)}"):
        s.fail("hit-read", f"no name event for Score {score(app)} among {r.heard[-12:]}")
    ok("hit-read", f"Score {score(app)}, with its event")

    hold_away(b)
    s.tree("lost-read", lambda a: reads(a, "Paddle START", "Balls Remaining 2"), 20,
           "the ball lost: 'Paddle START', 'Balls Remaining 2'")
    if not r.heard_name("push button", "Paddle START"):
        s.fail("lost-read", f"no name event for the paddle among {r.heard[-12:]}")
    ok("lost-read", "Paddle START again, Balls Remaining 2")


def menu_open(s, check, key):
    """Opens the menu with key; the window, and the tree's popup menu."""
    before = {w.id for w in s.clients()}
    s.key(key)
    menu = s.window(check, lambda w: w.override and w.id not in before, 5, "open")
    app = s.tree(check, lambda a: highlighted(a) == "Reset", 5,
                 "a popup menu among the application's children, Reset highlighted")
    return menu, app


def popup(app):
    return next((c for c in app.children if c.role in ("popup menu", "menu")), None)


def highlighted(app):
    menu = popup(app)
    item = menu and next((i for i in menu.children if i.role == "menu item"
                          and ("focused" in i.states or "selected" in i.states)), None)
    return item.name if item else None


def menu_case(s):
    """The Menu key and Shift+F10, the arrows, Escape, Reset and Exit."""
    b = board_up(s, "menu-board")
    serve_from_keyboard(s, b, "menu-served")
    shot = s.wait_screen("menu-served", lambda sh: b.paddle(sh) and not b.paddle(sh)[1], 5,
                         "in play")
    left = b.paddle(shot)[0]

    menu, app = menu_open(s, "menu-key-opens", "Menu")
    at = b.at(left + PADDLE_W // 2, PADDLE_TOP + PADDLE_H // 2)
    if abs(menu.x - at[0]) > 2 or abs(menu.y - at[1]) > 2:
        s.fail("menu-key-opens", f"menu at +{menu.x}+{menu.y}, not at the paddle's middle {at}")
    items = [i.name for i in popup(app).children]
    if items != ["Reset", "Exit"]:
        s.fail("menu-key-opens", f"the menu's items are {items}")
    ok("menu-key-opens", f"{menu} at the paddle, items {items}, Reset highlighted")

    s.key("Down")
    s.tree("menu-arrows", lambda a: highlighted(a) == "Exit", 5, "Exit highlighted")
    s.key("Up")
    s.tree("menu-arrows", lambda a: highlighted(a) == "Reset", 5, "Reset highlighted")
    ok("menu-arrows", "Down highlights Exit, Up Reset")

    s.key("Escape")
    s.gone("menu-escape", lambda w: w.id == menu.id)
    s.tree("menu-escape", lambda a: popup(a) is None and "focused" in paddle(a).states
           and "active" in board_of(a).states, 5, "the menu gone, the paddle focused")
    if b.paddle(s.grab()) is None or b.paddle(s.last_shot)[1]:
        s.fail("menu-escape", "the ball is no longer in play")
    ok("menu-escape", "closed, the paddle focused, the ball still in play")

    menu, _ = menu_open(s, "shift-f10-reset", "shift+F10")
    s.key("Return")
    s.gone("shift-f10-reset", lambda w: w.id == menu.id)
    s.wait_screen("shift-f10-reset", lambda sh: not b.look_problems(sh), 5, "back to the start")
    s.tree("shift-f10-reset", lambda a: reads(a, "Paddle START", "Score 0", "Balls Remaining 3")
           and "focused" in paddle(a).states, 5, "read as at the start, the paddle focused")
    ok("shift-f10-reset", "Reset: the board and its reading back to the start")

    menu_open(s, "menu-exit", "shift+F10")
    s.key("Down")
    s.tree("menu-exit", lambda a: highlighted(a) == "Exit", 5, "Exit highlighted")
    s.key("Return")
    s.exit_status("menu-exit")
    ok("menu-exit", "status 0")


def main():
    walk = Walk(__doc__)
    why = missing()
    if why:
        print(f"skipped: {why}", flush=True)
        return SKIPPED
    return walk.play(ReaderSession(walk.game, walk.shots), (tree_case, menu_case))


if __name__ == "__main__":
    sys.exit(main())
