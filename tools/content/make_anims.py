#!/usr/bin/env python3
"""Writes the duel fighter's animation content into content/anims/:
the bone map, the skeleton template, one clip per motion and the animation controller.

Each clip is a list of key poses with the ease of the segment that arrives at each; the
generator samples the motion at 30 keys a second, puts the lowest sole on the ground at every
key (so bent knees lower the hips) and writes the bones' local rotations as Euler keys.

  python3 tools/content/make_anims.py            # writes the content
  python3 tools/content/make_anims.py --check    # fails if the written files are stale

Angles follow rig.py: x swings a hanging limb forward (-) or back (+) and leans the torso
forward (+); z raises a left limb sideways (+), a right one (-); y turns toward the left (+).
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import pose as P  # noqa: E402
import rig  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "content", "anims")
FPS = 30

D = P.derive

# ---- the guard: orthodox stance, left side leading ---------------------------------------------
# Planted feet are placed by target: ik_L / ik_R = (x, z, lift, knee yaw, heel lift) in the
# fighter's frame; hips = (x, y, z) offset of the hips from their rest place.

LEAD = (0.12, 0.20)    # where the lead (left) foot stands
REAR = (-0.12, -0.22)  # where the rear (right) foot stands


def lead(dz=0.0, lift=0.0, knee=-8, heel=0, dx=0.0):
    return (LEAD[0] + dx, LEAD[1] + dz, lift, knee, heel)


def rear(dz=0.0, lift=0.0, knee=-40, heel=12, dx=0.0):
    return (REAR[0] + dx, REAR[1] + dz, lift, knee, heel)


GUARD = {
    "hips": (0, -0.07, 0),
    "Torso": (4, -22, 0),
    "Chest": (8, 8, 0),
    "Head": (-10, 14, 0),
    "fist.L": (0.07, 1.31, 0.30, 0.3, -1, -0.2),
    "Hand.L": (-10, 0, 0),
    "fist.R": (-0.03, 1.36, 0.17, -0.4, -1, 0),
    "Hand.R": (-10, 0, 0),
    "ik.L": lead(),
    "ik.R": rear(),
}

# The guard with the arms given by angles (the same place, for motions that swing them).
ARMS_FREE = D(GUARD, fist_L=None, fist_R=None, Arm_L=(-28, -18, 14), Forearm_L=(-132, 0, 0),
              Arm_R=(-34, 78, -32), Forearm_R=(-129, 0, 0))

# Guard with the knees a little deeper: the load before most strikes.
GUARD_LOW = D(GUARD, hips=(0, -0.11, 0.01), Torso=(7, -22, 0), Chest=(10, 8, 0))
GUARD_BREATH = D(GUARD, hips=(0, -0.085, 0), Chest=(5, 8, 0), Head=(-8, 14, 0),
                 fist_L=(0.07, 1.30, 0.31, 0.3, -1, -0.2), fist_R=(-0.03, 1.35, 0.18, -0.4, -1, 0))

# ---- walking: a fighter's shuffle, the guard held high -----------------------------------------
# The body moves under physics; in the body's frame a planted foot slides back while the other
# steps.

STEP_LEAD_UP = D(GUARD, hips=(0, -0.065, 0.02), Torso=(6, -22, 0),
                 ik_L=lead(0.12, 0.08), ik_R=rear(-0.05))
STEP_WIDE = D(GUARD, hips=(0, -0.085, 0.02), Torso=(6, -22, 0),
              ik_L=lead(0.15), ik_R=rear(-0.10, heel=18))
STEP_REAR_UP = D(GUARD, hips=(0, -0.065, 0.0), Torso=(5, -22, 0),
                 ik_L=lead(0.06), ik_R=rear(-0.02, 0.08, heel=5))
BACK_REAR_UP = D(GUARD, hips=(0, -0.065, -0.02), Torso=(2, -22, 0),
                 ik_L=lead(0.05), ik_R=rear(-0.12, 0.08, heel=0))
BACK_WIDE = D(GUARD, hips=(0, -0.085, -0.02), Torso=(2, -22, 0),
              ik_L=lead(0.07), ik_R=rear(-0.15, heel=8))
BACK_LEAD_UP = D(GUARD, hips=(0, -0.065, 0.0), Torso=(3, -22, 0),
                 ik_L=lead(0.0, 0.08, heel=-6), ik_R=rear(-0.05))

# ---- punches ----------------------------------------------------------------------------------

# Jab (lead hand): a small dip and turn, then the fist snaps straight out at face height.
JAB_LOAD = D(GUARD_LOW, Torso=(6, -14, 0), fist_L=(0.09, 1.24, 0.26, 0.3, -1, -0.3))
JAB_OUT = D(GUARD, hips=(0, -0.085, 0.07), Torso=(10, -36, 0), Chest=(6, -4, 0), Head=(-14, 40, 0),
            fist_L=(0.0, 1.42, 0.95, 0.5, -1, 0), Hand_L=(0, 0, 0),
            fist_R=(-0.04, 1.36, 0.2, -0.4, -1, 0),
            ik_L=lead(knee=-14), ik_R=rear(heel=16))
JAB_HOLD = D(JAB_OUT, hips=(0, -0.085, 0.08))
JAB_RECOIL = D(GUARD, Torso=(6, -28, 0), fist_L=(0.05, 1.34, 0.45, 0.4, -1, 0))

# Cross (rear hand): the hips wind back, then turn through on the ball of the rear foot.
CROSS_LOAD = D(GUARD_LOW, Torso=(6, -34, 0), Chest=(10, 0, 0), Head=(-10, 26, 0),
               fist_R=(-0.06, 1.33, 0.12, -0.4, -1, 0))
CROSS_OUT = D(GUARD, hips=(0, -0.09, 0.10), Torso=(14, 18, 0), Chest=(8, 14, 0), Head=(-18, -30, 0),
              fist_R=(0.0, 1.43, 1.0, -0.5, -1, 0), Hand_R=(0, 0, 0),
              fist_L=(0.1, 1.38, 0.3, 0.5, -1, 0),
              ik_L=lead(knee=-2), ik_R=rear(knee=0, heel=35))
CROSS_FOLLOW = D(CROSS_OUT, Torso=(16, 24, 0), hips=(0, -0.095, 0.12))
CROSS_RECOIL = D(GUARD, Torso=(8, -6, 0), fist_R=(-0.02, 1.36, 0.42, -0.4, -1, 0),
                 ik_R=rear(knee=-20, heel=20))

# Hook (rear hand): elbow up, forearm level, the whole body turning the fist round.
HOOK_LOAD = D(GUARD_LOW, Torso=(8, -42, 0), Chest=(10, -4, 0), Head=(-10, 42, 0),
              fist_R=(-0.18, 1.32, 0.12, -1, -0.3, -0.3))
HOOK_OUT = D(GUARD, hips=(0, -0.10, 0.07), Torso=(10, 26, 0), Chest=(6, 22, 0), Head=(-14, -46, 0),
             fist_R=(0.12, 1.46, 0.74, -1, 0.35, -0.1), Hand_R=(0, 0, 0),
             fist_L=(0.1, 1.38, 0.3, 0.5, -1, 0),
             ik_L=lead(knee=4), ik_R=rear(knee=10, heel=35))
HOOK_FOLLOW = D(HOOK_OUT, Torso=(12, 40, 0), Chest=(8, 26, 0), fist_R=(0.36, 1.44, 0.58, -1, 0.35, -0.3))

# Uppercut (lead hand): sink low, then drive up through the legs, fist rising to the chin.
UPPER_LOAD = D(GUARD, hips=(0.02, -0.17, 0.02), Torso=(14, -10, 8), Chest=(10, -6, 10), Head=(-16, 16, -8),
               fist_L=(0.14, 1.02, 0.28, 0.3, -0.2, -1), Hand_L=(0, 0, 0),
               ik_L=lead(knee=-4), ik_R=rear(heel=20))
UPPER_OUT = D(GUARD, hips=(0, -0.05, 0.14), Torso=(8, -40, -4), Chest=(-2, -4, -6), Head=(-10, 44, 0),
              fist_L=(0.02, 1.44, 0.60, 0.3, -1, -0.2), Hand_L=(-10, 0, 0),
              ik_L=lead(knee=-18), ik_R=rear(heel=24))
UPPER_FOLLOW = D(UPPER_OUT, fist_L=(0.0, 1.54, 0.58, 0.3, -1, -0.2), Torso=(4, -42, -4))

# Haymaker (boss): a huge wind-up, the rear arm flung wide, the body thrown after it.
HAY_LOAD = D(ARMS_FREE, hips=(0, -0.12, -0.06), Torso=(-4, -60, 0), Chest=(-6, -14, 0), Head=(-12, 62, 0),
             Arm_R=(30, 0, -70), Forearm_R=(-70, 0, 0), Arm_L=(-70, -20, 20), Forearm_L=(-60, 0, 0),
             ik_L=lead(knee=-30), ik_R=rear(knee=-60, heel=4))
HAY_OUT = D(ARMS_FREE, hips=(0, -0.12, 0.13), Torso=(18, 34, 0), Chest=(12, 26, 0), Head=(-20, -54, 0),
            Arm_R=(-40, 30, -84), Forearm_R=(-50, 0, 0), Hand_R=(0, 0, 0),
            Arm_L=(10, -10, 40), Forearm_L=(-60, 0, 0),
            ik_L=lead(knee=6), ik_R=rear(knee=10, heel=45))
HAY_FOLLOW = D(HAY_OUT, hips=(0, -0.13, 0.16), Torso=(24, 56, 0), Chest=(14, 30, 0),
               Arm_R=(-36, 52, -80), Forearm_R=(-44, 0, 0))

# Hammer fist (boss): both fists raised over the head on the toes, then brought down hard.
HAMMER_UP = D(ARMS_FREE, hips=(0, -0.01, -0.03), Torso=(-8, -4, 0), Chest=(-12, 2, 0), Head=(-14, 2, 0),
              Arm_L=(-168, -10, 10), Forearm_L=(-40, 0, 0), Hand_L=(-20, 0, 0),
              Arm_R=(-168, 10, -10), Forearm_R=(-40, 0, 0), Hand_R=(-20, 0, 0),
              ik_L=lead(heel=20), ik_R=rear(heel=30))
HAMMER_DOWN = D(ARMS_FREE, hips=(0, -0.2, 0.14), Torso=(26, -4, 0), Chest=(12, 2, 0), Head=(-30, 2, 0),
                Arm_L=(-96, -12, 8), Forearm_L=(-16, 0, 0), Hand_L=(0, 0, 0),
                Arm_R=(-96, 12, -8), Forearm_R=(-16, 0, 0), Hand_R=(0, 0, 0),
                ik_L=lead(0.12, knee=0), ik_R=rear(heel=25))
HAMMER_SETTLE = D(HAMMER_DOWN, Torso=(32, -4, 0), Arm_L=(-80, -12, 8), Arm_R=(-80, 12, -8))

# ---- kicks (all with the right leg; the left foot stays planted) -------------------------------

# Front kick: knee up to the chest, then the sole pushed straight out.
FRONT_CHAMBER = D(ARMS_FREE, hips=(0.02, -0.04, 0.04), Torso=(-6, -10, 0), Chest=(0, 4, 0), Head=(0, 6, 0),
                  Thigh_R=(-92, 6, -4), Calve_R=(104, 0, 0), Foot_R=(-10, 0, 0),
                  Arm_L=(-40, -10, 28), Arm_R=(-24, 10, -30), ik_L=lead(knee=-10), ik_R=None)
FRONT_OUT = D(FRONT_CHAMBER, hips=(0.02, -0.03, 0.10), Torso=(-16, -6, 0), Chest=(-4, 2, 0), Head=(8, 4, 0),
              Thigh_R=(-82, 4, -4), Calve_R=(6, 0, 0), Foot_R=(-40, 0, 0))

# Round kicks: the hips turn over on the lead foot, the knee rises out to the side and the
# shin whips across.
LOW_CHAMBER = D(GUARD, hips=(0.03, -0.06, 0.04), Torso=(0, 10, -6), Chest=(4, -8, -4), Head=(-6, -8, 0),
                Thigh_R=(-60, 28, -46), Calve_R=(90, 0, 0), Foot_R=(-20, 0, 0),
                ik_L=lead(knee=10), ik_R=None)
LOW_OUT = D(ARMS_FREE, hips=(0.05, -0.07, 0.08), Torso=(0, 52, -12), Chest=(6, -22, -8), Head=(-4, -30, 0),
            Thigh_R=(-40, 36, -44), Calve_R=(12, 0, 0), Foot_R=(-30, 0, 0),
            Arm_R=(10, 10, -30), Forearm_R=(-90, 0, 0), ik_L=lead(knee=40), ik_R=None)
LOW_FOLLOW = D(LOW_OUT, Torso=(0, 62, -12))
HIGH_CHAMBER = D(ARMS_FREE, hips=(0.05, -0.05, 0.04), Torso=(-6, 16, -18), Chest=(2, -10, -8), Head=(-4, -8, 10),
                 Thigh_R=(-74, 34, -66), Calve_R=(110, 0, 0), Foot_R=(-24, 0, 0),
                 Arm_L=(-50, -10, 30), Arm_R=(0, 10, -40), Forearm_R=(-100, 0, 0),
                 ik_L=lead(knee=20), ik_R=None)
HIGH_OUT = D(ARMS_FREE, hips=(0.08, -0.04, 0.06), Torso=(-12, 60, -30), Chest=(0, -24, -14), Head=(0, -30, 22),
             Thigh_R=(-58, 40, -96), Calve_R=(8, 0, 0), Foot_R=(-30, 0, 0),
             Arm_L=(-60, -10, 34), Forearm_L=(-110, 0, 0), Arm_R=(26, 10, -40), Forearm_R=(-70, 0, 0),
             ik_L=lead(knee=55), ik_R=None)
HIGH_FOLLOW = D(HIGH_OUT, Torso=(-10, 80, -28), Thigh_R=(-52, 56, -90), Calve_R=(14, 0, 0),
                ik_L=lead(knee=70))

# Axe kick (boss): the straight leg swung high in front, then chopped down on the target.
AXE_UP = D(ARMS_FREE, hips=(0.03, -0.02, 0.02), Torso=(-12, -8, 0), Chest=(-6, 4, 0), Head=(8, 4, 0),
           Thigh_R=(-128, 14, -12), Calve_R=(4, 0, 0), Foot_R=(-20, 0, 0),
           Arm_L=(-20, -10, 40), Forearm_L=(-90, 0, 0), Arm_R=(10, 10, -40), Forearm_R=(-80, 0, 0),
           ik_L=lead(knee=-10, heel=10), ik_R=None)
AXE_DOWN = D(GUARD, hips=(0.0, -0.12, 0.16), Torso=(18, -8, 0), Chest=(6, 4, 0), Head=(-16, 4, 0),
             ik_L=lead(knee=-10, heel=20), ik_R=(-0.1, 0.42, 0.0, 0, 0))
AXE_SETTLE = D(AXE_DOWN, Torso=(22, -8, 0), hips=(0.0, -0.14, 0.16))
# Back into the stance: the right foot steps back behind again.
AXE_STEP_BACK = D(GUARD, hips=(0, -0.07, 0.06), ik_R=(-0.12, 0.1, 0.08, -20, 0))

# Spinning back kick: a turn to the right on the lead foot; half way round, the right leg
# drives straight back into the target, then the turn completes into the guard.
SPIN_Q1 = D(GUARD, hips=(0.06, -0.1, 0.1), Torso=(8, -100, 0), Chest=(6, 0, 0), Head=(-4, -30, 0),
            Thigh_R=(-10, 0, -6), Calve_R=(60, 0, 0), Foot_R=(-20, 0, 0),
            ik_L=lead(-0.04, knee=-100), ik_R=None)
SPIN_KICK = D(ARMS_FREE, hips=(0.08, -0.06, 0.12), Torso=(34, -182, 0), Chest=(4, 0, 0), Head=(-30, -20, 8),
              Thigh_R=(84, -4, -6), Calve_R=(6, 0, 0), Foot_R=(40, 0, 0),
              Arm_L=(-40, -10, 30), Forearm_L=(-110, 0, 0), Arm_R=(-30, 10, -30), Forearm_R=(-120, 0, 0),
              ik_L=lead(-0.04, knee=-182), ik_R=None)
SPIN_HOLD = D(SPIN_KICK, Thigh_R=(88, -4, -6))
SPIN_RECOIL = D(SPIN_Q1, hips=(0.04, -0.09, 0.06), Torso=(10, -250, 0), Thigh_R=(30, 0, -6), Calve_R=(70, 0, 0),
                ik_L=lead(-0.02, knee=-250))
GUARD_FULL_TURN = D(GUARD, Torso=(4, -382, 0), ik_L=lead(knee=-368), ik_R=rear(knee=-400))

# ---- the clips --------------------------------------------------------------------------------

# name: (length, loop, [(time, pose, ease)], [(time, event)]). The first key's ease is unused.
CLIPS = {
    "Idle": (1.6, True, [
        (0.0, GUARD, "io"), (0.8, GUARD_BREATH, "io"),
        (1.6, GUARD, "io")], []),
    "WalkForward": (0.7, True, [
        (0.0, GUARD, "io"), (0.14, STEP_LEAD_UP, "out2"), (0.3, STEP_WIDE, "in2"),
        (0.5, STEP_REAR_UP, "io"), (0.7, GUARD, "io")],
        [(0.04, "Walking"), (0.3, "Footstep"), (0.4, "Walking"), (0.66, "Footstep")]),
    "WalkBackward": (0.7, True, [
        (0.0, GUARD, "io"), (0.14, BACK_REAR_UP, "out2"), (0.3, BACK_WIDE, "in2"),
        (0.5, BACK_LEAD_UP, "io"), (0.7, GUARD, "io")], [(0.3, "Footstep"), (0.66, "Footstep")]),
    "PunchLeft": (0.5, False, [
        (0.0, GUARD, "io"), (0.06, JAB_LOAD, "out2"), (0.14, JAB_OUT, "in2"),
        (0.22, JAB_HOLD, "out"), (0.32, JAB_RECOIL, "io"),
        (0.5, GUARD, "io")], [(0.45, "FreeAnim"), (0.48, "ClearTrigger")]),
    "PunchRight": (0.62, False, [
        (0.0, GUARD, "io"), (0.08, CROSS_LOAD, "out2"), (0.18, CROSS_OUT, "in2"),
        (0.27, CROSS_FOLLOW, "out"), (0.4, CROSS_RECOIL, "io"), (0.62, GUARD, "io")],
        [(0.56, "FreeAnim"), (0.6, "ClearTrigger")]),
    "KickLeft": (0.95, False, [
        (0.0, GUARD, "io"), (0.14, SPIN_Q1, "in2"), (0.3, SPIN_KICK, "out"),
        (0.4, SPIN_HOLD, "lin"), (0.58, SPIN_RECOIL, "io"),
        (0.95, GUARD_FULL_TURN, "io")], [(0.18, "KickSpin"), (0.88, "FreeAnim"), (0.92, "ClearTrigger")]),
    "KickRight": (0.85, False, [
        (0.0, GUARD, "io"), (0.14, HIGH_CHAMBER, "out2"), (0.28, HIGH_OUT, "in2"),
        (0.38, HIGH_FOLLOW, "out"), (0.52, HIGH_CHAMBER, "io"), (0.85, GUARD, "io")],
        [(0.1, "HighKick"), (0.78, "FreeAnim"), (0.82, "ClearTrigger")]),
}

# The enemy's moves: each state is named after the move's record. A move named by a string
# plays that clip of the player's (the same strike).
MOVES = {
    "Jab": "PunchLeft",
    "Cross": "PunchRight",
    "Hook": (0.7, False, [
        (0.0, GUARD, "io"), (0.1, HOOK_LOAD, "out2"), (0.24, HOOK_OUT, "in2"),
        (0.33, HOOK_FOLLOW, "out"), (0.48, CROSS_RECOIL, "io"), (0.7, GUARD, "io")],
        [(0.64, "FreeAnim"), (0.68, "ClearTrigger")]),
    "Uppercut": (0.72, False, [
        (0.0, GUARD, "io"), (0.14, UPPER_LOAD, "out2"), (0.27, UPPER_OUT, "in2"),
        (0.36, UPPER_FOLLOW, "out"), (0.5, JAB_RECOIL, "io"), (0.72, GUARD, "io")],
        [(0.66, "FreeAnim"), (0.7, "ClearTrigger")]),
    "FrontKick": (0.78, False, [
        (0.0, GUARD, "io"), (0.14, FRONT_CHAMBER, "out2"), (0.26, FRONT_OUT, "in2"),
        (0.36, D(FRONT_OUT, Calve_R=(2, 0, 0)), "out"), (0.48, FRONT_CHAMBER, "io"), (0.78, GUARD, "io")],
        [(0.72, "FreeAnim"), (0.76, "ClearTrigger")]),
    "LowKick": (0.72, False, [
        (0.0, GUARD, "io"), (0.12, LOW_CHAMBER, "out2"), (0.24, LOW_OUT, "in2"),
        (0.34, LOW_FOLLOW, "out"), (0.46, LOW_CHAMBER, "io"), (0.72, GUARD, "io")],
        [(0.66, "FreeAnim"), (0.7, "ClearTrigger")]),
    "HighKick": "KickRight",
    "SpinKick": "KickLeft",
    "Haymaker": (1.05, False, [
        (0.0, GUARD, "io"), (0.34, HAY_LOAD, "out2"), (0.5, HAY_OUT, "in"),
        (0.62, HAY_FOLLOW, "out"), (0.8, CROSS_RECOIL, "io"), (1.05, GUARD, "io")],
        [(0.98, "FreeAnim"), (1.02, "ClearTrigger")]),
    "HammerFist": (1.1, False, [
        (0.0, GUARD, "io"), (0.36, HAMMER_UP, "out2"), (0.54, HAMMER_DOWN, "in"),
        (0.7, HAMMER_SETTLE, "out"), (1.1, GUARD, "io")],
        [(0.5, "HighKick"), (1.02, "FreeAnim"), (1.06, "ClearTrigger")]),
    "AxeKick": (1.1, False, [
        (0.0, GUARD, "io"), (0.16, FRONT_CHAMBER, "out2"), (0.38, AXE_UP, "out"),
        (0.56, AXE_DOWN, "in"), (0.7, AXE_SETTLE, "out"), (0.9, AXE_STEP_BACK, "io"), (1.1, GUARD, "io")],
        [(0.2, "HighKick"), (1.02, "FreeAnim"), (1.06, "ClearTrigger")]),
}


def sample_clip(length, keys, fps=FPS):
    """The key poses densified to fps, with each segment's ease: [(time, pose)]."""
    times = sorted({round(i / fps, 4) for i in range(int(length * fps) + 1)} | {k[0] for k in keys} | {length})
    out = []
    for t in times:
        if t > length + 1e-9:
            continue
        for i in range(len(keys) - 1):
            t0, p0, _ = keys[i]
            t1, p1, ease = keys[i + 1]
            if t0 - 1e-9 <= t <= t1 + 1e-9:
                u = 0.0 if t1 == t0 else (t - t0) / (t1 - t0)
                out.append((t, P.blend(p0, p1, P.EASES[ease](min(max(u, 0.0), 1.0)))))
                break
        else:
            out.append((t, keys[-1][1]))
    return out


