"""Wayland compositors brought up headless as an unprivileged user, the
game on Qt's Wayland plugin as that user: sway and weston."""

import json
import os
import pwd
import shutil
import subprocess
import tempfile
import time

from harness.desktop import Desktop, NotChecked, Unavailable
from harness.procs import as_user
from harness.screen import Shot, Window
from harness.wlinput import VirtualInput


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
    needs = ("sway", "swaymsg", "grim", "wtype")

    def start_compositor(self):
        config = os.path.join(self.runtime_dir, "config")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    f"output HEADLESS-1 resolution {self.screen[0]}x{self.screen[1]} position 0 0"
                    f" scale {self.scale}\n"
                    "seat seat0 fallback true\n")
        os.chmod(config, 0o644)
        env = self.wl_env()
        env.pop("WAYLAND_DISPLAY")
        env.update(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                   SWAYSOCK=os.path.join(self.runtime_dir, "sway.sock"))
        self.spawn("compositor", ["sway", "-c", config], env, self.user())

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
