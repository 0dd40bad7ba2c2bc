#!/usr/bin/env python3
"""Writes the rumble's active-ragdoll fighters and the first rumble scene:

  content/Fighters/Rumble/<Name>.json        the fighter templates (one player, the enemy looks)
  content/records/Rumble/Bones.json          the bone map of the active ragdoll's skeleton
  content/records/Rumble/<Build>/<class>.json the seven drive records of each build
  content/scenes/Beta.json                    the rumble: the player, the level's enemies, the bag
  content/tests/OneOnOne/scenes/Beta.json     the same stage with the player against one enemy
                                              (a mod for the fighters' own tests)

A fighter stands on its origin and faces +z; its right side is +x (the camera's right when it
looks along +z), y is up. The root object is the carrier: a rigid body without gravity that
keeps its height and its rotation, moved by the stick, turned toward its target and pushed by
punches and hits. Below it:
  "Pelvis"       the skeleton, nested parent to child (pelvis > spine > head and arms,
                 pelvis > upper leg > lower leg > foot); every bone has a rigid body, a
                 collider and a configurable joint to its parent (the pelvis to the carrier),
                 and the looks of its part;
  "Stabilizer"   the target rig: group 0 the head points, group 1 the hand points, group 2 the
                 leg points and knee poles (LLegPoint, RLegPoint, LLegPole, RLegPole), which
                 the procedural legs (IKRigger, beside the body) step over the ground;
  "Indicator"    the heading marker;
  "Player"       where the floating bars hang;
  "Animated"     the animated skeleton (the bones alone), paired with the body parts.
The rest pose is the guard: upper arms forward and down, forearms up, fists before the chin.
Every bone's joint holds that pose through the drives of its bone class.

Values chosen for how the fighters play (stand, punch, fall) are all recorded here.

  python3 tools/content/make_rumble.py [--check]

With --check nothing is written; the exit status says whether the files are current.
"""
import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from make_duel_scene import BOLD, INK, obj  # noqa: E402
from make_fighters import rgb  # noqa: E402
from make_rumble_levels import FIGHT, rumble_objects  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")
FIGHTERS = "Fighters/Rumble"
RECORDS = "records/Rumble"
BONE_MAP = RECORDS + "/Bones"

# ---- small vector and rotation helpers (quaternions as (x, y, z, w)) ----------------------------

def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def mul(a, k):
    return tuple(x * k for x in a)


