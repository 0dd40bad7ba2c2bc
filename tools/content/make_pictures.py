#!/usr/bin/env python3
"""Draws the duel's pictures into content/pictures/: one face per upgrade card (in catalogue
order), the strike-button faces, the stick, panel and button backgrounds, the gem, and a
portrait of each playable character for its shop tile (in the colours of its look).

Each icon is a union of signed-distance shapes, drawn as a dark outline, a graded fill and a
soft highlight, so it reads at phone size. Python standard library only.

  python3 tools/content/make_pictures.py [--out DIR] [--only NAME]
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from raster import (Canvas, hex_color, mix, sd_circle, sd_polygon, sd_round_rect,  # noqa: E402
                    sd_segment)
import make_fighters  # noqa: E402  the characters' looks

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "content", "pictures")

INK = hex_color("1d1b26")
WHITE = hex_color("ffffff")


# ---- shapes: each returns (sdf, bbox) --------------------------------------------------------

def union(*shapes):
    fns = [s[0] for s in shapes]
    x0 = min(s[1][0] for s in shapes)
    y0 = min(s[1][1] for s in shapes)
    x1 = max(s[1][2] for s in shapes)
    y1 = max(s[1][3] for s in shapes)
    return (lambda x, y: min(f(x, y) for f in fns)), (x0, y0, x1, y1)


def subtract(a, b):
    fa, fb = a[0], b[0]
    return (lambda x, y: max(fa(x, y), -fb(x, y))), a[1]


def circle(cx, cy, r):
    return (lambda x, y: sd_circle(x, y, cx, cy, r)), (cx - r, cy - r, cx + r, cy + r)


def rrect(x0, y0, x1, y1, r):
    return (lambda x, y: sd_round_rect(x, y, x0, y0, x1, y1, r)), (x0, y0, x1, y1)


def seg(ax, ay, bx, by, r):
    return ((lambda x, y: sd_segment(x, y, ax, ay, bx, by, r)),
            (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def poly(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (lambda x, y: sd_polygon(x, y, pts)), (min(xs), min(ys), max(xs), max(ys))


def stroke(pts, r):
    return union(*[seg(*pts[i], *pts[i + 1], r) for i in range(len(pts) - 1)])


def grown(shape, by):
    f, (x0, y0, x1, y1) = shape
    return (lambda x, y: f(x, y) - by), (x0 - by, y0 - by, x1 + by, y1 + by)


def draw_icon(cv, shape, top, bottom, outline=7.0, shadow=5.0):
    """A shape with a drop shadow, a dark outline, a top-to-bottom fill and a highlight."""
    f, (x0, y0, x1, y1) = shape
    sh = (lambda x, y: f(x - shadow * 0.4, y - shadow)), (x0, y0, x1 + shadow, y1 + shadow)
    cv.shape(*grown(sh, outline), (0, 0, 0, 0.35))
    cv.shape(*grown(shape, outline), INK)
    h = max(1.0, y1 - y0)
    cv.shape(f, (x0, y0, x1, y1), lambda x, y: mix(top, bottom, min(1.0, max(0.0, (y - y0) / h))))
    # Highlight: the shape's inner rim on the upper side.
    cv.shape(lambda x, y: max(f(x, y), -(f(x, y + 5) + 1.5)), (x0, y0, x1, y1), (1, 1, 1, 0.45))


# ---- icons, drawn in a box of size s centred at (cx, cy) -------------------------------------

def icon_heart(cx, cy, s):
    pts = []
    for i in range(56):
        t = 2 * math.pi * i / 56
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * s / 36, cy - y * s / 36 - s * 0.04))
    return poly(pts)


def icon_fist(cx, cy, s, mirror=False):
    u = s / 100.0
    sx = -1 if mirror else 1

    def X(v):
        return cx + sx * v * u
    parts = [rrect(min(X(-34), X(30)), cy - 8 * u, max(X(-34), X(30)), cy + 40 * u, 16 * u)]
    for i in range(4):  # fingers, curled: four knuckle bars
        y = cy - 36 * u + i * 0.0
        x = -30 + i * 16
        parts.append(rrect(min(X(x), X(x + 15)), y, max(X(x), X(x + 15)), y + 40 * u, 7.5 * u))
    parts.append(rrect(min(X(-40), X(10)), cy + 4 * u, max(X(-40), X(10)), cy + 20 * u, 8 * u))  # thumb
    parts.append(rrect(min(X(-24), X(22)), cy + 30 * u, max(X(-24), X(22)), cy + 50 * u, 6 * u))  # wrist
    return union(*parts)


def icon_foot(cx, cy, s, mirror=False):
    u = s / 100.0
    sx = -1 if mirror else 1

    def P(x, y):
        return (cx + sx * x * u, cy + y * u)
    leg = poly([P(-22, -46), P(4, -46), P(8, 6), P(30, 16), P(30, 44), P(-26, 44), P(-30, 20)])
    toe = circle(*P(34, 31), 13 * u)
    heel = rrect(*sorted_box(P(-30, 34), P(40, 46)), 5 * u)
    return union(leg, toe, heel)


def sorted_box(a, b):
    return min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])


def icon_bolt(cx, cy, s):
    u = s / 100.0
    pts = [(16, -50), (-28, 6), (-2, 6), (-16, 50), (30, -10), (4, -10), (22, -50)]
    return poly([(cx + x * u, cy + y * u) for x, y in pts])


def icon_speed(cx, cy, s):
    u = s / 100.0
    chevrons = []
    for i, x in enumerate((-10, 16, 42)):
        chevrons.append(stroke([(cx + (x - 18) * u, cy - 30 * u), (cx + x * u, cy), (cx + (x - 18) * u, cy + 30 * u)],
                               7.5 * u))
    lines = [seg(cx - 50 * u, cy + y * u, cx - 30 * u, cy + y * u, 4.5 * u) for y in (-18, 0, 18)]
    return union(*chevrons, *lines)


def icon_star(cx, cy, s):
    pts = []
    for i in range(18):
        r = (0.5 if i % 2 == 0 else 0.27) * s
        a = -math.pi / 2 + i * math.pi / 9
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    star = poly(pts)
    u = s / 100.0
    bang = union(rrect(cx - 6 * u, cy - 24 * u, cx + 6 * u, cy + 6 * u, 6 * u), circle(cx, cy + 17 * u, 6.5 * u))
    return subtract(star, bang)


def icon_dodge(cx, cy, s):
    u = s / 100.0
    # A swerving arrow: an arc round an incoming blow, the head at its end.
    arc = []
    for i in range(21):
        a = math.radians(200 - i * 150 / 20)
        arc.append((cx + 6 * u + 38 * u * math.cos(a), cy + 16 * u - 38 * u * math.sin(a)))
    end = arc[-1]
    head = poly([(end[0] + 16 * u, end[1] - 2 * u), (end[0] - 14 * u, end[1] - 16 * u), (end[0] - 6 * u, end[1] + 16 * u)])
    streaks = [seg(cx - 46 * u, cy + y * u, cx - 26 * u, cy + y * u, 4 * u) for y in (30, 44)]
    return union(stroke(arc, 7.5 * u), head, *streaks)


def shield_outline(cx, cy, u, k=1.0):
    """A heater shield: a gently arched top, straight flanks, curving to a point."""
    pts = []
    for i in range(9):  # the top edge, arching up in the middle
        t = i / 8
        x = -46 + 92 * t
        pts.append((cx + x * u * k, cy + (-40 - 6 * math.sin(math.pi * t)) * u * k))
    for i in range(1, 15):  # right flank down to the point
        t = i / 14
        pts.append((cx + 46 * u * k * math.cos(t * math.pi / 2) ** 0.9, cy + (-40 + 92 * t ** 1.15) * u * k))
    for i in range(13, 0, -1):
        t = i / 14
        pts.append((cx - 46 * u * k * math.cos(t * math.pi / 2) ** 0.9, cy + (-40 + 92 * t ** 1.15) * u * k))
    return pts


def icon_shield(cx, cy, s):
    u = s / 100.0
    shield = poly(shield_outline(cx, cy, u))
    inner = poly(shield_outline(cx, cy + 2 * u, u, 0.72))
    rim = subtract(shield, inner)
    cross = union(rrect(cx - 6 * u, cy - 30 * u, cx + 6 * u, cy + 34 * u, 3 * u),
                  rrect(cx - 26 * u, cy - 12 * u, cx + 26 * u, cy, 3 * u))
    return union(rim, cross)


# ---- pictures --------------------------------------------------------------------------------

# The catalogue, in upgrade order: file name, colours (top, bottom), icon.
CARDS = [
    ("MaxHP", "ff5a6e", "b8142e", icon_heart, ("ffe3e7", "ff8a99")),
    ("Attack", "ff9a3c", "c44d0a", icon_fist, ("fff1e0", "ffc58a")),
    ("Stamina", "9ee04a", "3f8f12", icon_bolt, ("fffbd6", "ffe45c")),
    ("Speed", "4ad7e0", "0f7f9e", icon_speed, ("e6fdff", "9ff0ff")),
    ("Crit", "c070ff", "6a1fb8", icon_star, ("fff6d0", "ffd23f")),
    ("Dodge", "5aa0ff", "1f4fc4", icon_dodge, ("e8f1ff", "a8cbff")),
    ("Block", "9aa8bd", "4a5870", icon_shield, ("f4f7fb", "c2ccd9")),
]


def card(name, top, bottom, icon, fill):
    w, h = 256, 320
    cv = Canvas(w, h)
    t, b = hex_color(top), hex_color(bottom)
    cv.round_rect(6, 8, w - 2, h - 2, 26, (0, 0, 0, 0.35))  # shadow
    cv.round_rect(2, 2, w - 6, h - 8, 26, hex_color("f3c649"))  # gold rim
    cv.fill(lambda x, y: sd_round_rect(x, y, 10, 10, w - 14, h - 16, 19), (10, 10, w - 14, h - 16),
            lambda x, y: mix(t, b, (y - 10) / (h - 26)))
    # Rays behind the icon, kept inside the face.
    cx, cy = (w - 4) / 2, 118
    for i in range(12):
        a = i * math.pi / 6
        ray = [(cx, cy), (cx + 200 * math.cos(a - 0.12), cy + 200 * math.sin(a - 0.12)),
               (cx + 200 * math.cos(a + 0.12), cy + 200 * math.sin(a + 0.12))]
        cv.fill(lambda x, y, r=ray: max(sd_polygon(x, y, r), sd_round_rect(x, y, 10, 10, w - 14, h - 16, 19)),
                (10, 10, w - 14, h - 16), (1, 1, 1, 0.08))
    cv.round_rect_outline(2, 2, w - 6, h - 8, 26, 5, hex_color("f3c649"))
    cv.round_rect_outline(10, 10, w - 14, h - 16, 19, 2.5, hex_color("8a5a12"))
    cv.circle(cx, cy, 78, (1, 1, 1, 0.16))
    draw_icon(cv, icon(cx, cy, 128), hex_color(fill[0]), hex_color(fill[1]))
    # A dark band at the foot of the card, where the label sits.
    cv.round_rect(22, 222, w - 26, 292, 14, (0, 0, 0, 0.38))
    cv.round_rect_outline(22, 222, w - 26, 292, 14, 2, (1, 1, 1, 0.35))
    return cv


def round_button(icon, top, bottom, letter):
    n = 192
    cv = Canvas(n, n)
    c = n / 2
    cv.circle(c + 3, c + 5, 88, (0, 0, 0, 0.35))
    cv.circle(c, c, 88, INK)
    cv.fill(lambda x, y: sd_circle(x, y, c, c, 82), (c - 82, c - 82, c + 82, c + 82),
            lambda x, y: mix(hex_color(top), hex_color(bottom), (y - (c - 82)) / 164))
    cv.fill(lambda x, y: max(sd_circle(x, y, c, c, 78), -sd_circle(x, y, c, c + 10, 80)),
            (c - 80, c - 80, c + 80, c + 80), (1, 1, 1, 0.25))
    draw_icon(cv, icon(c - 6, c + 4, 96), hex_color("ffffff"), hex_color("dde3ee"), outline=6, shadow=3)
    draw_letter(cv, letter, c + 42, c - 44, 26)
    return cv


def draw_letter(cv, letter, cx, cy, size):
    """A plain stroked L or R in a small badge, to tell the left and right strikes apart."""
    cv.circle(cx, cy, size * 0.95, INK)
    cv.circle(cx, cy, size * 0.8, hex_color("ffd23f"))
    u = size / 20.0
    if letter == "L":
        shape = stroke([(cx - 5 * u, cy - 10 * u), (cx - 5 * u, cy + 9 * u), (cx + 7 * u, cy + 9 * u)], 2.6 * u)
    else:
        bowl = [(cx - 5 * u, cy + 0.5 * u), (cx + 1 * u, cy + 0.5 * u)]
        for i in range(9):
            a = math.pi / 2 - i * math.pi / 8
            bowl.append((cx + 1 * u + 5 * u * math.cos(a), cy - 4.75 * u + 5.25 * u * math.sin(a)))
        bowl.append((cx - 5 * u, cy - 10 * u))
        shape = union(stroke([(cx - 5 * u, cy + 9 * u), (cx - 5 * u, cy - 10 * u)], 2.6 * u),
                      stroke([(bowl[-2][0], bowl[-2][1])] + bowl[-1:], 2.6 * u),
                      stroke(bowl[:-1], 2.6 * u),
                      seg(cx + 0 * u, cy + 0.5 * u, cx + 7 * u, cy + 9 * u, 2.6 * u))
    cv.shape(*shape, INK)


def stick_base():
    n = 256
    cv = Canvas(n, n)
    c = n / 2
    cv.circle(c, c, 124, (0.1, 0.1, 0.15, 0.45))
    cv.ring(c, c, 118, 6, (1, 1, 1, 0.55))
    cv.ring(c, c, 70, 2, (1, 1, 1, 0.2))
    for a in (0, math.pi):  # arrows left and right: the stick walks along the line of the fight
        d = math.cos(a)
        cv.polygon([(c + d * 104, c), (c + d * 86, c - 14), (c + d * 86, c + 14)], (1, 1, 1, 0.6))
    return cv


def stick_knob():
    n = 128
    cv = Canvas(n, n)
    c = n / 2
    cv.circle(c + 2, c + 4, 58, (0, 0, 0, 0.35))
    cv.circle(c, c, 58, INK)
    cv.fill(lambda x, y: sd_circle(x, y, c, c, 53), (c - 53, c - 53, c + 53, c + 53),
            lambda x, y: mix(hex_color("f4f6fb"), hex_color("9aa6bb"), (y - c + 53) / 106))
    cv.circle(c - 14, c - 18, 14, (1, 1, 1, 0.5))
    return cv


def panel():
    w, h = 480, 320
    cv = Canvas(w, h)
    cv.round_rect(6, 10, w - 2, h - 2, 34, (0, 0, 0, 0.4))
    cv.round_rect(2, 2, w - 6, h - 10, 34, hex_color("f3c649"))
    cv.fill(lambda x, y: sd_round_rect(x, y, 10, 10, w - 14, h - 18, 27), (10, 10, w - 14, h - 18),
            lambda x, y: mix(hex_color("3a3358"), hex_color("1e1a33"), (y - 10) / (h - 28)))
    cv.round_rect_outline(10, 10, w - 14, h - 18, 27, 2.5, hex_color("8a5a12"))
    cv.round_rect(24, 20, w - 28, 70, 20, (1, 1, 1, 0.07))
    return cv


def button(top, bottom):
    w, h = 256, 96
    cv = Canvas(w, h)
    cv.round_rect(4, 8, w - 1, h - 1, 30, (0, 0, 0, 0.4))
    cv.round_rect(1, 1, w - 5, h - 8, 30, INK)
    cv.fill(lambda x, y: sd_round_rect(x, y, 6, 6, w - 10, h - 13, 25), (6, 6, w - 10, h - 13),
            lambda x, y: mix(hex_color(top), hex_color(bottom), (y - 6) / (h - 19)))
    cv.round_rect(16, 10, w - 20, 36, 13, (1, 1, 1, 0.28))
    return cv


def gem():
    n = 128
    cv = Canvas(n, n)
    c = n / 2
    top = [(c - 46, c - 14), (c - 26, c - 40), (c + 26, c - 40), (c + 46, c - 14)]
    tip = (c, c + 50)
    outline = top + [tip]
    cv.polygon([(x + 2, y + 4) for x, y in outline], (0, 0, 0, 0.35), grow=5)
    cv.polygon(outline, INK, grow=5)
    facets = [
        ([top[0], top[1], (c - 12, c - 14)], "7ff0ff"),
        ([top[1], top[2], (c + 12, c - 14), (c - 12, c - 14)], "c8fbff"),
        ([top[2], top[3], (c + 12, c - 14)], "5fd6f0"),
        ([top[0], (c - 12, c - 14), tip], "2bb3e0"),
        ([(c - 12, c - 14), (c + 12, c - 14), tip], "56cdf0"),
        ([(c + 12, c - 14), top[3], tip], "1686c4"),
    ]
    for pts, col in facets:
        cv.polygon(pts, hex_color(col), grow=0.6)
    cv.polygon([(c - 20, c - 34), (c - 8, c - 34), (c - 16, c - 20)], (1, 1, 1, 0.8))
    return cv


def portrait(look):
    """A shop tile's face: the character's head and shoulders, guard up, on the tile's own
    background. The name sits over the top band and the price over the bottom one."""
    w, h = 256, 212
    cv = Canvas(w, h)
    cv.fill(lambda x, y: sd_round_rect(x, y, 0, 0, w, h, 24), (0, 0, w, h),
            lambda x, y: mix(hex_color("463672"), hex_color("1f1540"), y / h))
    cv.circle(w / 2, 118, 74, (1, 1, 1, 0.08))
    c = lambda key, default="d9a47a": hex_color((look.get(key) or default).lstrip("#"))
    skin = c("skin")
    top = c("top", look["skin"])
    cx = w / 2
    # Shoulders and chest, cut off by the lower band.
    cv.fill(lambda x, y: sd_round_rect(x, y, cx - 66, 146, cx + 66, 240, 34), (cx - 70, 142, cx + 70, h),
            INK)
    cv.fill(lambda x, y: sd_round_rect(x, y, cx - 62, 150, cx + 62, 240, 30), (cx - 62, 150, cx + 62, h),
            lambda x, y: mix(top, mix(top, INK, 0.45), (y - 150) / 90))
    cv.round_rect(cx - 13, 126, cx + 13, 156, 8, mix(skin, INK, 0.2))  # neck
    cv.circle(cx, 100, 39, INK)
    cv.circle(cx, 100, 35, skin)
    hair = look.get("hair")
    style = look.get("hairStyle")
    if hair and style != "bald":
        hc = hex_color(hair.lstrip("#"))
        cv.fill(lambda x, y: max(sd_circle(x, y, cx, 98, 37), y - 88), (cx - 38, 58, cx + 38, 90), hc)
        if style == "spiky":
            for i in range(5):
                x0 = cx - 32 + i * 16
                cv.polygon([(x0 - 9, 74), (x0 + 2, 50), (x0 + 9, 74)], hc)
        if style == "ponytail":
            cv.circle(cx + 38, 92, 13, hc)
    if look.get("band"):
        cv.fill(lambda x, y: max(sd_circle(x, y, cx, 100, 36), abs(y - 82) - 4), (cx - 37, 76, cx + 37, 88),
                hex_color(look["band"].lstrip("#")))
    for ex in (cx - 13, cx + 13):
        cv.circle(ex, 104, 3.6, INK)
    # Gloves raised on guard either side of the chin.
    glove = c("gloves")
    for gx in (cx - 52, cx + 52):
        cv.circle(gx, 150, 24, INK)
        cv.circle(gx, 150, 20.5, glove)
        cv.circle(gx - 6, 143, 6, (1, 1, 1, 0.3))
    return cv


def pictures():
    out = {}
    for ch in make_fighters.CHARACTERS:
        if not ch["enemy"]:
            out["portraits/" + ch["name"]] = lambda look=ch["look"]: portrait(look)
    for i, (name, top, bottom, icon, fill) in enumerate(CARDS):
        out["cards/%d_%s" % (i, name)] = lambda a=(name, top, bottom, icon, fill): card(*a)
    out["ui/ButtonLPunch"] = lambda: round_button(lambda x, y, s: icon_fist(x, y, s), "ff8a3c", "c0400a", "L")
    out["ui/ButtonRPunch"] = lambda: round_button(lambda x, y, s: icon_fist(x, y, s, True), "ff8a3c", "c0400a", "R")
    out["ui/ButtonLKick"] = lambda: round_button(lambda x, y, s: icon_foot(x, y, s), "4aa8ff", "1f4fc4", "L")
    out["ui/ButtonRKick"] = lambda: round_button(lambda x, y, s: icon_foot(x, y, s, True), "4aa8ff", "1f4fc4", "R")
    out["ui/StickBase"] = stick_base
    out["ui/StickKnob"] = stick_knob
    out["ui/Panel"] = panel
    out["ui/Button"] = lambda: button("7be05a", "2f9a22")
    out["ui/ButtonAlt"] = lambda: button("6aa8ff", "2a5fd0")
    out["ui/ButtonRed"] = lambda: button("ff7a6a", "c42a1c")
    out["ui/Gem"] = gem
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--only", action="append", help="draw only these pictures (e.g. ui/Gem)")
    args = ap.parse_args()
    for name, draw in pictures().items():
        if args.only and name not in args.only:
            continue
        path = os.path.join(args.out, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        draw().save(path)
        print(os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
