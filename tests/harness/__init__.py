"""What the real-window and desktop walks share: the X display and its lock,
the session and the processes it starts, input, screenshots, the board's
geometry and how a shot of it is judged, and the desktops themselves.

The walks (tests/window/*.py, tests/desktop/desktops.py) are short scripts of
steps on top of it; ctest puts this folder's parent on PYTHONPATH."""

import importlib
import sys

# The status of a walk with a check it could not run and no failure: the
# walks' SKIP_RETURN_CODE, which ctest reports as skipped.
SKIPPED = 77


def need(module, package):
    """Imports a library the harness is built on; without it the walk cannot
    run at all, and says it is skipped and which package to install."""
    try:
        return importlib.import_module(module)
    except ImportError:
        print(f"skip: the walks need Debian's {package} ({module} is missing from this "
              "python3): scripts/install-deps base desktop installs it", flush=True)
        sys.exit(SKIPPED)


need("Xlib", "python3-xlib")
need("PIL", "python3-pil")