def norm(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def q_from_to(a, b):
    """The shortest rotation that turns unit vector a onto unit vector b."""
    c = cross(a, b)
    w = 1 + dot(a, b)
    if w < 1e-6:  # opposite: half a turn about any perpendicular
        return (1.0, 0.0, 0.0, 0.0)
    n = math.sqrt(sum(x * x for x in c) + w * w)
    return (c[0] / n, c[1] / n, c[2] / n, w / n)


def q_mul(p, q):
    px, py, pz, pw = p
    qx, qy, qz, qw = q
    return (pw * qx + px * qw + py * qz - pz * qy,
            pw * qy - px * qz + py * qw + pz * qx,
            pw * qz + px * qy - py * qx + pz * qw,
            pw * qw - px * qx - py * qy - pz * qz)


def q_inv(q):
    return (-q[0], -q[1], -q[2], q[3])


def q_rot(q, v):
    p = q_mul(q_mul(q, (v[0], v[1], v[2], 0.0)), q_inv(q))
    return p[:3]


IDENTITY = (0.0, 0.0, 0.0, 1.0)
DOWN = (0.0, -1.0, 0.0)
UP = (0.0, 1.0, 0.0)


def r4(v):
    return [round(float(x), 4) for x in v]


# ---- the skeleton -------------------------------------------------------------------------------
# Per bone: object name, humanoid bone, parent, drive class, and where it starts and points in the
# guard pose of a fighter of size 1. Limbs run from their joint along their local -y.
#  ("capsule", radius, length): a limb along -y;  ("sphere", radius, centre);  ("box", size, centre)

ARM_UPPER = norm((0.10, -0.80, 0.55))   # elbow forward and down
ARM_LOWER = norm((-0.27, 0.75, 0.55))   # fist up before the chin
UPPER_ARM, LOWER_ARM = 0.28, 0.26
UPPER_LEG, LOWER_LEG = 0.43, 0.42
HIP_HEIGHT = 0.98
SHOULDER = (0.19, 1.42, 0.0)


def skeleton(b):
    """The bones of a build: list of (name, humanoid, parent, class, start, direction, shape)."""
    s = b["size"]
    limb = b["limb"]
    body = b["body"]
    hips = (0.0, HIP_HEIGHT * s, 0.0)
    spine = (0.0, (HIP_HEIGHT + 0.20) * s, 0.0)
    neck = (0.0, (HIP_HEIGHT + 0.56) * s, 0.0)
    out = [
        ("Pelvis", "Hips", None, "hips", hips, UP,
         ("box", (0.26 * body * s, 0.22 * s, 0.18 * body * s), (0.0, 0.07 * s, 0.0))),
        ("Spine", "Spine", "Pelvis", "chest", spine, UP,
         ("box", (0.26 * body * s, 0.34 * s, 0.19 * body * s), (0.0, 0.16 * s, 0.0))),
        ("Head", "Head", "Spine", "chest", neck, UP,
         ("sphere", 0.11 * b["head"] * s, (0.0, 0.12 * s, 0.015 * s))),
    ]
    for side, sx in (("R", 1), ("L", -1)):
        full = "Right" if side == "R" else "Left"
        shoulder = (sx * (0.135 * body + 0.055 * limb) * s, SHOULDER[1] * s, 0.0)
        up_dir = (sx * ARM_UPPER[0], ARM_UPPER[1], ARM_UPPER[2])
        lo_dir = (sx * ARM_LOWER[0], ARM_LOWER[1], ARM_LOWER[2])
        elbow = add(shoulder, mul(up_dir, UPPER_ARM * s))
        wrist = add(elbow, mul(lo_dir, LOWER_ARM * s))
        out += [
            ("UpperArm." + side, full + "UpperArm", "Spine", "uArm", shoulder, up_dir,
             ("capsule", 0.05 * limb * s, UPPER_ARM * s)),
            ("LowerArm." + side, full + "LowerArm", "UpperArm." + side, "lArm", elbow, lo_dir,
             ("capsule", 0.042 * limb * s, LOWER_ARM * s)),
            ("Hand." + side, full + "Hand", "LowerArm." + side, "uArm", wrist, lo_dir,
             ("sphere", 0.055 * limb * s, (0.0, -0.045 * s, 0.0))),
        ]
    for side, sx in (("R", 1), ("L", -1)):
        full = "Right" if side == "R" else "Left"
        hip = (sx * 0.1 * body * s, (HIP_HEIGHT - 0.06) * s, 0.0)
        knee = add(hip, (0.0, -UPPER_LEG * s, 0.0))
        ankle = add(knee, (0.0, -LOWER_LEG * s, 0.0))
        out += [
            ("UpperLeg." + side, full + "UpperLeg", "Pelvis", "uLeg", hip, DOWN,
             ("capsule", 0.07 * limb * s, UPPER_LEG * s)),
            ("LowerLeg." + side, full + "LowerLeg", "UpperLeg." + side, "lLeg", knee, DOWN,
             ("capsule", 0.055 * limb * s, LOWER_LEG * s)),
            # The sole sits just above the ground in the rest pose.
            ("Foot." + side, full + "Foot", "LowerLeg." + side, "foot", ankle, DOWN,
             ("box", (0.1 * min(limb, 1.15) * s, 0.06 * s, 0.25 * s), (0.0, -0.035 * s, 0.055 * s))),
        ]
    return out


def bone_rotation(direction, up_bone):
    """Rest rotation: limbs turn their -y onto their direction; the trunk and head stay upright."""
    if up_bone:
        return IDENTITY
    return q_from_to(DOWN, direction)


# Joint limits per bone class (degrees: twist low, twist high, swing about y, swing about z).
LIMITS = {
    "hips": (-25, 25, 70, 20),
    "chest": (-30, 30, 40, 25),
    "uArm": (-80, 80, 70, 70),
    "lArm": (-90, 30, 20, 20),
    "uLeg": (-60, 40, 30, 30),
    "lLeg": (-5, 110, 5, 5),
    "foot": (-35, 35, 20, 20),
}
# The hands' joints bend less than a wrist could: a fist that folds away lands nothing.
HAND_LIMITS = (-30, 30, 25, 25)
HEAD_LIMITS = (-35, 30, 60, 25)

# ---- the drives ---------------------------------------------------------------------------------
# Mass (kg) and drive spring / damper of each bone class for a build of mass 1. The hands take the
# upper arm's record and the head the chest's, so those two classes are set for both.
DRIVES = {
    "hips":  (9.0, 2200, 120),
    "chest": (6.0, 1800, 100),
    "uArm":  (1.6, 450, 25),
    "lArm":  (1.0, 260, 14),
    "uLeg":  (5.0, 900, 60),
    "lLeg":  (3.5, 700, 45),
    "foot":  (1.0, 250, 18),
}
CLASSES = ("hips", "chest", "uArm", "lArm", "uLeg", "lLeg", "foot")
BONE_DRAG = 0.5          # linear drag of every bone: takes the ring out of the followers' pull
BONE_ANGULAR_DRAG = 2.0
BONE_SOLVER_ITERATIONS = 12

# The carrier: a body without gravity that keeps its height and rotation.
CARRIER_MASS = 25.0
CARRIER_DRAG = 4.0

# The followers: newtons per metre between a hand or the head and its target. The head's pull
# works against the trunk's drives, which hold their pose firmly: it takes the body back with
# the head on a blow.
HAND_PULL = 220.0
HEAD_PULL = 250.0
# A fighter's "arms" (optional) tune how far its fists really travel: `pull` multiplies its hand
# followers, `drive` scales the arm drives (upper arm, which the hands share, and forearm), and
# `lift` raises its punch points (m). With the plain pull the arm drives hold a fist within a few
# centimetres of the guard whatever its target, so a punch is only the body's push and lands
# wherever the guard happens to be. The player's and the enemies' fists follow their targets: the
# enemies punch up over the player's guard at his head (the Lanky furthest, with the longest reach).
# A fist lands on a head only about level with its own fighter's or lower, so every enemy stands a
# little shorter than the player: with a head as high as his or higher, neither the player nor
# the bot lands a head hit in two minutes. The Bruiser is short and broad, heavy and hard-hitting
# but quickly floored; the Lanky, thin, takes five head hits.
# With the joints holding their pose firmly, the enemies' punch points sit higher still (the
# Bruiser 0.6, the Lanky 0.55, the Scrapper below): lower, their fists meet the player's guard and
# chest, and a player who only stands outlasts levels 2 to 5.
# `inward` sets how far the punch points sit in from the wrists toward the middle line (m per
# unit of size). The Scrapper's cross goes to the middle (0.12), at the chin between the player's
# guard fists, and its punch points sit at 0.55: at 0.45 its fists arrived about 0.1 m below the
# head, on the top of the guard from before and on the shoulder from the side, and a player who
# only stood took 37-74 s to fall on the first level (0.35: never in two minutes).
ARMS = {"pull": 1.0, "drive": 1.0, "lift": 0.0, "inward": 0.08}


def arms(f):
    return {**ARMS, **f.get("arms", {})}

# The procedural legs (IKRigger), lengths for a fighter of size 1. The step threshold 0 takes the
# leg's own length (0.85 m): a foot steps once its ground point has run that far ahead, which
# also keeps the right foot from stepping again before the left had its turn at a full-stick
# walk (the threshold must exceed the distance walked during one step, about 0.28 s). Feet lead
# toward the heading marker, which stands on the fighter unless the stick moves it.
LEGS = {"legControl": True, "physicsBased": False, "freeRoam": True, "whatIsGround": ["Ground"],
        "heightAboveGround": 0.45, "legSpeed": 20, "stepHeight": 0.15, "checkRadius": 0.1, "legTargetOffset": (0, 0, 0)}


def legs(size):
    out = {"type": "IKRigger"}
    for key, value in LEGS.items():
        if key in ("heightAboveGround", "stepHeight", "checkRadius"):
            value = round(value * size, 4)
        elif key == "legTargetOffset":
            value = r4(mul(value, size))
        out[key] = value
    return out


# ---- the fighters -------------------------------------------------------------------------------
# build: overall size, limb thickness, body width, head size, mass; look: colours.
# stats: RagdollSystem's authored values; setup: ActorSetup (None for the player, whose set-up is
# authored where the match gives it its target).
FIGHTERS_LIST = [
    {"name": "Hero", "player": True, "build": "Medium",
     "shape": {"size": 1.0, "limb": 1.0, "body": 1.0, "head": 1.0, "mass": 1.0},
     "look": {"skin": "#d9a47a", "top": "#2f7fd6", "bottom": "#1c2a4a", "gloves": "#e23a2e",
              "shoes": "#f0f0f0", "hair": "#2b1d14"},
     "stats": {"attackForce": 1800, "HP": 100, "maxHP": 100, "HPRecovery": 1, "maxStamina": 100,
               "staminaRecovery": 12, "staminaConsum": 10},
     "arms": {"pull": 3.0, "drive": 0.6},
     "movementSpeed": 2.6},
    {"name": "Scrapper", "player": False, "build": "Light",
     "shape": {"size": 0.93, "limb": 0.85, "body": 0.88, "head": 0.97, "mass": 0.8},
     "look": {"skin": "#f0c8a0", "top": "#3aa655", "bottom": "#2b2b2b", "gloves": "#f2cf2e",
              "shoes": "#222222", "hair": "#d8a13a"},
     "stats": {"attackForce": 1400, "HP": 75, "maxHP": 75, "HPRecovery": 1, "maxStamina": 80,
               "staminaRecovery": 12, "staminaConsum": 10},
     "arms": {"pull": 8.0, "drive": 0.35, "lift": 0.55, "inward": 0.12},
     "setup": {"autoPunch": True, "punchRate": 1.6}},
    {"name": "Bruiser", "player": False, "build": "Heavy",
     "shape": {"size": 0.93, "limb": 1.3, "body": 1.3, "head": 1.06, "mass": 1.4},
     "look": {"skin": "#8c5a3c", "top": "#7a1212", "bottom": "#3a2a1a", "gloves": "#222222",
              "shoes": "#222222", "hair": None},
     "stats": {"attackForce": 2600, "HP": 75, "maxHP": 75, "HPRecovery": 0.5, "maxStamina": 90,
               "staminaRecovery": 8, "staminaConsum": 12},
     "arms": {"pull": 8.0, "drive": 0.35, "lift": 0.6},
     "setup": {"autoPunch": True, "punchRate": 2.4}},
    {"name": "Lanky", "player": False, "build": "Tall",
     "shape": {"size": 0.92, "limb": 0.9, "body": 0.92, "head": 0.95, "mass": 1.05},
     "look": {"skin": "#c98e62", "top": "#8a3fb8", "bottom": "#f4f1ea", "gloves": "#e0559a",
              "shoes": "#8a3fb8", "hair": "#141014"},
     "stats": {"attackForce": 2000, "HP": 125, "maxHP": 125, "HPRecovery": 1, "maxStamina": 100,
               "staminaRecovery": 10, "staminaConsum": 10},
     "arms": {"pull": 8.0, "drive": 0.35, "lift": 0.55},
     "setup": {"autoPunch": True, "punchRate": 2.0}},
]


def builds():
    """Each build's drive records: {build: {class: record}}, masses and drives scaled by mass."""
    out = {}
    for f in FIGHTERS_LIST:
        m = f["shape"]["mass"]
        arm = arms(f)["drive"]

        def k(c):
            return m * (arm if c in ("uArm", "lArm") else 1.0)
        out[f["build"]] = {c: {"record": "BoneJoint", "rbMass": round(DRIVES[c][0] * m, 3),
                               "xSpring": round(DRIVES[c][1] * k(c), 1), "xDamper": round(DRIVES[c][2] * k(c), 1),
                               "yzSpring": round(DRIVES[c][1] * k(c), 1), "yzDamper": round(DRIVES[c][2] * k(c), 1)}
                           for c in CLASSES}
    return out


# ---- pieces -------------------------------------------------------------------------------------

def mesh_obj(name, mesh, color, position, scale, rotation=None):
    o = {"name": name, "position": r4(position), "scale": r4(scale),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color, "specular": 0.25}]}
    if rotation is not None:
        o["rotation"] = r4(rotation)
    return o


