#!/usr/bin/env python3
"""Writes the duel fighter templates into content/Fighters/ and the shop's character cards
into content/Item/ (only the cards that are missing; cards already there are left alone).

A fighter is built on the shared rig (rig.py) and has three children, in this order:
  [0] "Animated"   the animated body: the animation controller, a rigid body that stays in the
                   fighter's plane (walking forces and strike pushes act on it), a box collider
                   and the animation-event companion, with the animated skeleton below it;
  [1] "Marionette" the puppet: PuppetController and the ragdoll below it under the same names
                   (a rigid body, a collider, a joint to the parent part and the looks of each
                   part), striking markers on the hands and feet, hit receivers on the body;
  [2] "Anchor"     the body anchor: a kinematic trigger that follows "Animated" at its feet.
The root carries the fighter's controller, its touch input and its muscle control.

Every character shares the rig's bone lengths (the clips are keyed for them); a character's
look comes from its palette, the thickness of its parts and an overall size.

  python3 tools/content/make_fighters.py            # writes the content
  python3 tools/content/make_fighters.py --check    # fails if the written files are stale
"""
import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import rig  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")
FIGHTERS = "Fighters"
ITEMS = "Item"
# Where the animation content and the muscle weights live (content asset paths).
CONTROLLER = "anims/Fighter"
BONE_MAP = "anims/Humanoid"
MUSCLES = "records/Muscles"
# The puppet's own tests get the default character without the duel's components.
TEST_RIG = os.path.join(ROOT, "runtime", "puppet", "tests", "content", "PuppetTest", "Rig.json")
TEST_CONTROLLER = "PuppetTest/SwayController"

# ---- the ragdoll ------------------------------------------------------------------------------
# Per bone: the collider shape in the bone's frame, its mass (kg) and joint limits (degrees:
# twist low, twist high, swing about Y, swing about Z; None leaves the joint's turning free).
# Shapes: ("capsule", radius, length between the ends' centres), ("sphere", radius, centre),
# ("box", size, centre). Capsules run from the bone's origin toward its tip.

def limb(radius, length):
    return ("capsule", radius, length)


PARTS = {
    #           shape                                           mass  limits
    "Torso":    (("box", (0.30, 0.24, 0.19), (0.0, 0.06, 0.0)), 10.0, None),
    "Chest":    (("box", (0.34, 0.30, 0.21), (0.0, 0.15, 0.0)), 14.0, (-30, 35, 45, 30)),
    "Head":     (("sphere", 0.11, (0.0, 0.13, 0.015)), 5.0, (-50, 40, 75, 40)),
    "Arm.L":    (limb(0.055, 0.28), 2.5, None),
    "Forearm.L": (limb(0.045, 0.26), 1.5, (-172, 10, 30, 15)),
    "Hand.L":   (("sphere", 0.056, (0.0, -0.05, 0.0)), 0.5, (-45, 30, 30, 30)),
    "Arm.R":    (limb(0.055, 0.28), 2.5, None),
    "Forearm.R": (limb(0.045, 0.26), 1.5, (-172, 10, 30, 15)),
    "Hand.R":   (("sphere", 0.056, (0.0, -0.05, 0.0)), 0.5, (-45, 30, 30, 30)),
    "Thigh.L":  (limb(0.075, 0.43), 7.0, (-135, 95, 60, 50)),
    "Calve.L":  (limb(0.06, 0.42), 4.0, (-5, 150, 10, 10)),
    # The sole sits a little above the animated one, so a grounded pose never presses it in.
    "Foot.L":   (("box", (0.10, 0.055, 0.24), (0.0, -0.0325, 0.06)), 1.2, (-50, 50, 30, 25)),
    "Thigh.R":  (limb(0.075, 0.43), 7.0, (-135, 95, 60, 50)),
    "Calve.R":  (limb(0.06, 0.42), 4.0, (-5, 150, 10, 10)),
    "Foot.R":   (("box", (0.10, 0.055, 0.24), (0.0, -0.0325, 0.06)), 1.2, (-50, 50, 30, 25)),
}

# The puppet's muscles, in the rig's bone order, with their humanoid identifiers.
HUMANOID_OF = {bone: human for human, bone in rig.HUMANOID.items()}

