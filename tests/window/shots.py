"""A grab of the screen as pixels, and the PNG a failing check leaves of it."""

import re
import struct
import zlib


class Shot:
    """A grab of part of the screen; coordinates are the screen's."""

    def __init__(self, x, y, w, h, data, when):
        self.x, self.y, self.w, self.h, self.data, self.when = x, y, w, h, data, when

    def rgb(self, x, y):
        i = ((y - self.y) * self.w + (x - self.x)) * 4
        b, g, r = self.data[i : i + 3]
        return r, g, b

    def find(self, colour, x, y, w, h):
        """Every pixel of exactly this colour in the rectangle."""
        r, g, b = colour
        pattern = re.compile(b"(?=" + re.escape(bytes([b, g, r])) + b")")
        hits = []
        for row in range(y, y + h):
            start = ((row - self.y) * self.w + (x - self.x)) * 4
            line = self.data[start : start + w * 4]
            hits += [(x + m.start() // 4, row) for m in pattern.finditer(line)
                     if m.start() % 4 == 0]
        return hits

    def crop(self, x, y, w, h):
        rows = []
        for row in range(y, y + h):
            start = ((row - self.y) * self.w + (x - self.x)) * 4
            rows.append(self.data[start : start + w * 4])
        return b"".join(rows)

    def save_png(self, path):
        rgb = bytearray(self.w * self.h * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = self.data[2::4], self.data[1::4], self.data[0::4]
        stride = self.w * 3
        raw = b"".join(b"\0" + rgb[i : i + stride] for i in range(0, len(rgb), stride))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body)))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n"
                    + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
