"""A tiny anti-aliased raster canvas and PNG writer (Python standard library only).

Shapes are filled by signed distance, so edges come out smooth at any size. Colours are
(r, g, b, a) tuples of floats in 0..1; the canvas stores straight (not premultiplied) RGBA.
"""
import math
import struct
import zlib


def write_png(path, width, height, rgba_rows):
    """Writes an 8-bit RGBA PNG; rgba_rows is a list of bytes objects, one per row, top first."""
    raw = b"".join(b"\x00" + row for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_color(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


# ---- signed distances (negative inside), in pixels ------------------------------------------

def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_round_rect(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def sd_segment(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    L2 = dx * dx + dy * dy
    t = 0.0 if L2 == 0 else clamp01(((px - ax) * dx + (py - ay) * dy) / L2)
    return math.hypot(px - (ax + dx * t), py - (ay + dy * t)) - r


def sd_polygon(px, py, pts):
    """Distance to a simple polygon (list of (x, y)), negative inside (even-odd rule)."""
    d = float("inf")
    inside = False
    n = len(pts)
    j = n - 1
    for i in range(n):
        ax, ay = pts[j]
        bx, by = pts[i]
        ex, ey = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        L2 = ex * ex + ey * ey
        t = 0.0 if L2 == 0 else clamp01((wx * ex + wy * ey) / L2)
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        if (ay > py) != (by > py):
            xcross = ax + (py - ay) * ex / ey
            if px < xcross:
                inside = not inside
        j = i
    return -d if inside else d


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [list(background) for _ in range(width * height)]

    # Composites colour c over pixel i with coverage k (0..1).
    def _blend(self, i, c, k):
        a = c[3] * k
        if a <= 0:
            return
        d = self.px[i]
        out_a = a + d[3] * (1 - a)
        if out_a <= 0:
            return
        for ch in range(3):
            d[ch] = (c[ch] * a + d[ch] * d[3] * (1 - a)) / out_a
        d[3] = out_a

    def fill(self, sdf, bbox, color, soft=1.0):
        """Fills where sdf(x, y) < 0 inside bbox (x0, y0, x1, y1). `color` may be a function
        of (x, y) giving a colour (for gradients)."""
        x0, y0, x1, y1 = bbox
        x0 = max(0, int(math.floor(x0 - 2)))
        y0 = max(0, int(math.floor(y0 - 2)))
        x1 = min(self.w, int(math.ceil(x1 + 2)))
        y1 = min(self.h, int(math.ceil(y1 + 2)))
        fn = callable(color)
        for y in range(y0, y1):
            py = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                px = x + 0.5
                d = sdf(px, py)
                k = clamp01(0.5 - d / soft)
                if k > 0:
                    self._blend(row + x, color(px, py) if fn else color, k)

    def circle(self, cx, cy, r, color):
        self.fill(lambda x, y: sd_circle(x, y, cx, cy, r), (cx - r, cy - r, cx + r, cy + r), color)

    def ring(self, cx, cy, r, width, color):
        self.fill(lambda x, y: abs(sd_circle(x, y, cx, cy, r)) - width / 2,
                  (cx - r - width, cy - r - width, cx + r + width, cy + r + width), color)

    def round_rect(self, x0, y0, x1, y1, r, color):
        self.fill(lambda x, y: sd_round_rect(x, y, x0, y0, x1, y1, r), (x0, y0, x1, y1), color)

    def round_rect_outline(self, x0, y0, x1, y1, r, width, color):
        self.fill(lambda x, y: abs(sd_round_rect(x, y, x0, y0, x1, y1, r)) - width / 2,
                  (x0 - width, y0 - width, x1 + width, y1 + width), color)

    def line(self, ax, ay, bx, by, r, color):
        self.fill(lambda x, y: sd_segment(x, y, ax, ay, bx, by, r),
                  (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r), color)

    def polyline(self, pts, r, color):
        def sdf(x, y):
            return min(sd_segment(x, y, *pts[i], *pts[i + 1], r) for i in range(len(pts) - 1))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(sdf, (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r), color)

    def polygon(self, pts, color, grow=0.0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(lambda x, y: sd_polygon(x, y, pts) - grow,
                  (min(xs) - grow, min(ys) - grow, max(xs) + grow, max(ys) + grow), color)

    def shape(self, sdf, bbox, color):
        self.fill(sdf, bbox, color)

    def save(self, path):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                row += bytes((int(clamp01(r) * 255 + 0.5), int(clamp01(g) * 255 + 0.5),
                              int(clamp01(b) * 255 + 0.5), int(clamp01(a) * 255 + 0.5)))
            rows.append(bytes(row))
        write_png(path, self.w, self.h, rows)