# Limbs that strike, and the body parts that take strikes.
STRIKERS = ("Hand.L", "Hand.R", "Foot.L", "Foot.R")
RECEIVERS = ("Torso", "Chest", "Head", "Arm.L", "Forearm.L", "Arm.R", "Forearm.R",
             "Thigh.L", "Calve.L", "Thigh.R", "Calve.R")

# The animated body's box: the whole fighter standing, deep enough (along its facing) that two
# fighters' bodies keep their puppets from crowding into each other.
BODY_BOX = (0.40, 1.75, 0.60)
BODY_MASS = 1.5
BODY_DRAG = 3.0

# The puppet's muscles and pins (see runtime/puppet/PuppetController.h).
MUSCLE_SPRING = 20.0
MUSCLE_DAMPER = 0.5
PIN_SPRING = 2500.0
PIN_DAMPER = 80.0
PART_ANGULAR_DRAG = 0.5
PART_SOLVER_ITERATIONS = 10


def r3(v):
    return [round(float(x), 4) for x in v]


def bone_list_in_order():
    return [b[0] for b in rig.BONES]


# ---- characters -------------------------------------------------------------------------------
# build: thickness of the limbs, width of the body, size of the head, mass, overall size.
# look: colours (r, g, b) and which extras to wear.

def rgb(h):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [1]


