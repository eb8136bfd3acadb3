"""What is on the screen: a grab of it as pixels, the windows on it, and the
one picture codec (Pillow) that reads a compositor's screenshots and writes
the PNG a failing check leaves."""

import io
import re

from PIL import Image


class Window:
    """A window's client area on the screen, in device pixels."""

    def __init__(self, wid, title, x, y, w, h, override=False):
        self.id, self.title, self.override = wid, title, override
        self.x, self.y, self.w, self.h = x, y, w, h

    def __repr__(self):
        return f"{self.title!r} {self.w}x{self.h}+{self.x}+{self.y}"


class Shot:
    """A grab of part of the screen, four bytes a pixel as an X server gives
    them (B, G, R, unused); coordinates are the screen's."""

    def __init__(self, x, y, w, h, data, when):
        self.x, self.y, self.w, self.h, self.data, self.when = x, y, w, h, data, when

    @classmethod
    def read(cls, raw, when):
        """A screenshot tool's picture, PNG or PPM, as a shot of the whole screen."""
        image = Image.open(io.BytesIO(raw)).convert("RGB")
        return cls(0, 0, image.width, image.height, image.tobytes("raw", "BGRX"), when)

    def rgb(self, x, y):
        i = ((y - self.y) * self.w + (x - self.x)) * 4
        b, g, r = self.data[i : i + 3]
        return r, g, b

    def find_from(self, test, x0, y, x1, step=1):
        """The first x in [x0, x1) of row y whose colour passes test, or None."""
        start = (y - self.y) * self.w * 4
        data = self.data
        for x in range(x0, x1, step):
            i = start + (x - self.x) * 4
            if test((data[i + 2], data[i + 1], data[i])):
                return x
        return None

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
        Image.frombytes("RGB", (self.w, self.h), bytes(self.data), "raw", "BGRX").save(path)
