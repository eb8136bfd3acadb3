"""Wayland compositors brought up headless as an unprivileged user, the
game on Qt's Wayland plugin as that user: sway and weston."""

import json
import os
import pwd
import shutil
import struct
import subprocess
import tempfile
import time

from harness.desktop import Desktop, NotChecked, Unavailable
from harness.procs import as_user
from harness.screen import Shot, Window
from harness.wlinput import BTN_LEFT, BTN_MIDDLE, BTN_RIGHT, VirtualInput


def unprivileged():
    """The user a compositor runs as: ourselves, or nobody when we are root."""
    if os.getuid() != 0:
        return None
    return pwd.getpwnam("nobody")


def x11_socket_folder():
    # A compositor run as another user must not be the one to create it.
    path = "/tmp/.X11-unix"
    if not os.path.isdir(path):
        os.makedirs(path, exist_ok=True)
        os.chmod(path, 0o1777)


# The names a compositor or a toolkit asks a cursor theme for.
CURSOR_NAMES = ("default", "left_ptr", "arrow", "top_left_arrow", "left_arrow", "pointer",
                "hand1", "hand2", "pointing_hand", "text", "xterm", "ibeam", "wait", "watch",
                "progress", "left_ptr_watch", "grabbing", "closedhand", "openhand")


def invisible_cursor_theme(folder, name="tamborel-none"):
    """A cursor theme whose every cursor is one transparent pixel, in
    folder/NAME/cursors: screenshots that a compositor draws its pointer
    into then show the game alone. Its XCURSOR_PATH and name."""
    cursors = os.path.join(folder, name, "cursors")
    os.makedirs(cursors, exist_ok=True)
    # Xcursor: a header and a table of one image of nominal size 24, 1 x 1,
    # hot spot 0, 0, its one ARGB pixel clear; all little-endian.
    image = struct.pack("<9I", 36, 0xFFFD0002, 24, 1, 1, 1, 0, 0, 0) + struct.pack("<I", 0)
    data = b"Xcur" + struct.pack("<3I", 16, 0x10000, 1) + struct.pack("<3I", 0xFFFD0002, 24, 28)
    for cursor in CURSOR_NAMES:
        with open(os.path.join(cursors, cursor), "wb") as f:
            f.write(data + image)
    for path in (folder, os.path.join(folder, name), cursors):
        os.chmod(path, 0o755)
    return folder, name


class WaylandDesktop(Desktop):
    """A compositor as an unprivileged user; the game as that user on Qt's
    Wayland plugin."""

    socket_name = "wayland-tamborel"

    def user(self):
        return unprivileged()

    def up(self):
        missing = [p for p in self.needs if not shutil.which(p)]
        if missing:
            raise Unavailable("needs " + ", ".join(missing))
        x11_socket_folder()
        self.make_runtime()
        self.start_compositor()
        deadline = time.monotonic() + 20
        path = os.path.join(self.runtime_dir, self.socket_name)
        while not self.ready(path):
            if self.procs[-1].poll() is not None or time.monotonic() > deadline:
                with open(self.log("compositor"), errors="replace") as log:
                    tail = log.read()[-400:].strip().replace("\n", " | ")
                raise Unavailable(f"{self.kind} did not come up: {tail}")
            time.sleep(0.1)
        time.sleep(0.5)

    def ready(self, path):
        return os.path.exists(path)

    def wl_env(self):
        env = self.session_env()
        env["WAYLAND_DISPLAY"] = self.socket_name
        return env

    def game_env(self):
        env = self.wl_env()
        env["QT_QPA_PLATFORM"] = "wayland"
        return env

    def tool(self, *args, env=None):
        r = subprocess.run(list(args), env=env or self.wl_env(), capture_output=True, timeout=15,
                           **as_user(self.user()))
        if r.returncode != 0:
            raise RuntimeError(f"{args[0]}: status {r.returncode}: "
                               + r.stderr.decode(errors="replace")[-300:])
        return r.stdout