CHARACTERS = [
    # name, enemy, build, look, stats, shop cost
    {
        "name": "Brenno", "enemy": False, "cost": 0,
        "build": {"limb": 1.0, "body": 1.0, "head": 1.0, "mass": 1.0, "size": 1.0},
        "look": {"skin": "#d9a47a", "hair": "#2b1d14", "top": "#c8312b", "sleeves": False,
                 "bottom": "#1f1f24", "shorts": True, "gloves": "#c8312b", "shoes": "#f0f0f0",
                 "hairStyle": "short", "band": None, "belt": "#f0f0f0"},
        "stats": {"maxHP": 100, "maxSTM": 5, "mvSpeed": 6, "attackDamage": 10,
                  "counterRate": 0.1, "evasionRate": 0.1, "blockRate": 0.1},
    },
    {
        "name": "Kilat", "enemy": False, "cost": 100,
        "build": {"limb": 0.86, "body": 0.9, "head": 0.97, "mass": 0.85, "size": 0.97},
        "look": {"skin": "#f0c8a0", "hair": "#f2cf2e", "top": "#2c63c9", "sleeves": True,
                 "bottom": "#1b2a55", "shorts": False, "gloves": "#f2cf2e", "shoes": "#2c63c9",
                 "hairStyle": "spiky", "band": None, "belt": "#f2cf2e"},
        "stats": {"maxHP": 90, "maxSTM": 6, "mvSpeed": 8, "attackDamage": 9,
                  "counterRate": 0.1, "evasionRate": 0.2, "blockRate": 0.1},
    },
    {
        "name": "Bima", "enemy": False, "cost": 200,
        "build": {"limb": 1.22, "body": 1.15, "head": 1.05, "mass": 1.3, "size": 1.06},
        "look": {"skin": "#7a4a2c", "hair": None, "top": None, "sleeves": False,
                 "bottom": "#2f6b35", "shorts": True, "gloves": "#2f6b35", "shoes": "#222222",
                 "hairStyle": "bald", "band": None, "belt": "#d8b03a"},
        "stats": {"maxHP": 130, "maxSTM": 4, "mvSpeed": 6, "attackDamage": 13,
                  "counterRate": 0.1, "evasionRate": 0.0, "blockRate": 0.2},
    },
    {
        "name": "Sekar", "enemy": False, "cost": 300,
        "build": {"limb": 0.84, "body": 0.88, "head": 0.95, "mass": 0.8, "size": 0.95},
        "look": {"skin": "#c98e62", "hair": "#141014", "top": "#8a3fb8", "sleeves": False,
                 "bottom": "#f4f1ea", "shorts": False, "gloves": "#e0559a", "shoes": "#8a3fb8",
                 "hairStyle": "ponytail", "band": "#e0559a", "belt": "#8a3fb8"},
        "stats": {"maxHP": 95, "maxSTM": 6, "mvSpeed": 7, "attackDamage": 9,
                  "counterRate": 0.2, "evasionRate": 0.1, "blockRate": 0.1},
    },
    # Enemies. The ladder's records calibrate their statistics; the values here are defaults.
    {
        "name": "Thug", "enemy": True,
        "build": {"limb": 1.0, "body": 1.02, "head": 1.0, "mass": 1.0, "size": 1.0},
        "look": {"skin": "#e0b08a", "hair": "#5a3a22", "top": "#6c7078", "sleeves": True,
                 "bottom": "#3a3f4a", "shorts": False, "gloves": "#e0b08a", "shoes": "#2a2a2a",
                 "hairStyle": "short", "band": None, "belt": None},
        "stats": {"maxHP": 60, "maxSTM": 4, "mvSpeed": 5, "attackDamage": 5},
    },
    {
        "name": "Brawler", "enemy": True,
        "build": {"limb": 1.12, "body": 1.08, "head": 1.0, "mass": 1.15, "size": 1.02},
        "look": {"skin": "#b07850", "hair": "#1a1a1a", "top": "#e8e2d2", "sleeves": False,
                 "bottom": "#234b8c", "shorts": False, "gloves": "#b02020", "shoes": "#1a1a1a",
                 "hairStyle": "short", "band": "#b02020", "belt": None},
        "stats": {"maxHP": 80, "maxSTM": 4, "mvSpeed": 5, "attackDamage": 7},
    },
    {
        "name": "Kickboxer", "enemy": True,
        "build": {"limb": 0.92, "body": 0.95, "head": 0.98, "mass": 0.95, "size": 1.0},
        "look": {"skin": "#d6a070", "hair": "#3b2616", "top": None, "sleeves": False,
                 "bottom": "#111111", "shorts": True, "gloves": "#e07a1f", "shoes": "#d6a070",
                 "hairStyle": "spiky", "band": None, "belt": "#e07a1f"},
        "stats": {"maxHP": 70, "maxSTM": 5, "mvSpeed": 6, "attackDamage": 6},
    },
    # Bosses: heavier built and a little taller; their ladder records scale them up further.
    {
        "name": "Brute", "enemy": True,
        "build": {"limb": 1.3, "body": 1.22, "head": 1.08, "mass": 1.5, "size": 1.06},
        "look": {"skin": "#8c5a3c", "hair": None, "top": "#5a1010", "sleeves": False,
                 "bottom": "#2a1a10", "shorts": False, "gloves": "#222222", "shoes": "#222222",
                 "hairStyle": "bald", "band": None, "belt": "#8a6a2a"},
        "stats": {"maxHP": 150, "maxSTM": 5, "mvSpeed": 5, "attackDamage": 12},
    },
    {
        "name": "Titan", "enemy": True,
        "build": {"limb": 1.38, "body": 1.3, "head": 1.1, "mass": 1.7, "size": 1.08},
        "look": {"skin": "#caa27e", "hair": "#dcdcdc", "top": "#2e4a6e", "sleeves": True,
                 "bottom": "#1c2838", "shorts": False, "gloves": "#d8b03a", "shoes": "#d8b03a",
                 "hairStyle": "short", "band": "#d8b03a", "belt": "#d8b03a"},
        "stats": {"maxHP": 200, "maxSTM": 6, "mvSpeed": 5, "attackDamage": 15},
    },
    {
        "name": "Colossus", "enemy": True,
        "build": {"limb": 1.45, "body": 1.36, "head": 1.12, "mass": 1.9, "size": 1.1},
        "look": {"skin": "#5e3b28", "hair": "#101010", "top": "#1a1a1a", "sleeves": False,
                 "bottom": "#7a1212", "shorts": True, "gloves": "#7a1212", "shoes": "#1a1a1a",
                 "hairStyle": "ponytail", "band": "#c9a23a", "belt": "#c9a23a"},
        "stats": {"maxHP": 260, "maxSTM": 7, "mvSpeed": 5, "attackDamage": 18},
    },
]


# ---- pieces -----------------------------------------------------------------------------------

