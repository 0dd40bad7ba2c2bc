#!/usr/bin/env python3
"""Draws contact sheets of the duel clips, for checking poses by eye: one row per clip, one
frame every `--step` seconds, each frame a side view (the fighter facing right) above a view
from the front. Left limbs are blue, right limbs red.

  python3 tools/content/preview_anims.py --out build/anim-preview [--clip Jab] [--step 0.05]
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import make_anims  # noqa: E402
import pose as P  # noqa: E402
import rig  # noqa: E402
from raster import Canvas, hex_color  # noqa: E402

CELL = 160  # pixels per view
SCALE = 75  # pixels per metre

COLORS = {"L": hex_color("3b7dd8"), "R": hex_color("d8453b"), "C": hex_color("444444")}
RADIUS = {"Torso": 5, "Chest": 6, "Head": 7}


def side(bone):
    return "L" if bone.endswith(".L") else "R" if bone.endswith(".R") else "C"


def draw_frame(cv, ox, oy, pz, view):
    solved, hips = P.resolve(pz)
    fk = P.forward_kinematics(solved, hips)

    def proj(p):
        # side: z to the right; front: the fighter's left on the viewer's right; top: z to the
        # right, the fighter's left up
        if view == "top":
            return (ox + CELL / 3 + p[2] * SCALE, oy + CELL / 2 - p[0] * SCALE)
        h = p[2] if view == "side" else p[0]
        return (ox + CELL / 2 + h * SCALE, oy + CELL - 8 - p[1] * SCALE)

    if view == "top":
        cv.line(ox + CELL / 3, oy + 4, ox + CELL / 3, oy + CELL - 4, 0.5, hex_color("bbbbbb"))
    else:
        cv.line(ox + 4, oy + CELL - 8, ox + CELL - 4, oy + CELL - 8, 0.6, hex_color("999999"))
    # Far side first, so the near limbs draw on top.
    if view == "top":
        order = sorted(rig.BONE_NAMES, key=lambda b: fk[b][0][1])
    else:
        order = sorted(rig.BONE_NAMES, key=lambda b: (0 if side(b) == ("R" if view == "side" else "X") else 1))
    for b in order:
        a = proj(fk[b][0])
        t = proj(P.tip(fk, b))
        r = RADIUS.get(b, 2.6) * SCALE / 55
        cv.line(a[0], a[1], t[0], t[1], r, COLORS[side(b)])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default="build/anim-preview")
    ap.add_argument("--clip", action="append")
    ap.add_argument("--step", type=float, default=0.06)
    ap.add_argument("--keys", action="store_true", help="draw only the authored key poses")
    ap.add_argument("--cols", type=int, default=8)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    clips = dict(make_anims.CLIPS)
    clips.update(make_anims.MOVES)
    names = args.clip or list(clips)
    for name in names:
        clip_def = clips[name]
        length, loop, keys, _ = clips[clip_def] if isinstance(clip_def, str) else clip_def
        if args.keys:
            samples = [(k[0], k[1]) for k in keys]
        else:
            samples = make_anims.sample_clip(length, keys, fps=round(1 / args.step))
        n = len(samples)
        cols = min(n, args.cols)
        rows = (n + cols - 1) // cols
        cv = Canvas(CELL * cols, CELL * 3 * rows, hex_color("ffffff"))
        for i, (t, pz) in enumerate(samples):
            x, y = (i % cols) * CELL, (i // cols) * CELL * 3
            draw_frame(cv, x, y, pz, "side")
            draw_frame(cv, x, y + CELL, pz, "front")
            draw_frame(cv, x, y + 2 * CELL, pz, "top")
            solved, hips = P.resolve(pz)
            fk = P.forward_kinematics(solved, hips)
            tips = {b: P.tip(fk, b) for b in ("Hand.L", "Hand.R", "Foot.L", "Foot.R", "Head")}
            print("  %-10s t=%.2f " % (name, t) + " ".join(
                "%s(%.2f,%.2f,%.2f)" % (b.replace("Hand.", "h").replace("Foot.", "f"), *v) for b, v in tips.items()))
        path = os.path.join(args.out, name + ".png")
        cv.save(path)
        print(path)


if __name__ == "__main__":
    main()