def r3(v):
    return [round(float(x), 3) for x in v]


def clip_json(name, clip_def):
    length, loop, keys, events = clip_def
    assert keys[0][0] == 0 and abs(keys[-1][0] - length) < 1e-9, name + ": keys must span the clip"
    samples = sample_clip(length, keys)
    rotations = {b: [] for b in rig.BONE_NAMES}
    hips = []
    for t, pz in samples:
        solved, hips_at = P.resolve(pz)
        for b in rig.BONE_NAMES:
            rotations[b].append([round(t, 4)] + r3(P.angles(solved, b)))
        hips.append([round(t, 4)] + r3(hips_at))
    return {
        "record": "AnimationClip",
        "length": length,
        "loop": loop,
        "rotations": rotations,
        "positions": {"Torso": hips},
        "events": [{"time": t, "function": f} for t, f in events],
    }


def bone_map_json():
    return {"record": "BoneMap", "bones": {h: rig.path_of(b) for h, b in rig.HUMANOID.items()}}


STRIKES = [("PunchLeft", "punchLeft"), ("PunchRight", "punchRight"),
           ("KickLeft", "kickLeft"), ("KickRight", "kickRight")]


def controller_json():
    """Walking on the bools, the player's strikes on their triggers from any state, and one
    state per enemy move (entered by cross-fade from code); everything returns to the guard."""
    def leave(exit_time, blend=0.12):
        # A finished strike walks on if a walk is asked for, or settles into the guard.
        return [
            {"to": "WalkForward", "duration": blend, "exitTime": exit_time, "conditions": ["moving"]},
            {"to": "WalkBackward", "duration": blend, "exitTime": exit_time, "conditions": ["backing"]},
            {"to": "Idle", "duration": blend, "exitTime": exit_time},
        ]

    states = [
        {"name": "Idle", "clip": "anims/Idle", "transitions": [
            {"to": "WalkForward", "duration": 0.12, "conditions": ["moving"]},
            {"to": "WalkBackward", "duration": 0.12, "conditions": ["backing"]}]},
        {"name": "WalkForward", "clip": "anims/WalkForward", "transitions": [
            {"to": "WalkBackward", "duration": 0.12, "conditions": ["backing"]},
            {"to": "Idle", "duration": 0.15, "conditions": ["idle"]},
            {"to": "Idle", "duration": 0.15, "conditions": ["!moving"]}]},
        {"name": "WalkBackward", "clip": "anims/WalkBackward", "transitions": [
            {"to": "WalkForward", "duration": 0.12, "conditions": ["moving"]},
            {"to": "Idle", "duration": 0.15, "conditions": ["idle"]},
            {"to": "Idle", "duration": 0.15, "conditions": ["!backing"]}]},
    ]
    for state, _ in STRIKES:
        states.append({"name": state, "clip": "anims/" + state, "transitions": leave(0.9)})
    for move, clip_def in MOVES.items():
        clip = clip_def if isinstance(clip_def, str) else move
        states.append({"name": move, "clip": "anims/" + clip, "transitions": leave(0.92, 0.1)})
    return {
        "record": "AnimatorController",
        "parameters": {"moving": False, "backing": False, "idle": False, "free": False,
                       "punchLeft": "trigger", "punchRight": "trigger",
                       "kickLeft": "trigger", "kickRight": "trigger"},
        "layers": [{
            "name": "Base",
            "defaultState": "Idle",
            "states": states,
            "anyState": [{"to": s, "duration": 0.06, "conditions": [t]} for s, t in STRIKES],
        }],
    }