def skin(name, mesh, color, position, scale, rotation=None):
    o = {"name": name, "position": r3(position), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color}]}
    if rotation is not None:
        o["rotation"] = r3(rotation)
    return o


def scaled_shape(bone, build):
    """The bone's shape, thickened by the character's build (lengths stay the rig's)."""
    shape = PARTS[bone][0]
    kind = shape[0]
    if kind == "capsule":
        return ("capsule", shape[1] * build["limb"], shape[2])
    if kind == "sphere":
        k = build["limb"] if bone.startswith("Hand") else build["head"]
        return ("sphere", shape[1] * k, shape[2])
    size, centre = shape[1], shape[2]
    if bone.startswith("Foot"):
        return ("box", (size[0] * min(build["limb"], 1.15), size[1], size[2]), centre)
    return ("box", (size[0] * build["body"], size[1], size[2] * build["body"]), centre)


def collider(shape):
    kind = shape[0]
    if kind == "capsule":
        radius, length = shape[1], shape[2]
        return {"type": "CapsuleCollider", "radius": round(radius, 4),
                "height": round(length + 2 * radius, 4), "center": r3((0, -length / 2, 0))}
    if kind == "sphere":
        return {"type": "SphereCollider", "radius": round(shape[1], 4), "center": r3(shape[2])}
    return {"type": "BoxCollider", "size": r3(shape[1]), "center": r3(shape[2])}


def colour_of(bone, look):
    skin_c = rgb(look["skin"])
    top = rgb(look["top"]) if look["top"] else skin_c
    bottom = rgb(look["bottom"])
    if bone == "Chest":
        return top
    if bone == "Torso":
        return bottom
    if bone == "Head":
        return skin_c
    if bone.startswith("Arm"):
        return top if look["sleeves"] else skin_c
    if bone.startswith("Forearm"):
        return top if look["sleeves"] and look["top"] else skin_c
    if bone.startswith("Hand"):
        return rgb(look["gloves"])
    if bone.startswith("Thigh"):
        return bottom
    if bone.startswith("Calve"):
        return skin_c if look["shorts"] else bottom
    return rgb(look["shoes"])


def looks(bone, shape, look):
    """The part's shown shapes: its body and the character's extras on it."""
    out = []
    color = colour_of(bone, look)
    kind = shape[0]
    if kind == "capsule":
        radius, length = shape[1], shape[2]
        total = length + 2 * radius
        out.append(skin("Skin", "Capsule", color, (0, -length / 2, 0), (2 * radius, total / 2, 2 * radius)))
    elif kind == "sphere":
        radius, centre = shape[1], shape[2]
        out.append(skin("Skin", "Sphere", color, centre, (2 * radius,) * 3))
    else:
        out.append(skin("Skin", "Box", color, shape[2], shape[1]))

    if bone == "Head":
        radius, c = shape[1], shape[2]
        dark = [0.08, 0.08, 0.1, 1]
        for side in (1, -1):
            out.append(skin("Eye." + ("L" if side > 0 else "R"), "Sphere", dark,
                            (c[0] + side * radius * 0.38, c[1] + radius * 0.15, c[2] + radius * 0.88),
                            (radius * 0.2,) * 3))
        style = look["hairStyle"]
        if look["hair"] and style != "bald":
            hair = rgb(look["hair"])
            if style == "spiky":
                out.append(skin("Hair", "Sphere", hair, (c[0], c[1] + radius * 0.45, c[2] - radius * 0.1),
                                (radius * 2.1, radius * 1.5, radius * 2.1)))
            else:
                out.append(skin("Hair", "Sphere", hair, (c[0], c[1] + radius * 0.3, c[2] - radius * 0.15),
                                (radius * 2.08, radius * 1.7, radius * 2.05)))
            if style == "ponytail":
                out.append(skin("Ponytail", "Capsule", hair, (c[0], c[1] - radius * 0.1, c[2] - radius * 1.05),
                                (radius * 0.6, radius * 0.9, radius * 0.6), (25, 0, 0)))
        if look["band"]:
            out.append(skin("Band", "Cylinder", rgb(look["band"]), (c[0], c[1] + radius * 0.45, c[2]),
                            (radius * 2.12, radius * 0.12, radius * 2.12)))
    if bone == "Torso" and look["belt"]:
        size, c = shape[1], shape[2]
        out.append(skin("Belt", "Box", rgb(look["belt"]), (c[0], c[1] + size[1] * 0.42, c[2]),
                        (size[0] * 1.04, size[1] * 0.16, size[2] * 1.06)))
    return out


