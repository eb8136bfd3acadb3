"""What a screen reader hears of the game: its accessibility tree over AT-SPI.

A session of the walk's own: Xvfb without a window manager and a session bus,
as a login gives one, on which the screen reader's switch is turned on, as
Orca turns it on. The bus then starts at-spi2-core's accessibility bus and
registry, the game's Qt joins them, and the walk reads the tree and hears its
events through Debian's python3-pyatspi. Nothing here reaches the bus of a
desktop the walk itself may run in."""

import importlib.util
import os
import shutil
from dataclasses import dataclass, field

from harness.desktop import Unavailable
from harness.xsession import XSession


@dataclass
class Node:
    """One object of the tree as a reader sees it at one moment."""
    role: str
    name: str
    states: set
    children: list = field(default_factory=list)

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()

    def find(self, role, name=None):
        """The first object under this one (itself included) of that role, and
        of that name, or whose name name() accepts."""
        for n in self.walk():
            if n.role == role and (name is None or
                                   (name(n.name) if callable(name) else n.name == name)):
                return n
        return None

    def __str__(self):
        states = ",".join(sorted(s for s in self.states if s in
                                 ("active", "focused", "selected", "showing")))
        return f"{self.role} {self.name!r}" + (f" [{states}]" if states else "")

    def outline(self, depth=0):
        return "\n".join(["  " * depth + str(self)] +
                         [c.outline(depth + 1) for c in self.children])


def missing():
    """What this machine lacks to read the tree, or None: a walk then skips."""
    if not shutil.which("dbus-daemon"):
        return "needs dbus-daemon"
    if not os.path.exists("/usr/share/dbus-1/services/org.a11y.Bus.service"):
        return "needs at-spi2-core (its bus and registry)"
    for module, package in (("gi", "python3-gi"), ("pyatspi", "python3-pyatspi")):
        if importlib.util.find_spec(module) is None:
            return f"needs Debian's {package}"
    return None


def _gi():
    try:
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
    except (ImportError, ValueError) as e:
        raise Unavailable(f"needs Debian's python3-gi: {e}") from e
    return Gio, GLib


class Reader:
    """The screen reader's side: turns the switch on for the session bus at
    `bus`, then reads the accessibility bus that it brings up. One a walk:
    pyatspi keeps the first bus it meets for as long as the walk runs."""

    def __init__(self, bus):
        Gio, GLib = _gi()
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        try:
            conn = Gio.DBusConnection.new_for_address_sync(bus, flags, None, None)
            conn.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                           "Set", GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                                        GLib.Variant("b", True))),
                           None, Gio.DBusCallFlags.NONE, 20000, None)
            address = conn.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                     "GetAddress", None, GLib.VariantType("(s)"),
                                     Gio.DBusCallFlags.NONE, 20000, None).unpack()[0]
            conn.close_sync(None)
        except GLib.Error as e:
            raise Unavailable(f"no accessibility bus (at-spi2-core): {e.message}") from e
        # pyatspi finds its bus in the environment; it must never take a
        # desktop's from the X root window or the user's session bus.
        os.environ.update(AT_SPI_BUS_ADDRESS=address, DBUS_SESSION_BUS_ADDRESS=bus)
        os.environ.pop("DISPLAY", None)
        try:
            import pyatspi
        except ImportError as e:
            raise Unavailable("needs Debian's python3-pyatspi") from e
        self.atspi, self.context = pyatspi, GLib.MainContext.default()
        self.heard = []  # (event, role, name) in the order they came
        pyatspi.Registry.registerEventListener(
            self._hear, "object:property-change:accessible-name", "object:state-changed:focused")

    def _hear(self, event):
        if event.type.startswith("object:state-changed") and not event.detail1:
            return  # a focus lost
        try:
            self.heard.append((event.type, event.source.getRoleName(), event.source.name))
        except Exception:  # noqa: BLE001 -- the object went as the event came
            pass

    def pump(self):
        """Hears what has come: events, and the cache's updates with them."""
        while self.context.iteration(False):
            pass

    def heard_name(self, role, name):
        self.pump()
        return any(e == "object:property-change:accessible-name" and r == role and n == name
                   for e, r, n in self.heard)

    def heard_focus(self, role, name):
        self.pump()
        return any(e == "object:state-changed:focused" and r == role and n == name
                   for e, r, n in self.heard)

    def app(self, pid):
        """The application of process pid as a tree of Nodes, or None."""
        self.pump()
        desktop = self.atspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return self._node(app, 0)
            except Exception:  # noqa: BLE001 -- an application that just went
                continue
        return None

    def _node(self, acc, depth):
        states = {self.atspi.stateToString(s) for s in acc.getState().getStates()}
        node = Node(acc.getRoleName(), acc.name or "", states)
        if depth < 8:
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    node.children.append(self._node(child, depth + 1))
        return node


class ReaderSession(XSession):
    """The bare X session with a session bus of its own and a screen reader on it."""

    def __init__(self, game, shots):
        super().__init__(game, shots)
        self.reader = None

    def up(self):
        super().up()
        self.make_runtime()
        self.reader = Reader(self.bus)
        return self

    def game_env(self):
        env = {k: v for k, v in super().game_env().items() if not k.startswith("AT_SPI")}
        # Qt asks the session bus for the accessibility bus, as in a login.
        env.update(DBUS_SESSION_BUS_ADDRESS=self.bus, XDG_RUNTIME_DIR=self.runtime_dir)
        return env

    def tree(self, check, test, timeout, what):
        """Reads the game's tree until test(app) holds; returns that tree."""
        last = []

        def probe():
            app = self.reader.app(self.game.pid)
            last[:] = [app]
            return app if app is not None and test(app) else None
        try:
            return self.wait_for(check, probe, timeout, what)
        except Exception:
            print("     the tree read last:\n" + (last[0].outline(3) if last and last[0]
                                                  else "      (no application)"), flush=True)
            raise
