"""What the real-window and desktop walks share: the X display and its lock,
the session and the processes it starts, input, screenshots, the board's
geometry and how a shot of it is judged, and the desktops themselves.

The walks (tests/window/*.py, tests/desktop/desktops.py) are short scripts of
steps on top of it; ctest puts this folder's parent on PYTHONPATH."""