def joint(bone, parent_path, limits):
    j = {"type": "ConfigurableJoint", "connectedBody": parent_path,
         "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
         "projectionMode": "PositionAndRotation", "projectionDistance": 0.05, "projectionAngle": 180}
    if limits is None:
        j.update({"angularXMotion": "Free", "angularYMotion": "Free", "angularZMotion": "Free"})
    else:
        lo, hi, sy, sz = limits
        j.update({"angularXMotion": "Limited", "angularYMotion": "Limited", "angularZMotion": "Limited",
                  "lowAngularXLimit": lo, "highAngularXLimit": hi, "angularYLimit": sy, "angularZLimit": sz})
    return j


def ragdoll_part(bone, build, look, side, other):
    shape = scaled_shape(bone, build)
    mass = PARTS[bone][1] * build["mass"]
    parent = rig.PARENT[bone]
    # Swept through fast moves: a fist or a foot stops at the other fighter instead of
    # sinking into it before the contact is found.
    comps = [{"type": "Rigidbody", "mass": round(mass, 3), "angularDrag": PART_ANGULAR_DRAG,
              "solverIterations": PART_SOLVER_ITERATIONS, "continuous": True},
             collider(shape)]
    if parent is None:
        # The hips turn against the animated body: free to move, driven toward its turn.
        comps.append({"type": "ConfigurableJoint", "connectedBody": "Animated",
                      "xMotion": "Free", "yMotion": "Free", "zMotion": "Free",
                      "angularXMotion": "Free", "angularYMotion": "Free", "angularZMotion": "Free"})
    else:
        comps.append(joint(bone, "Marionette/" + rig.path_of(parent), PARTS[bone][2]))
    if bone in STRIKERS:
        comps.append({"type": "AttackingBody", "tagger": side})
    if bone in RECEIVERS:
        comps.append({"type": "TargetHit", "_tag": other})
    return {"name": bone, "tag": side, "position": r3(rig.OFFSET[bone]), "components": comps,
            "children": looks(bone, shape, look)}


def tree(make):
    """Nests the rig's bones: make(bone) builds one object, children are added below it."""
    objects = {}
    roots = []
    for name, parent, _ in rig.BONES:
        o = make(name)
        o.setdefault("children", [])
        objects[name] = o
        if parent is None:
            roots.append(o)
        else:
            objects[parent]["children"].append(o)
    for o in objects.values():
        if not o["children"]:
            del o["children"]
    return roots


def muscles():
    out = []
    for bone in bone_list_in_order():
        path = rig.path_of(bone)
        out.append({"part": "Marionette/" + path, "target": "Animated/" + path, "bone": HUMANOID_OF[bone]})
    return out


def muscle_settings():
    """The muscle weight records, one per muscle in muscle order ("NN_<bone>", the bone's name
    without its dot), when the content has a full set; none otherwise."""
    folder = os.path.join(CONTENT, MUSCLES)
    if not os.path.isdir(folder):
        return []
    by_bone = {}
    for f in sorted(os.listdir(folder)):
        stem, ext = os.path.splitext(f)
        if ext == ".json" and "_" in stem:
            by_bone[stem.split("_", 1)[1]] = MUSCLES + "/" + stem
    out = [by_bone.get(bone.replace(".", "")) for bone in bone_list_in_order()]
    return out if all(out) else []


