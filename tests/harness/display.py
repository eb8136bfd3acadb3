"""X display numbers: the range a walk may use (TAMBOREL_TEST_DISPLAYS=
FIRST-LAST), the lock that holds one among the project's walks, the ones
with their TCP port free too, and an Xvfb started on a free one that is
waited for while it comes up."""

import fcntl
import os
import select
import socket
import subprocess
import time

from harness.procs import alive, die_with_parent, end
from harness.xclient import XClient, XFailure


def _displays(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


DISPLAYS = _displays(os.environ.get("TAMBOREL_TEST_DISPLAYS", "120-139"))
# How long a server that is still starting is waited for: a loaded machine
# can take many seconds to bring up an X server.
UP_S = 60
# How long all the range may be busy before a walk gives up.
BUSY_S = 120


def _answers(family, address):
    probe = socket.socket(family, socket.SOCK_STREAM)
    try:
        probe.connect(address)
        return True
    except OSError:
        return False
    finally:
        probe.close()


def taken(n):
    """Whether anything, an X server of ours or anyone's or another program,
    holds display n: its lock, its socket, the abstract socket that clients
    try first (held too by a server whose /tmp we do not see: a container, a
    private /tmp), or its TCP port on this machine, where libxcb goes for
    ":n" when no socket answers."""
    try:
        with open(f"/tmp/.X{n}-lock") as f:
            if alive(int(f.read().strip())):
                return True
    except (OSError, ValueError):
        pass
    path = f"/tmp/.X11-unix/X{n}"
    return (_answers(socket.AF_UNIX, "\0" + path)
            or (os.path.exists(path) and _answers(socket.AF_UNIX, path))
            or _answers(socket.AF_INET, ("127.0.0.1", 6000 + n))
            or (socket.has_ipv6 and _answers(socket.AF_INET6, ("::1", 6000 + n))))


def reserve(n):
    """An open file that holds display n for this process among the project's
    walks, or None when another holds it. Looking for a server is not enough:
    two walks that both find a number free start two servers on it, and the
    one that loses the race can take over the other's socket."""
    path = f"/tmp/.tamborel-display-{n}.lock"
    try:
        fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o666)
    except OSError:
        try:
            fd = os.open(path, os.O_RDONLY)  # made by another user
        except OSError:
            return None
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        os.close(fd)
        return None
    if taken(n):
        os.close(fd)
        return None
    return os.fdopen(fd, "rb")


def reserve_free(count, top=True):
    """count display numbers with no server behind them, each held until its
    file is closed: [(number, file)]. From the top of the range, which the
    servers take theirs from the bottom of."""
    free = []
    for n in (reversed(DISPLAYS) if top else DISPLAYS):
        hold = reserve(n)
        if hold:
            free.append((n, hold))
            if len(free) == count:
                return free
    for _, hold in free:
        hold.close()
    raise RuntimeError(f"not {count} display numbers free in :{DISPLAYS[0]}..:{DISPLAYS[-1]}")


def listen_tcp_free(count):
    """count display numbers held as reserve_free holds them, each with a
    socket listening on 127.0.0.1 at its X port (6000 + n): [(number, file,
    socket)]. A number whose port something else holds (a server listening on
    TCP, an ssh's forwarded display, any program) is passed over."""
    found, passed = [], []
    for n in reversed(DISPLAYS):
        hold = reserve(n)
        if not hold:
            continue
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            listener.bind(("127.0.0.1", 6000 + n))
            listener.listen(8)
        except OSError:
            listener.close()
            passed.append(hold)
            continue
        found.append((n, hold, listener))
        if len(found) == count:
            break
    for hold in passed:
        hold.close()
    if len(found) < count:
        for _, hold, listener in found:
            listener.close()
            hold.close()
        raise RuntimeError(f"not {count} display numbers with a free TCP port in "
                           f":{DISPLAYS[0]}..:{DISPLAYS[-1]}")
    return found


class Xvfb:
    """An Xvfb of our own on a free display of the range, with a client on it."""

    def __init__(self, size, dpi, depth, log):
        self.size, self.dpi, self.depth, self.log = size, dpi, depth, log
        self.proc = self.hold = self.x = None
        self.number = None

    def start(self):
        """Takes the first free display; if every one is busy (other walks),
        waits for one to come free rather than giving up at once."""
        deadline = time.monotonic() + BUSY_S
        while True:
            for n in DISPLAYS:
                hold = reserve(n)
                if hold and self._try(n, hold):
                    return self
            if time.monotonic() > deadline:
                raise RuntimeError(f"no free X display in :{DISPLAYS[0]}..:{DISPLAYS[-1]} "
                                   f"for {BUSY_S} s")
            time.sleep(1)

    def _try(self, n, hold):
        ready_r, ready_w = os.pipe()
        with open(self.log, "ab") as log:
            proc = subprocess.Popen(
                ["Xvfb", f":{n}", "-displayfd", str(ready_w), "-screen", "0",
                 f"{self.size[0]}x{self.size[1]}x{self.depth}", "-dpi", "96", "-nolisten", "tcp",
                 "-noreset"],  # so that the resources outlive the client that set them
                pass_fds=(ready_w,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                preexec_fn=die_with_parent)
        os.close(ready_w)
        ready = b""
        # The server writes its number once it is ready: wait as long as it lives.
        deadline = time.monotonic() + UP_S
        while proc.poll() is None and time.monotonic() < deadline and not ready.endswith(b"\n"):
            if select.select([ready_r], [], [], 0.5)[0]:
                chunk = os.read(ready_r, 16)
                if not chunk:
                    break
                ready += chunk
        os.close(ready_r)
        if ready.strip() == str(n).encode():
            self.proc, self.number = proc, n
            self.x = self._connect(deadline)
            if self.x:
                if self.dpi != 96:
                    self.x.set_resources(f"Xft.dpi:\t{self.dpi}\n")
                self.hold = hold
                return True
        else:
            print(f"Xvfb :{n} did not come up in {UP_S} s, trying another display", flush=True)
        end(proc)
        hold.close()
        self.proc = None
        return False

    def _connect(self, deadline):
        while True:
            try:
                return XClient(self.number)
            except XFailure as e:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    print(f"Xvfb :{self.number} does not answer ({e}), trying another display",
                          flush=True)
                    return None
                time.sleep(0.2)

    def stop(self):
        if self.x:
            self.x.close()
            self.x = None
        end(self.proc, 5)
        self.proc = None
        if self.hold:
            self.hold.close()
            self.hold = None
