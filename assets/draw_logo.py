#!/usr/bin/env python3
"""Draws logo.png: a tiny flat picture of the game on white."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixels import Canvas  # noqa: E402

W, H = 208, 191
BRICK = "#00FFFF"
BRICK_EDGE = "#0094A8"
RED = "#FF0000"


def main():
    c = Canvas(W, H, background="#FFFFFF", supersample=6)

    cols, bw, bh, gap = 5, 34, 15, 4
    left = (W - (cols * bw + (cols - 1) * gap)) / 2
    for row, top in enumerate((18, 18 + bh + gap)):
        for i in range(cols):
            x = left + i * (bw + gap)
            c.rect(x, top, x + bw, top + bh, BRICK_EDGE, radius=2.5)
            c.rect(x + 1.5, top + 1.5, x + bw - 1.5, top + bh - 1.5, BRICK, radius=1.5)

    # Ball a little right of centre and just above the paddle, mid-flight.
    c.circle(118, 146, 7.5, RED)
    c.rect(72, 163, 136, 174, RED, radius=2)

    c.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "logo.png"), alpha=False)


if __name__ == "__main__":
    main()