def skeleton_json():
    """The animated skeleton in its rest pose, as a template: the hips and everything below,
    to sit under a fighter's "Animated" object (and, as the ragdoll, under "Marionette")."""
    def node(bone):
        children = [node(b) for b, parent, _ in rig.BONES if parent == bone]
        n = {"name": bone, "position": [round(v, 4) for v in rig.OFFSET[bone]]}
        if children:
            n["children"] = children
        return n
    return {"object": node(rig.BONE_NAMES[0])}


def all_files():
    files = {"Humanoid.json": bone_map_json(), "Fighter.json": controller_json(), "Skeleton.json": skeleton_json()}
    for name, clip_def in list(CLIPS.items()) + list(MOVES.items()):
        if not isinstance(clip_def, str):
            files[name + ".json"] = clip_json(name, clip_def)
    return files


def dump(doc):
    # One key per line keeps diffs of a tweaked pose readable.
    if doc.get("record") == "AnimationClip":
        lines = ["{", '  "record": "AnimationClip",', '  "length": %s,' % json.dumps(doc["length"]),
                 '  "loop": %s,' % json.dumps(doc["loop"]), '  "rotations": {']
        bones = list(doc["rotations"].items())
        for i, (b, keys) in enumerate(bones):
            lines.append('    "%s": [' % b)
            lines.append(",\n".join("      " + json.dumps(k) for k in keys))
            lines.append("    ]" + ("," if i + 1 < len(bones) else ""))
        lines.append("  },")
        lines.append('  "positions": {')
        pos = list(doc["positions"].items())
        for i, (b, keys) in enumerate(pos):
            lines.append('    "%s": [' % b)
            lines.append(",\n".join("      " + json.dumps(k) for k in keys))
            lines.append("    ]" + ("," if i + 1 < len(pos) else ""))
        lines.append("  },")
        lines.append('  "events": ' + json.dumps(doc["events"]))
        lines.append("}")
        return "\n".join(lines) + "\n"
    return json.dumps(doc, indent=2) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="fail if content/anims is not what this writes")
    ap.add_argument("--out", default=OUT)
    args = ap.parse_args()
    files = all_files()
    stale = []
    os.makedirs(args.out, exist_ok=True)
    for name, doc in sorted(files.items()):
        text = dump(doc)
        path = os.path.join(args.out, name)
        if args.check:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(name)
        else:
            with open(path, "w") as f:
                f.write(text)
    if args.check and stale:
        print("stale animation content (run tools/content/make_anims.py): " + ", ".join(stale))
        return 1
    if not args.check:
        print("wrote %d files to %s" % (len(files), os.path.relpath(args.out, ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