def collider(shape):
    kind = shape[0]
    if kind == "capsule":
        radius, length = shape[1], shape[2]
        return {"type": "CapsuleCollider", "radius": round(radius, 4), "height": round(length + 2 * radius, 4),
                "direction": 1, "center": r4((0, -length / 2, 0))}
    if kind == "sphere":
        return {"type": "SphereCollider", "radius": round(shape[1], 4), "center": r4(shape[2])}
    return {"type": "BoxCollider", "size": r4(shape[1]), "center": r4(shape[2])}


def colour(name, look):
    if name == "Pelvis" or name.startswith("UpperLeg") or name.startswith("LowerLeg"):
        return rgb(look["bottom"])
    if name == "Spine" or name.startswith("UpperArm"):
        return rgb(look["top"])
    if name.startswith("Hand"):
        return rgb(look["gloves"])
    if name.startswith("Foot"):
        return rgb(look["shoes"])
    return rgb(look["skin"])


def looks(name, shape, look):
    color = colour(name, look)
    kind = shape[0]
    out = []
    if kind == "capsule":
        radius, length = shape[1], shape[2]
        out.append(mesh_obj("Skin", "Capsule", color, (0, -length / 2, 0),
                            (2 * radius, (length + 2 * radius) / 2, 2 * radius)))
    elif kind == "sphere":
        out.append(mesh_obj("Skin", "Sphere", color, shape[2], (2 * shape[1],) * 3))
    else:
        out.append(mesh_obj("Skin", "Box", color, shape[2], shape[1]))
    if name == "Head":
        radius, c = shape[1], shape[2]
        dark = [0.08, 0.08, 0.1, 1]
        # Eyes on the face, which looks along +z.
        for sx in (1, -1):
            out.append(mesh_obj("Eye." + ("R" if sx > 0 else "L"), "Sphere", dark,
                                (c[0] + sx * radius * 0.38, c[1] + radius * 0.15, c[2] + radius * 0.88),
                                (radius * 0.2,) * 3))
        if look["hair"]:
            out.append(mesh_obj("Hair", "Sphere", rgb(look["hair"]), (c[0], c[1] + radius * 0.3, c[2] - radius * 0.15),
                                (radius * 2.08, radius * 1.7, radius * 2.05)))
    return out