def fighter(ch, bare=False):
    """A fighter template; bare leaves out the duel's components (the puppet's own tests)."""
    name, enemy, build, look = ch["name"], ch["enemy"], ch["build"], ch["look"]
    side, other = ("Enemy", "Player") if enemy else ("Player", "Enemy")
    size = [build["size"]] * 3

    control = {"type": "EnemyControl" if enemy else "ActorControl",
               "_animatedAnimator": "Animated", "rbody": "Animated", "marionette": "Marionette"}
    control.update(ch["stats"])
    touch = {"type": "TouchControl"}
    if enemy:
        # Enemies act on their own; gestures are the player's.
        touch["enabled"] = False
    musc = {"type": "MusclesControl"}
    settings = muscle_settings()
    if settings:
        musc["muscleSettings"] = settings

    animator = {"type": "Animator"}
    if bare:
        animator["controller"] = TEST_CONTROLLER
    elif os.path.exists(os.path.join(CONTENT, CONTROLLER + ".json")):
        animator["controller"] = CONTROLLER
    if os.path.exists(os.path.join(CONTENT, BONE_MAP + ".json")):
        animator["boneMap"] = BONE_MAP

    w, h, d = BODY_BOX
    animated = {
        "name": "Animated", "tag": side, "scale": size,
        "components": [
            animator,
            {"type": "Rigidbody", "mass": BODY_MASS, "drag": BODY_DRAG, "angularDrag": 0,
             "freezePositionZ": True,
             "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True},
            {"type": "BoxCollider", "size": r3((w * build["body"], h, d)), "center": r3((0, h / 2, 0)),
             "friction": 0},
            {"type": "CustomAnimation"},
        ],
        "children": tree(lambda bone: {"name": bone, "position": r3(rig.OFFSET[bone])}),
    }
    marionette = {
        "name": "Marionette", "scale": size,
        "components": [{
            "type": "PuppetController", "muscleSpring": MUSCLE_SPRING, "muscleDamper": MUSCLE_DAMPER,
            "pinSpring": PIN_SPRING, "pinDamper": PIN_DAMPER, "targetRoot": "Animated",
            "muscles": muscles(),
        }],
        "children": tree(lambda bone: ragdoll_part(bone, build, look, side, other)),
    }
    anchor = {
        "name": "Anchor", "tag": side, "scale": size,
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.15, "center": [0, 0.15, 0]},
            {"type": "BodyAnchor", "target": "Animated"},
        ],
    }
    root = {"name": name, "tag": side, "components": [control, touch, musc],
            "children": [animated, marionette, anchor]}
    if bare:
        root["name"] = "Rig"
        root["components"] = []
        animated["components"] = [c for c in animated["components"] if c["type"] != "CustomAnimation"]
        strip = ("AttackingBody", "TargetHit")

        def walk(o):
            o["components"] = [c for c in o.get("components", []) if c["type"] not in strip]
            for c in o["components"]:
                c.pop("continuous", None)
            for c in o.get("children", []):
                walk(c)
        walk(marionette)
    return {"object": root}


def item_card(ch, index):
    return {"record": "ItemCard", "item_name": ch["name"], "item_cost": ch["cost"],
            "item_img": "pictures/portraits/" + ch["name"], "model": FIGHTERS + "/" + ch["name"]}


def outputs():
    """Every file this generator owns, and the cards it would add: {path: text}, {path: text}."""
    own = {}
    for ch in CHARACTERS:
        own[os.path.join(CONTENT, FIGHTERS, ch["name"] + ".json")] = dump(fighter(ch))
    own[TEST_RIG] = dump(fighter(CHARACTERS[0], bare=True))
    cards = {}
    players = [ch for ch in CHARACTERS if not ch["enemy"]]
    for i, ch in enumerate(players):
        cards[os.path.join(CONTENT, ITEMS, "%d_%s.json" % (i, ch["name"]))] = dump(item_card(ch, i))
    # The default character is also reached by its display name.
    cards[os.path.join(CONTENT, ITEMS, players[0]["name"] + ".json")] = dump(item_card(players[0], 0))
    return own, cards


def dump(obj):
    return json.dumps(obj, indent=1) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="fail if a written file is stale")
    args = ap.parse_args()
    own, cards = outputs()
    stale = []
    for path, text in own.items():
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        if args.check:
            stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        print("wrote", os.path.relpath(path, ROOT))
    for path, text in cards.items():
        if os.path.exists(path):
            continue
        if args.check:
            stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        print("wrote", os.path.relpath(path, ROOT))
    if stale:
        for p in stale:
            print("stale:", os.path.relpath(p, ROOT))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
