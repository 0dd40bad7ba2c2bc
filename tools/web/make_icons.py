#!/usr/bin/env python3
"""Draws the page's home-screen icons (web/page/icon-*.png): a red disc with a
white ring on the game's dark background, with room for maskable cropping."""
import math
import struct
import sys
import zlib
from pathlib import Path

BACKGROUND = (20, 22, 28)
RED = (232, 69, 60)
WHITE = (242, 242, 242)


def pixel(x, y, size):
    # Distance from the centre, as a fraction of the icon's half size.
    cx = cy = (size - 1) / 2
    r = math.hypot(x - cx, y - cy) / (size / 2)
    if r < 0.62:
        if 0.30 < r < 0.42:
            return WHITE
        return RED
    return BACKGROUND


def png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no filter
        for x in range(size):
            rows.extend(pixel(x, y, size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "web" / "page"
    for size in (192, 512):
        (out / f"icon-{size}.png").write_bytes(png(size))


if __name__ == "__main__":
    main()