class Sway(WaylandDesktop):
    kind = "sway"
    tiles = True
    # The board's scale is the tile's, which no client hears of before it
    # shows the board: the splash is drawn at the largest scale it fits at.
    splash_fits_alone = True
    needs = ("sway", "swaymsg", "grim", "wtype")

    def outputs(self):
        """Each output's name, its size in device pixels, its place in the
        layout (logical pixels) and its scale."""
        return [("HEADLESS-1", self.screen, (0, 0), self.scale)]

    def start_compositor(self):
        config = os.path.join(self.runtime_dir, "config")
        self.cursors = invisible_cursor_theme(os.path.join(self.runtime_dir, "icons"))
        with open(config, "w") as f:
            f.write("xwayland disable\n")
            for name, (w, h), (x, y), scale in self.outputs():
                f.write(f"output {name} resolution {w}x{h} position {x} {y} scale {scale}\n")
            # sway draws its pointer into what grim takes: an invisible one.
            f.write(f"seat seat0 fallback true\nseat seat0 xcursor_theme {self.cursors[1]} 24\n")
        os.chmod(config, 0o644)
        env = self.wl_env()
        env.pop("WAYLAND_DISPLAY")
        env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                   WLR_HEADLESS_OUTPUTS=str(len(self.outputs())), XCURSOR_PATH=self.cursors[0],
                   SWAYSOCK=os.path.join(self.runtime_dir, "sway.sock"))
        self.spawn("compositor", ["sway", "-c", config], env, self.user())

    def game_env(self):
        # The game's own pointer over its window too, as a session's theme.
        env = super().game_env()
        env.update(XCURSOR_PATH=self.cursors[0], XCURSOR_THEME=self.cursors[1], XCURSOR_SIZE="24")
        return env

    def ready(self, path):
        # sway names its own socket (wayland-1, ...): take the one it made.
        names = [n for n in os.listdir(self.runtime_dir) if n.startswith("wayland-")
                 and not n.endswith(".lock")]
        if names and os.path.exists(os.path.join(self.runtime_dir, "sway.sock")):
            self.socket_name = names[0]
            return True
        return False

    def wl_env(self):
        env = super().wl_env()
        env["SWAYSOCK"] = os.path.join(self.runtime_dir, "sway.sock")
        return env

    def up(self):
        super().up()
        self.input = VirtualInput(os.path.join(self.runtime_dir, self.socket_name),
                                  *self.screen)

    def down(self):
        if getattr(self, "input", None):
            self.input.close()
        super().down()

    def msg(self, *args):
        return self.tool("swaymsg", *map(str, args))

    def clients(self):
        tree = json.loads(self.tool("swaymsg", "-r", "-t", "get_tree"))
        found = []

        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("pid") and child.get("visible", True):
                    r, c = child["rect"], child["window_rect"]
                    s = self.scale
                    found.append(Window(child["id"], child.get("name") or "",
                                     round((r["x"] + c["x"]) * s), round((r["y"] + c["y"]) * s),
                                     round(c["width"] * s), round(c["height"] * s)))
                walk(child)
        walk(tree)
        return found

    def screenshot(self):
        t0 = time.monotonic()
        raw = self.tool("grim", "-t", "ppm", "-")
        return Shot.read(raw, (t0 + time.monotonic()) / 2)

    # swaymsg's cursor commands move the seat's cursor, but a seat without a
    # pointer device gives clients no wl_pointer to hear them: a virtual one.
    def move(self, x, y):
        self.input.move(x, y)

    def click(self, x, y, button=1):
        self.input.click(x, y, button)

    def key(self, *names):
        for name in names:
            self.input.key(name)

    def type(self, text):
        self.key(*text)

    def close(self, win):
        self.msg(f"[con_id={win.id}]", "kill")


