#!/usr/bin/env python3
"""Draws background.png: a soft light-blue backdrop for the board.

Only the top-left 928 x 720 is normally visible, so the composition is
balanced inside that area and merely continues into the rest."""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixels import hex_rgb, write_png  # noqa: E402

W, H = 1024, 768
VISIBLE_H = 720

TOP = hex_rgb("#E6F5FF")
BOTTOM = hex_rgb("#B9DDF6")

# (centre x, centre y, radius, colour, opacity, feather). Kept pale and
# translucent so green bricks, red lines and black text stay readable.
CIRCLES = [
    (790, 150, 270, "#FFFFFF", 0.30, 10),
    (120, 300, 190, "#D2EBFC", 0.55, 10),
    (470, 420, 120, "#F2FAFF", 0.45, 8),
    (870, 520, 150, "#B4DAF4", 0.35, 10),
    (300, 90, 70, "#FFFFFF", 0.40, 6),
    (620, 610, 60, "#FFFFFF", 0.35, 6),
    (60, 40, 110, "#EAF6FF", 0.45, 8),
    (885, 350, 34, "#FFFFFF", 0.40, 5),
]

# Gentle waves along the bottom: (base y, amplitude, wavelength, phase,
# colour, opacity, feather).
WAVES = [
    (598, 20, 820, 0.6, "#DDF0FD", 0.50, 8),
    (655, 14, 560, 2.1, "#A9D3F1", 0.55, 8),
]


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def main():
    circles = [(cx, cy, r, tuple(c / 255 for c in hex_rgb(col)), op, fe)
               for cx, cy, r, col, op, fe in CIRCLES]
    waves = [(b, a, 2 * math.pi / wl, ph, tuple(c / 255 for c in hex_rgb(col)), op, fe)
             for b, a, wl, ph, col, op, fe in WAVES]
    rows = []
    for y in range(H):
        # Gradient runs over the visible height and then holds.
        t = smoothstep(min(y / (VISIBLE_H - 1), 1.0) * 0.9 + 0.05)
        base = [(TOP[i] + (BOTTOM[i] - TOP[i]) * t) / 255 for i in range(3)]
        line = [list(base) for _ in range(W)]
        for cx, cy, r, rgb, op, fe in circles:
            dy = y - cy
            reach = r + fe / 2
            if abs(dy) >= reach:
                continue
            span = math.sqrt(reach * reach - dy * dy)
            for x in range(max(0, int(cx - span)), min(W, int(cx + span) + 1)):
                d = math.hypot(x - cx, dy) - r
                a = op * (1 - smoothstep(d / fe + 0.5))
                if a > 0:
                    p = line[x]
                    for i in range(3):
                        p[i] += (rgb[i] - p[i]) * a
        for b, amp, k, ph, rgb, op, fe in waves:
            for x in range(W):
                edge = b + amp * math.sin(k * x + ph) + 0.4 * amp * math.sin(2.3 * k * x + 1.7 * ph)
                a = op * smoothstep((y - edge) / fe + 0.5)
                if a > 0:
                    p = line[x]
                    for i in range(3):
                        p[i] += (rgb[i] - p[i]) * a
        rows.append(bytes(min(255, max(0, round(c * 255))) for p in line for c in p))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "background.png")
    write_png(out, W, H, rows, alpha=False)


if __name__ == "__main__":
    main()
