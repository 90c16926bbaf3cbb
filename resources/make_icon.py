#!/usr/bin/env python3
"""Draws the application icon, a round loaf with three cuts: lurm.png (64 x 64, the
windows' icon) and the sizes of the desktop's icon theme, icons/lurm-<size>.png.

Pure Python (zlib only), so it runs anywhere: python3 make_icon.py
"""
import math
import os
import struct
import zlib

SIZE = 64
THEME_SIZES = (16, 32, 48, 64, 128, 256)
CRUST = (150, 82, 30)
CRUST_LIGHT = (205, 135, 60)
CUT = (245, 215, 150)
OUTLINE = (90, 45, 15)


def blend(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def pixel(x, y):
    """RGBA of the pixel centred at (x, y) in a 64 x 64 square."""
    cx, cy = SIZE / 2, SIZE / 2 + 3
    rx, ry = 29.0, 21.0
    d = math.hypot((x - cx) / rx, (y - cy) / ry)
    if d > 1.0:
        return (0, 0, 0, 0)
    # Light from the upper left: lighter crust towards it.
    shade = max(0.0, min(1.0, 0.5 - ((x - cx) / rx + (y - cy) / ry) * 0.35))
    colour = blend(CRUST, CRUST_LIGHT, shade)
    # Three diagonal cuts across the top of the loaf.
    for k in (-1, 0, 1):
        u = (x - cx - k * 14) * 0.8 + (y - cy) * 0.6
        v = -(x - cx - k * 14) * 0.6 + (y - cy) * 0.8
        if abs(u) < 1.8 and abs(v) < 12 * math.sqrt(max(0.0, 1 - d * d)):
            colour = CUT
    if d > 0.92:
        colour = OUTLINE
    alpha = 255 if d < 0.97 else int(255 * (1.0 - d) / 0.03)
    return colour + (max(0, min(255, alpha)),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sampled(x, y, size):
    """RGBA of pixel (x, y) of a size x size icon. Smaller icons average 4 x 4 samples so
    that the thin cuts still show; larger ones draw the same loaf finer."""
    n = 4 if size < SIZE else 1
    scale = SIZE / size
    samples = [pixel((x + (i + 0.5) / n) * scale, (y + (j + 0.5) / n) * scale)
               for i in range(n) for j in range(n)]
    alpha = sum(p[3] for p in samples)
    if alpha == 0:
        return (0, 0, 0, 0)
    colour = tuple(int(round(sum(p[k] * p[3] for p in samples) / alpha)) for k in range(3))
    return colour + (int(round(alpha / len(samples))),)


def write(path, size):
    rows = [[sampled(x, y, size) for x in range(size)] for y in range(size)]
    with open(path, "wb") as out:
        out.write(png(size, size, rows))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "lurm.png"), SIZE)
    os.makedirs(os.path.join(here, "icons"), exist_ok=True)
    for size in THEME_SIZES:
        write(os.path.join(here, "icons", "lurm-%d.png" % size), size)


if __name__ == "__main__":
    main()