class SwayScreens(Sway):
    """sway with two screens side by side, 1920 x 1080 each: the first at
    100 %, the second at this desktop's scale. Screenshots, places and
    pointer are those of the screen the walk looks at (`on`), in its device
    pixels."""

    kind = "sway_screens"
    scales = (1.5,)
    SIZE = (1920, 1080)

    def __init__(self, game, shots, scale=1.5, label=None, screen=None):
        super().__init__(game, shots, scale, label, screen)
        self.on = "HEADLESS-1"
        self.screen = self.SIZE

    def outputs(self):
        w, h = self.SIZE
        return [("HEADLESS-1", (w, h), (0, 0), 1.0), ("HEADLESS-2", (w, h), (w, 0), self.scale)]

    def output(self, name=None):
        return next(o for o in self.outputs() if o[0] == (name or self.on))

    def looked_at(self):
        _, size, _, scale = self.output()
        return size, scale

    def up(self):
        WaylandDesktop.up(self)
        # Absolute motion against the whole layout, in hundredths of a pixel.
        right = self.outputs()[-1]
        layout = (right[2][0] + right[1][0] / right[3], self.SIZE[1])
        self.input = VirtualInput(os.path.join(self.runtime_dir, self.socket_name),
                                  round(layout[0] * 100), round(layout[1] * 100))
        self.msg("focus", "output", self.on)

    def clients(self):
        """The windows on the screen looked at, in its device pixels."""
        _, _, (ox, oy), scale = self.output()
        tree = json.loads(self.tool("swaymsg", "-r", "-t", "get_tree"))
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node.get("name")
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("pid") and child.get("visible", True) and output == self.on:
                    r, c = child["rect"], child["window_rect"]
                    found.append(Window(child["id"], child.get("name") or "",
                                        round((r["x"] + c["x"] - ox) * scale),
                                        round((r["y"] + c["y"] - oy) * scale),
                                        round(c["width"] * scale), round(c["height"] * scale)))
                walk(child, output)
        walk(tree, None)
        return found

    def screenshot(self):
        t0 = time.monotonic()
        raw = self.tool("grim", "-t", "ppm", "-o", self.on, "-")
        return Shot.read(raw, (t0 + time.monotonic()) / 2)

    def move(self, x, y):
        _, _, (ox, oy), scale = self.output()
        self.input.move(round((ox + x / scale) * 100), round((oy + y / scale) * 100))

    def click(self, x, y, button=1):
        self.move(x, y)
        code = {1: BTN_LEFT, 2: BTN_MIDDLE, 3: BTN_RIGHT}[button]
        self.input.button(code, True)
        time.sleep(0.03)
        self.input.button(code, False)

    def send_to(self, win, name):
        """The board to the other screen, and the focus with it, as a player
        moves a window there."""
        self.msg(f"[con_id={win.id}]", "move", "container", "to", "output", name)
        self.msg("focus", "output", name)
        self.on = name


class Weston(WaylandDesktop):
    kind = "weston"
    scales = (1.0,)  # weston 10 scales outputs by whole numbers only
    needs = ("weston", "weston-screenshooter")
    native_input = can_close = False
    frame_known = False

    def start_compositor(self):
        self.spawn("compositor", ["weston", "--backend=headless-backend.so",
                                  f"--width={self.screen[0]}", f"--height={self.screen[1]}",
                                  f"--socket={self.socket_name}", "--idle-time=0",
                                  "--use-pixman",  # the default renderer draws nothing
                                  "--debug"],  # lets weston-screenshooter in
                   self.wl_env(), self.user())

    def clients(self):
        raise NotChecked("weston lists its windows to no outside client")

    def screenshot(self):
        folder = tempfile.mkdtemp(prefix="tamborel-shot-", dir=self.runtime_dir)
        if self.user():
            os.chown(folder, self.user().pw_uid, self.user().pw_gid)
        t0 = time.monotonic()
        subprocess.run(["weston-screenshooter"], env=self.wl_env(), cwd=folder, timeout=15,
                       capture_output=True,
                       **as_user(self.user()))
        names = [n for n in os.listdir(folder) if n.endswith(".png")]
        if not names:
            raise RuntimeError("weston-screenshooter wrote no picture")
        with open(os.path.join(folder, names[0]), "rb") as f:
            shot = Shot.read(f.read(), (t0 + time.monotonic()) / 2)
        shutil.rmtree(folder, ignore_errors=True)
        return shot

    def move(self, x, y):
        raise NotChecked("weston takes no injected pointer")

    click = key = type = close = move