def joint(parent_path, limits):
    lo, hi, sy, sz = limits
    return {"type": "ConfigurableJoint", "connectedBody": parent_path,
            "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
            "angularXMotion": "Limited", "angularYMotion": "Limited", "angularZMotion": "Limited",
            "lowAngularXLimit": lo, "highAngularXLimit": hi, "angularYLimit": sy, "angularZLimit": sz}


def fighter(f):
    shape = f["shape"]
    bones = skeleton(shape)
    by_name = {b[0]: b for b in bones}
    world_rot = {}
    paths = {}
    objects = {}
    roots = []
    for name, human, parent, cls, start, direction, part_shape in bones:
        rot = bone_rotation(direction, name in ("Pelvis", "Spine", "Head"))
        world_rot[name] = rot
        if parent is None:
            local_pos, local_rot = start, rot
            paths[name] = name
            connected = "."
        else:
            pstart = by_name[parent][4]
            prot = world_rot[parent]
            local_pos = q_rot(q_inv(prot), sub(start, pstart))
            local_rot = q_mul(q_inv(prot), rot)
            paths[name] = paths[parent] + "/" + name
            connected = paths[parent]
        limits = LIMITS[cls]
        if name.startswith("Hand"):
            limits = HAND_LIMITS
        elif name == "Head":
            limits = HEAD_LIMITS
        comps = [{"type": "Rigidbody", "mass": 1, "drag": BONE_DRAG, "angularDrag": BONE_ANGULAR_DRAG,
                  "solverIterations": BONE_SOLVER_ITERATIONS},
                 collider(part_shape), joint(connected, limits)]
        o = {"name": name, "position": r4(local_pos)}
        if local_rot != IDENTITY:
            o["rotation"] = r4(local_rot)
        o["components"] = comps
        o["children"] = looks(name, part_shape, f["look"])
        objects[name] = o
        if parent is None:
            roots.append(o)
        else:
            objects[parent]["children"].append(o)

    # Followers on the hands and the head, pulling toward the rig's targets.
    def follow(bone, target, pull):
        objects[bone]["components"].append({"type": "JointFollowAnimRot", "isRB": True, "theForce": pull,
                                            "target": target})
    pull = HAND_PULL * shape["mass"] * arms(f)["pull"]
    follow("Hand.R", "Stabilizer/Hands/RightHand", pull)
    follow("Hand.L", "Stabilizer/Hands/LeftHand", pull)
    follow("Head", "Stabilizer/Head/Head", HEAD_PULL * shape["mass"])

    rig = stabilizer(by_name, shape, arms(f)["lift"], arms(f)["inward"])
    s = shape["size"]
    indicator = {"name": "Indicator"}
    if f["player"]:
        indicator["children"] = [mesh_obj("Mark", "Cylinder", [1.0, 0.85, 0.2, 0.9], (0, 0.01, 0), (0.18, 0.01, 0.18))]
    # The bars hang 1.7 m along the holder's z (Entity), which is turned to point up, and the bar
    # template draws them 0.72 m above that point: their foot lands just above the head.
    bar_holder = {"name": "Player", "position": r4((0, 1.9 * s - 1.7 - 0.72, 0)), "rotation": [-90, 0, 0]}

    body = {"type": "RagdollSystem"}
    body.update(f["stats"])
    body["stamina"] = 0  # filled to maxStamina on creation
    body["stabilizer"] = "Stabilizer"
    for c in CLASSES:
        body[c] = RECORDS + "/" + f["build"] + "/" + c
    comps = [
        {"type": "Rigidbody", "mass": round(CARRIER_MASS * shape["mass"], 2), "drag": CARRIER_DRAG,
         "useGravity": False, "freezePositionY": True,
         "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True},
        {"type": "Animator", "boneMap": BONE_MAP},
        body,
        legs(s),
    ]
    if f["player"]:
        comps.append({"type": "PlayerControlNew", "movementSpeed": f["movementSpeed"]})
    else:
        setup = {"type": "ActorSetup", "isPlayer": False}
        setup.update(f["setup"])
        comps.append(setup)
    root = {"name": f["name"], "components": comps,
            "children": roots + [rig, indicator, bar_holder, animated_skeleton(objects, roots)]}
    return {"object": root}


def animated_skeleton(objects, roots):
    """The animated skeleton: the bones' names and rest poses alone (no bodies, no looks), under
    "Animated" with an animation controller of its own and the pairing with the body parts."""
    def bare(o):
        out = {"name": o["name"], "position": o["position"]}
        if "rotation" in o:
            out["rotation"] = o["rotation"]
        bones = [bare(c) for c in o.get("children", []) if c["name"] in objects]
        if bones:
            out["children"] = bones
        return out
    return {"name": "Animated",
            "components": [{"type": "Animator", "boneMap": BONE_MAP}, {"type": "AnimationSystem"}],
            "children": [bare(r) for r in roots]}


# Where a wind-up draws each hand, in the hands group (the strikes' own constant).
WIND_POINT = (0.175, 0.2, 0.65)


def stabilizer(by_name, shape, lift=0.0, inward=0.08):
    """The target rig, in the root's frame: head group, hands group, legs group; `lift` raises
    the punch points (m) and `inward` draws them in toward the middle line (m per size)."""
    s = shape["size"]
    neck = by_name["Head"][4]
    wrist = {side: by_name["Hand." + side][4] for side in ("L", "R")}

    def point(name, pos):
        return {"name": name, "position": r4(pos)}

    head = {"name": "Head", "children": [
        point("Head", neck), point("HeadIdle", neck), point("HeadHit", add(neck, (0, -0.03 * s, -0.18 * s)))]}

    # The hands group sits so that a wind-up draws each fist a little up and out from its guard.
    mid = mul(add(wrist["L"], wrist["R"]), 0.5)
    origin = (0.0, mid[1] + 0.03 * s - WIND_POINT[1], mid[2] - 0.04 * s - WIND_POINT[2])

    def hand_point(name, pos):
        return point(name, sub(pos, origin))

    def side_point(side, offset):
        sx = 1 if side == "R" else -1
        return add(wrist[side], (sx * offset[0], offset[1], offset[2]))

    reach = 0.42 * s
    hands = {"name": "Hands", "position": r4(origin), "children": [
        hand_point("LeftHand", wrist["L"]), hand_point("RightHand", wrist["R"]),
        hand_point("LeftIdle", wrist["L"]), hand_point("RightIdle", wrist["R"]),
        # A punch goes out at the height of a head, toward the middle line.
        hand_point("LeftPunch", side_point("L", (-inward * s, 0.26 * s + lift, reach))),
        hand_point("RightPunch", side_point("R", (-inward * s, 0.26 * s + lift, reach))),
        # The guard covers the face.
        hand_point("LeftBlock", side_point("L", (-0.05 * s, 0.14 * s, -0.05 * s))),
        hand_point("RightBlock", side_point("R", (-0.05 * s, 0.14 * s, -0.05 * s))),
    ]}
    foot = {side: by_name["Foot." + side][4] for side in ("L", "R")}
    legs = {"name": "Legs", "children": [
        point("LLegPoint", (foot["L"][0], 0, 0.05 * s)), point("RLegPoint", (foot["R"][0], 0, 0.05 * s)),
        point("LLegPole", (foot["L"][0], 0.5 * s, 0.6 * s)), point("RLegPole", (foot["R"][0], 0.5 * s, 0.6 * s)),
    ]}
    return {"name": "Stabilizer", "children": [head, hands, legs]}


def bone_map():
    bones = skeleton(FIGHTERS_LIST[0]["shape"])
    by_name = {b[0]: b for b in bones}

    def path(name):
        p = by_name[name][2]
        return path(p) + "/" + name if p else name
    return {"record": "BoneMap", "bones": {b[1]: path(b[0]) for b in bones}}


# ---- the scene ----------------------------------------------------------------------------------

def rect(anchor, size, pos, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "sizeDelta": list(size), "anchoredPosition": list(pos), "pivot": list(pivot)}


# The two fighters' starting places, facing each other along x.
PLAYER_AT = (-1.0, 0, 0)
ENEMY_AT = (1.0, 0, 0)
BETA_ENEMY = "Scrapper"
PLAYER_NAME = "PlayerFighter"
ENEMY_NAME = "Enemy"


def beta(rumble=True):
    """The rumble: the player among the level's enemies (make_rumble_levels.py), or with
    `rumble` clear the player against one enemy that stands ready at its place."""
    follow = {"type": "CameraFollow", "cameraTarget": PLAYER_NAME, "offset": [1.0, 0, 0]}
    if rumble:
        # The rumble's camera looks down on the fight from behind and to one side, at a turn of its
        # own (so the stick's directions stay put under the thumb), and moves over the ground to
        # keep the player and its opponent between the hint and the stick.
        follow.update({"followGround": True, "smoothing": 2.5, "frameDistance": 6.5, "maxDistance": 13,
                       "frameTop": 2.1, "frameHalfWidth": 0.45,
                       "keepClear": ["Canvas/Hint", "Canvas/Back", "Canvas/Fixed Joystick"]})
    camera = obj("Main Camera", [{"type": "Camera", "fieldOfView": 42}, follow], tag="MainCamera",
                 position=[0, 1.75, -5.2] if not rumble else [-3.2, 3.6, -6.0],
                 rotation=[7, 0, 0] if not rumble else [24, 20, 0])
    sun = obj("Sun", [{"type": "DirectionalLight", "intensity": 1.1, "shadows": True, "shadowStrength": 0.7}],
              rotation=[50, -30, 0])
    ground = obj("Ground", [{"type": "PlaneCollider", "friction": 0.8}], layer="Ground", children=[
        obj("Floor", [{"type": "MeshRenderer", "mesh": "Box", "color": [0.55, 0.6, 0.66, 1], "specular": 0.1,
                       "checker": 1.0}], position=[0, -0.05, 4], scale=[60, 0.1, 30]),
    ])
    back_wall = obj("Backdrop", children=[
        obj("Wall", [{"type": "MeshRenderer", "mesh": "Box", "color": [0.78, 0.74, 0.68, 1], "specular": 0.05}],
            position=[0, 2.5, 8], scale=[60, 5, 0.2]),
    ])
    audio = {"template": "records/Audio/AudioManager"}
    setup = {"type": "ActorSetup", "isPlayer": True}
    if not rumble:
        setup["target"] = ENEMY_NAME
    player = {"template": FIGHTERS + "/Hero", "name": PLAYER_NAME, "position": list(PLAYER_AT),
              "rotation": [0, 90, 0], "components": [setup]}
    if rumble:
        player["components"].append({"type": "Entity", "health": True, "stamina": True})
    # The enemy's own template set-up has no target of its own; it starts turned to the player.
    enemy = {"template": FIGHTERS + "/" + BETA_ENEMY, "name": ENEMY_NAME, "position": list(ENEMY_AT),
             "rotation": [0, -90, 0]}
    stick = obj("Fixed Joystick",
                [rect((0, 0), (270, 270), (56, 50), pivot=(0, 0)),
                 {"type": "PictureWidget", "sprite": "pictures/ui/StickBase", "color": [1, 1, 1, 0.85]},
                 {"type": "FixedJoystick", "handle": "Canvas/Fixed Joystick/Handle", "axisOptions": "Both",
                  "horizontalAxis": "Horizontal", "verticalAxis": "Vertical", "deadZone": 0.15,
                  "handleRange": 0.8}],
                [obj("Handle", [rect((0.5, 0.5), (124, 124), (0, 0)),
                                {"type": "PictureWidget", "sprite": "pictures/ui/StickKnob"}])])
    # BACK stands right of the pause control (88 px square, 28 px in from the top-left corner).
    back = obj("Back", [rect((0, 1), (180, 70), (232, -63)),
                        {"type": "PictureWidget", "color": [0.55, 0.55, 0.62, 1], "cornerRadius": 26,
                         "gradient": True, "bottomColor": [0.3, 0.3, 0.38, 1]},
                        {"type": "Button", "onClick": [{"target": "Canvas/Back", "method": "Load"}]},
                        {"type": "SceneLink", "sceneName": "Menu"}],
               [obj("Label", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                               "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
                              {"type": "Text", "text": "BACK", "fontSize": 34, "color": [1, 1, 1, 1],
                               "alignment": "MiddleCenter", "font": BOLD, "outline": 3.0, "outlineColor": INK}])])
    hint = obj("Hint", [rect((0.5, 1), (900, 60), (0, -150)),
                        {"type": "Text", "text": "TAP A SIDE TO PUNCH - HOLD FOR A STRONG ONE", "fontSize": 26,
                         "color": [1, 1, 1, 0.9], "alignment": "MiddleCenter", "font": BOLD, "outline": 2.5,
                         "outlineColor": INK}])
    canvas = obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                            {"type": "RectTransform"}], [stick, back, hint])
    if rumble:
        # The pause control shows while the fight goes on.
        pause = obj("PauseMenu", [{"type": "PauseMenu", "showWith": FIGHT}])
        return {"objects": [audio, camera, sun, ground, back_wall, player] + rumble_objects(PLAYER_NAME) +
                [canvas, pause]}
    return {"objects": [audio, camera, sun, ground, back_wall, player, enemy, canvas]}


# ---- output -------------------------------------------------------------------------------------

def files():
    out = {}
    for f in FIGHTERS_LIST:
        out[os.path.join(CONTENT, FIGHTERS, f["name"] + ".json")] = fighter(f)
    for build, records in builds().items():
        for c, rec in records.items():
            out[os.path.join(CONTENT, RECORDS, build, c + ".json")] = rec
    out[os.path.join(CONTENT, BONE_MAP + ".json")] = bone_map()
    out[os.path.join(CONTENT, "scenes", "Beta.json")] = beta()
    out[os.path.join(CONTENT, "tests", "OneOnOne", "scenes", "Beta.json")] = beta(rumble=False)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the files are current")
    args = ap.parse_args()
    stale = []
    for path, data in files().items():
        text = json.dumps(data, indent=1) + "\n"
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        if args.check:
            stale.append(os.path.relpath(path, ROOT))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as fh:
            fh.write(text)
        print("wrote", os.path.relpath(path, ROOT))
    if stale:
        print("out of date (run tools/content/make_rumble.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
