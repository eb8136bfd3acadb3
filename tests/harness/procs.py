"""The processes a walk starts: tied to it, so that they go when it goes,
and ended one way, a polite signal first and then a kill."""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile


def die_with_parent():
    """In a child before exec: if the walk is killed outright, the child goes too."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def end(proc, grace=3):
    """Ends a process we started: SIGTERM, then SIGKILL after grace seconds.
    One that leads its own process group takes what it started with it."""
    if proc is None or proc.poll() is not None:
        return
    try:
        group = os.getpgid(proc.pid) == proc.pid
        (os.killpg if group else os.kill)(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        proc.wait()
        return
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            (os.killpg if group else os.kill)(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def as_user(user):
    """Popen's arguments that run a child as user (a pwd entry), or none."""
    return {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []} if user else {}


def copy_for_anyone(program):
    """(folder, copy) of program where any user may run it: a checkout may
    sit in a folder only its owner may enter (root's home, a mktemp -d, a
    home folder on Debian 12), and another user could not start it there."""
    folder = tempfile.mkdtemp(prefix="tamborel-copy-", dir="/tmp")
    os.chmod(folder, 0o755)
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, copy)
    os.chmod(copy, 0o755)
    return folder, copy
