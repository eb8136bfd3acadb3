#!/usr/bin/env python3
"""Draws the application icon: icon/tamborel.svg plus PNGs from 16 to 512 px.

Shapes are laid out on a 256-unit grid. Small sizes get a simpler layout
(fewer, bigger bricks) snapped to whole pixels so they stay crisp."""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from pixels import Canvas  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 192, 256, 512)

PANEL = "#FFFFFF"
PANEL_EDGE = "#B4C2CE"
BRICK = "#00FFFF"
BRICK_EDGE = "#0094A8"
RED = "#FF0000"


def brick_grid(cols, rows, x0, x1, y0, bh, gap):
    bw = (x1 - x0 - (cols - 1) * gap) / cols
    return [(x0 + i * (bw + gap), y0 + j * (bh + gap), bw, bh)
            for j in range(rows) for i in range(cols)]


def layout(size):
    """Returns the picture for one size class, all in 256 units."""
    if size <= 24:
        # One row of three bricks sharing their outlines, the middle one a
        # touch wider so the row sits centred on an even pixel grid. Ball off
        # to the right so the picture never reads as a face.
        return dict(panel=(0, 0, 256, 256, 40), edge=12,
                    bricks=[(16, 32, 80, 80), (80, 32, 96, 80), (160, 32, 80, 80)],
                    brick_r=0, outline=12,
                    ball=(168, 152, 24), paddle=(64, 192, 192, 224, 4))
    if size <= 48:
        return dict(panel=(4, 4, 252, 252, 44), edge=6,
                    bricks=brick_grid(2, 2, 32, 224, 32, 40, 16), brick_r=6, outline=10,
                    ball=(164, 158, 22), paddle=(56, 194, 184, 222, 6))
    return dict(panel=(8, 8, 248, 248, 44), edge=4,
                bricks=brick_grid(3, 2, 36, 220, 44, 30, 8), brick_r=6, outline=5,
                ball=(150, 166, 17), paddle=(76, 192, 180, 212, 6))


def draw_png(size, path):
    L = layout(size)
    k = size / 256
    snap = size < 64

    def px(v):
        return round(v * k) if snap else v * k

    def line(units):
        return max(1, round(units * k)) if snap else units * k

    c = Canvas(size, size, supersample=8 if size < 64 else 4)
    x0, y0, x1, y1, r = L["panel"]
    edge = line(L["edge"])
    c.rect(px(x0), px(y0), px(x1), px(y1), PANEL_EDGE, radius=r * k)
    c.rect(px(x0) + edge, px(y0) + edge, px(x1) - edge, px(y1) - edge, PANEL,
           radius=max(0.0, r * k - edge))

    ol = line(L["outline"])
    for bx, by, bw, bh in L["bricks"]:
        ax, ay, bx2, by2 = px(bx), px(by), px(bx + bw), px(by + bh)
        br = L["brick_r"] * k
        c.rect(ax, ay, bx2, by2, BRICK_EDGE, radius=br)
        c.rect(ax + ol, ay + ol, bx2 - ol, by2 - ol, BRICK, radius=max(0.0, br - ol))

    bx, by, br = L["ball"]
    if snap:
        # A whole-pixel diameter centred on the grid reads as a dot, not a smudge.
        d = max(2, round(2 * br * k))
        cx = round(bx * k - d / 2) + d / 2
        cy = round(by * k - d / 2) + d / 2
        if d <= 3:
            # A 3 px disc comes out as a plus sign; a softly rounded square
            # keeps its corners and still reads as round at 1:1.
            c.rect(cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2, RED, radius=d * 0.42)
        else:
            c.circle(cx, cy, d / 2, RED)
    else:
        c.circle(bx * k, by * k, br * k, RED)
    x0, y0, x1, y1, r = L["paddle"]
    c.rect(px(x0), px(y0), px(x1), px(y1), RED, radius=r * k)
    c.save(path, alpha=True)


def fmt(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def write_svg(path):
    L = layout(256)
    x0, y0, x1, y1, r = L["panel"]
    e = L["edge"]
    ol = L["outline"]
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '  <title>Tamborel</title>',
           # Stroke centred inside the panel edge so it matches the PNGs.
           '  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
           % (fmt(x0 + e / 2), fmt(y0 + e / 2), fmt(x1 - x0 - e), fmt(y1 - y0 - e),
              fmt(r - e / 2), PANEL, PANEL_EDGE, fmt(e)),
           '  <g fill="%s" stroke="%s" stroke-width="%s">' % (BRICK, BRICK_EDGE, fmt(ol))]
    for bx, by, bw, bh in L["bricks"]:
        out.append('    <rect x="%s" y="%s" width="%s" height="%s" rx="%s"/>'
                   % (fmt(bx + ol / 2), fmt(by + ol / 2), fmt(bw - ol), fmt(bh - ol),
                      fmt(L["brick_r"] - ol / 2)))
    out.append('  </g>')
    bx, by, br = L["ball"]
    out.append('  <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(bx), fmt(by), fmt(br), RED))
    x0, y0, x1, y1, r = L["paddle"]
    out.append('  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
               % (fmt(x0), fmt(y0), fmt(x1 - x0), fmt(y1 - y0), fmt(r), RED))
    out.append('</svg>')
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    outdir = os.path.join(HERE, "icon")
    os.makedirs(outdir, exist_ok=True)
    write_svg(os.path.join(outdir, "tamborel.svg"))
    for s in SIZES:
        draw_png(s, os.path.join(outdir, "%d.png" % s))


if __name__ == "__main__":
    main()
