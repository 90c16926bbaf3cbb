#!/usr/bin/env python3
"""Draws the application icon, a round loaf with three cuts, into lurm.png.

Pure Python (zlib only), so it runs anywhere: python3 make_icon.py
"""
import math
import os
import struct
import zlib

SIZE = 64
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


def main():
    rows = [[pixel(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "lurm.png"), "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
