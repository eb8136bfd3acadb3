"""Tiny helpers shared by the asset drawing scripts: a PNG writer and a
shape rasterizer with edge supersampling. Standard library only."""

import math
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(rows, bpp):
    # Pick the cheapest filter per row (minimum absolute sum), which keeps
    # smooth gradients small without any randomness.
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        n = len(row)
        sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(n))
        up = bytes((row[i] - prev[i]) & 255 for i in range(n))
        avg = bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 255
                    for i in range(n))
        pae = bytes((row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i],
                                     prev[i - bpp] if i >= bpp else 0)) & 255
                    for i in range(n))
        best = None
        for ftype, data in ((0, row), (1, sub), (2, up), (3, avg), (4, pae)):
            cost = sum(v if v < 128 else 256 - v for v in data)
            if best is None or cost < best[0]:
                best = (cost, ftype, data)
        out.append(best[1])
        out += best[2]
        prev = row
    return bytes(out)


def write_png(path, width, height, rows, alpha):
    """rows: list of bytes objects, RGB or RGBA, one per scanline."""
    bpp = 4 if alpha else 3
    assert len(rows) == height and all(len(r) == width * bpp for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    idat = zlib.compress(_filter_rows(rows, bpp), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", ihdr))
        f.write(_chunk(b"IDAT", idat))
        f.write(_chunk(b"IEND", b""))


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


class Canvas:
    """Float RGBA canvas (straight alpha, 0..1) with source-over painting."""

    def __init__(self, width, height, background=None, supersample=4):
        self.w, self.h = width, height
        self.ss = supersample
        bg = (0.0, 0.0, 0.0, 0.0) if background is None else \
            tuple(c / 255 for c in hex_rgb(background)) + (1.0,)
        self.px = [list(bg) for _ in range(width * height)]

    def _blend(self, x, y, rgb, a):
        if a <= 0:
            return
        p = self.px[y * self.w + x]
        da = p[3]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = (rgb[i] * a + p[i] * da * (1 - a)) / oa
        p[3] = oa

    def _fill(self, sdf, bbox, color, opacity=1.0):
        # sdf(x, y) < 0 inside, in pixel units. Pixels well away from the
        # edge are decided from the centre; only edge pixels get sampled.
        rgb = tuple(c / 255 for c in hex_rgb(color))
        x0, y0, x1, y1 = bbox
        n = self.ss
        for y in range(max(0, int(math.floor(y0)) - 1), min(self.h, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(math.floor(x0)) - 1), min(self.w, int(math.ceil(x1)) + 1)):
                d = sdf(x + 0.5, y + 0.5)
                if d <= -0.75:
                    cov = 1.0
                elif d >= 0.75:
                    continue
                else:
                    hits = 0
                    for j in range(n):
                        for i in range(n):
                            if sdf(x + (i + 0.5) / n, y + (j + 0.5) / n) < 0:
                                hits += 1
                    cov = hits / (n * n)
                self._blend(x, y, rgb, cov * opacity)

    def rect(self, x0, y0, x1, y1, color, radius=0.0, opacity=1.0):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2, (y1 - y0) / 2
        r = min(radius, hx, hy)

        def sdf(x, y):
            qx = abs(x - cx) - (hx - r)
            qy = abs(y - cy) - (hy - r)
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
            return outside + min(max(qx, qy), 0.0) - r

        self._fill(sdf, (x0, y0, x1, y1), color, opacity)

    def circle(self, cx, cy, r, color, opacity=1.0):
        self._fill(lambda x, y: math.hypot(x - cx, y - cy) - r,
                   (cx - r, cy - r, cx + r, cy + r), color, opacity)

    def rows(self, alpha):
        out = []
        for y in range(self.h):
            row = bytearray()
            for p in self.px[y * self.w:(y + 1) * self.w]:
                a = p[3]
                if alpha:
                    row += bytes((round(p[0] * 255), round(p[1] * 255), round(p[2] * 255),
                                  round(a * 255)))
                else:
                    # flatten over white
                    row += bytes(round((p[i] * a + (1 - a)) * 255) for i in range(3))
            out.append(bytes(row))
        return out

    def save(self, path, alpha):
        write_png(path, self.w, self.h, self.rows(alpha), alpha)
