#!/usr/bin/env python3
"""Writes the sandbox: a physics test scene with an active-ragdoll character and a cannon.

  content/scenes/Sandbox.json         ground, props, the cannon aimed at the character, the
                                      character (its camera comes with it), the sun, the screen
                                      stick and a way back to the menu
  content/Sandbox/Character.json      the character's template (see below)
  content/Sandbox/Ball.json           the cannon's ball
  content/Sandbox/CharacterAnimator.json and the clips Idle, Walk and InTheAir

The character's root carries the active-ragdoll modules and the behaviour; below it:
  "Animated"  the animated copy: the animator and the bone tree, no physics;
  "Physical"  the body: under the same names, a rigid body, a collider and (but for the torso)
              a joint to the parent part, plus the part's looks.
It stands on the duel fighters' bone lengths (rig.py) and faces +z with its left side at -x (the
screen's left when it is seen from behind). Every bone's rest rotation is the identity, so a
clip key is the turn from the rest pose in the parent's frame (Euler degrees, z then x then y):
  x: for a limb hanging down, negative swings it forward; a bent knee is +x, a bent elbow -x;
  z: for a limb hanging down, positive moves it toward +x (a right limb outward, a left inward).

  python3 tools/content/make_sandbox.py [--check]
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import rig  # noqa: E402
from make_duel_scene import write  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")
FOLDER = "Sandbox"
BOLD = "fonts/DejaVuSans-Bold"
INK = [0.07, 0.06, 0.1, 1]
LAYER = "Ragdoll"  # the character's parts: the floor rays look past them

# ---- the character ---------------------------------------------------------------------------
# Per bone: collider shape in the bone's frame, mass (kg), joint limits (twist low, twist high,
# swing Y, swing Z in degrees; None: free) and colour.
SKIN = [0.93, 0.62, 0.25, 1]
DARK = [0.22, 0.24, 0.3, 1]
PARTS = {
    "Torso":     (("box", (0.30, 0.24, 0.19), (0.0, 0.06, 0.0)), 10.0, None, DARK),
    "Chest":     (("box", (0.34, 0.30, 0.21), (0.0, 0.15, 0.0)), 14.0, (-30, 35, 30, 30), SKIN),
    "Head":      (("sphere", 0.11, (0.0, 0.13, 0.015)), 5.0, (-50, 40, 60, 40), SKIN),
    "Arm.L":     (("capsule", 0.055, 0.28), 2.5, (-120, 90, 60, 100), SKIN),
    "Forearm.L": (("capsule", 0.045, 0.26), 1.5, (-140, 10, 30, 15), SKIN),
    "Hand.L":    (("sphere", 0.056, (0.0, -0.05, 0.0)), 0.5, (-45, 30, 30, 30), DARK),
    "Arm.R":     (("capsule", 0.055, 0.28), 2.5, (-120, 90, 60, 100), SKIN),
    "Forearm.R": (("capsule", 0.045, 0.26), 1.5, (-140, 10, 30, 15), SKIN),
    "Hand.R":    (("sphere", 0.056, (0.0, -0.05, 0.0)), 0.5, (-45, 30, 30, 30), DARK),
    "Thigh.L":   (("capsule", 0.075, 0.43), 7.0, (-110, 60, 40, 40), DARK),
    "Calve.L":   (("capsule", 0.06, 0.42), 4.0, (-5, 140, 10, 10), SKIN),
    "Foot.L":    (("box", (0.10, 0.055, 0.24), (0.0, -0.0325, 0.06)), 1.2, (-40, 40, 20, 20), DARK),
    "Thigh.R":   (("capsule", 0.075, 0.43), 7.0, (-110, 60, 40, 40), DARK),
    "Calve.R":   (("capsule", 0.06, 0.42), 4.0, (-5, 140, 10, 10), SKIN),
    "Foot.R":    (("box", (0.10, 0.055, 0.24), (0.0, -0.0325, 0.06)), 1.2, (-40, 40, 20, 20), DARK),
}
GROUPS = [
    ("Head Neck", ["Head"]),
    ("Torso", ["Torso", "Chest"]),
    ("Left Arm", ["Arm.L", "Forearm.L", "Hand.L"]),
    ("Right Arm", ["Arm.R", "Forearm.R", "Hand.R"]),
    ("Left Leg", ["Thigh.L", "Calve.L", "Foot.L"]),
    ("Right Leg", ["Thigh.R", "Calve.R", "Foot.R"]),
]
PART_SOLVER_ITERATIONS = 10
PART_ANGULAR_DRAG = 0.5

# The modules' settings (see runtime/activeragdoll/).
PHYSICS = {"jointSpring": 400, "jointDamper": 12, "balanceSpring": 600, "balanceDamper": 50, "balanceMaxTorque": 8,
           "standHeight": 0.94, "standSpring": 120, "standDamper": 18, "characterLayer": LAYER,
           "uprightTorque": 30, "uprightDamper": 3, "walkSpeed": 1.6, "walkAcceleration": 6}
CAMERA = {"distance": 4.5, "lookHeight": 0.45, "pitch": 14, "minPitch": -10, "maxPitch": 70, "fieldOfView": 55}
FLOOR = {"rayLength": 0.12, "changeDelay": 0.1}

# ---- the cannon and the scene ----------------------------------------------------------------
BALL_RADIUS = 0.22
BALL_MASS = 12.0
CANNON_AT = (0.0, 0.0, 11.0)      # the cannon's foot; it faces the character at the origin
MUZZLE_HEIGHT = 1.35
# A lob: slow enough (15 m/s, 0.3 m per physics step) that a ball never passes through a
# part between two steps, pitched up so it drops onto the character's shins and sweeps it off
# its feet (a hit higher up only makes it stagger).
MUZZLE_PITCH = -6.0
CANNON = {"_launchForce": 180, "_timeInterval": 3, "_maxCannonBalls": 5,
          "_cannonBallSolverIterations": 8, "_cannonBallVelSolverIterations": 8}


def r3(v):
    return [round(float(x), 4) for x in v]


def mirrored(v):
    """The rig's left is +x; the sandbox character's left is -x."""
    return (-v[0], v[1], v[2])


def mesh(kind, color, specular=0.2, **extra):
    m = {"type": "MeshRenderer", "mesh": kind, "color": color, "specular": specular}
    m.update(extra)
    return m


def obj(name, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def collider(shape):
    kind = shape[0]
    if kind == "capsule":
        radius, length = shape[1], shape[2]
        return {"type": "CapsuleCollider", "radius": radius, "height": round(length + 2 * radius, 4),
                "center": r3((0, -length / 2, 0))}
    if kind == "sphere":
        return {"type": "SphereCollider", "radius": shape[1], "center": r3(shape[2])}
    return {"type": "BoxCollider", "size": r3(shape[1]), "center": r3(shape[2])}


def look(shape, color):
    kind = shape[0]
    if kind == "capsule":
        radius, length = shape[1], shape[2]
        return obj("Skin", [mesh("Capsule", color)], position=r3((0, -length / 2, 0)),
                   scale=r3((2 * radius, (length + 2 * radius) / 2, 2 * radius)))
    if kind == "sphere":
        return obj("Skin", [mesh("Sphere", color)], position=r3(shape[2]), scale=r3((2 * shape[1],) * 3))
    return obj("Skin", [mesh("Box", color)], position=r3(shape[2]), scale=r3(shape[1]))


def path_of(bone):
    return rig.path_of(bone)


def part(bone):
    shape, mass, limits, color = PARTS[bone]
    comps = [{"type": "Rigidbody", "mass": mass, "angularDrag": PART_ANGULAR_DRAG,
              "solverIterations": PART_SOLVER_ITERATIONS}, collider(shape)]
    parent = rig.PARENT[bone]
    if parent is not None:
        j = {"type": "ConfigurableJoint", "connectedBody": "Physical/" + path_of(parent),
             "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
             "projectionMode": "PositionAndRotation", "projectionDistance": 0.05, "projectionAngle": 180}
        if limits is None:
            j.update({"angularXMotion": "Free", "angularYMotion": "Free", "angularZMotion": "Free"})
        else:
            lo, hi, sy, sz = limits
            j.update({"angularXMotion": "Limited", "angularYMotion": "Limited", "angularZMotion": "Limited",
                      "lowAngularXLimit": lo, "highAngularXLimit": hi, "angularYLimit": sy, "angularZLimit": sz})
        comps.append(j)
    children = [look(shape, color)]
    if bone == "Head":
        for side in (-1, 1):
            children.append(obj("Eye", [mesh("Sphere", [0.08, 0.08, 0.1, 1])],
                                position=r3((side * 0.04, 0.15, 0.115)), scale=r3((0.03, 0.03, 0.03))))
    return obj(bone, comps, layer=LAYER, position=r3(mirrored(rig.OFFSET[bone])), children=children)


def tree(make):
    objects, roots = {}, []
    for name, parent, _ in rig.BONES:
        o = make(name)
        o.setdefault("children", [])
        objects[name] = o
        (roots if parent is None else objects[parent]["children"]).append(o)
    for o in objects.values():
        if not o["children"]:
            del o["children"]
    return roots


def character():
    feet = ["Physical/" + path_of(b) for b in ("Foot.L", "Foot.R")]
    comps = [
        {"type": "ActiveRagdoll", "physicalRoot": "Physical/Torso", "animatedRoot": "Animated/Torso",
         "bodyPartGroups": [{"name": n, "parts": ["Physical/" + path_of(b) for b in bones]} for n, bones in GROUPS]},
        dict({"type": "PhysicsModule"}, **PHYSICS),
        {"type": "AnimationModule", "animator": "Animated", "chest": "Physical/" + path_of("Chest"),
         "head": "Physical/" + path_of("Head")},
        {"type": "GripModule", "leftHand": "Physical/" + path_of("Hand.L"), "rightHand": "Physical/" + path_of("Hand.R")},
        dict({"type": "CameraModule"}, **CAMERA),
        dict({"type": "FloorDetection", "feet": feet, "characterLayer": LAYER}, **FLOOR),
        {"type": "MovementInputSource"},
        {"type": "DefaultBehaviour"},
    ]
    animated = obj("Animated", [{"type": "Animator", "controller": FOLDER + "/CharacterAnimator"}],
                   tree(lambda b: obj(b, position=r3(mirrored(rig.OFFSET[b])))))
    physical = obj("Physical", children=tree(part))
    return {"object": obj("Character", comps, [animated, physical], tag="Player")}


def ball():
    return {"object": obj("Cannon Ball", [
        {"type": "Rigidbody", "mass": BALL_MASS, "angularDrag": 0.2},
        {"type": "SphereCollider", "radius": BALL_RADIUS, "bounciness": 0.3},
    ], [obj("Skin", [mesh("Sphere", [0.12, 0.12, 0.14, 1], 0.6)], scale=r3((2 * BALL_RADIUS,) * 3))])}


# ---- animations ------------------------------------------------------------------------------

def clip(length, tracks, loop=True):
    return {"record": "AnimationClip", "length": length, "loop": loop,
            "rotations": {bone: [[round(t, 4)] + [round(a, 2) for a in angles] for t, angles in keys]
                          for bone, keys in tracks.items()}}


def cycle(length, values):
    """Keys at even spacing over a looping clip; the first repeats at the end."""
    n = len(values)
    return [(length * i / n, v) for i, v in enumerate(values)] + [(length, values[0])]


def idle():
    L = 2.0
    return clip(L, {
        "Chest": cycle(L, [(0, 0, 0), (2.5, 0, 0)]),
        "Head": cycle(L, [(0, 0, 0), (-2, 0, 0)]),
        "Arm.L": cycle(L, [(0, 0, -9), (2, 0, -11)]),
        "Arm.R": cycle(L, [(0, 0, 9), (2, 0, 11)]),
        "Forearm.L": [(0, (-12, 0, 0))],
        "Forearm.R": [(0, (-12, 0, 0))],
        "Calve.L": [(0, (3, 0, 0))],
        "Calve.R": [(0, (3, 0, 0))],
    })


def walk():
    L = 1.0
    # Left leg: forward at 0, back at 0.5; the knee bends as the foot swings through.
    thigh = [-24, -10, 18, 4]
    knee = [6, 8, 12, 48]
    foot = [-4, 6, 4, -16]
    arm = [14, 4, -14, -4]
    half = lambda v: v[2:] + v[:2]  # the other side, half a cycle later
    return clip(L, {
        "Torso": cycle(L, [(4, 3, 0), (4, 0, 0), (4, -3, 0), (4, 0, 0)]),
        "Chest": [(0, (3, 0, 0))],
        "Thigh.L": cycle(L, [(a, 0, 0) for a in thigh]),
        "Thigh.R": cycle(L, [(a, 0, 0) for a in half(thigh)]),
        "Calve.L": cycle(L, [(a, 0, 0) for a in knee]),
        "Calve.R": cycle(L, [(a, 0, 0) for a in half(knee)]),
        "Foot.L": cycle(L, [(a, 0, 0) for a in foot]),
        "Foot.R": cycle(L, [(a, 0, 0) for a in half(foot)]),
        "Arm.L": cycle(L, [(a, 0, -8) for a in half(arm)]),
        "Arm.R": cycle(L, [(a, 0, 8) for a in arm]),
        "Forearm.L": [(0, (-25, 0, 0))],
        "Forearm.R": [(0, (-25, 0, 0))],
    })


def in_the_air():
    L = 0.6
    return clip(L, {
        "Arm.L": cycle(L, [(-20, 0, -75), (10, 0, -55)]),
        "Arm.R": cycle(L, [(10, 0, 55), (-20, 0, 75)]),
        "Forearm.L": cycle(L, [(-30, 0, 0), (-55, 0, 0)]),
        "Forearm.R": cycle(L, [(-55, 0, 0), (-30, 0, 0)]),
        "Thigh.L": cycle(L, [(-30, 0, -8), (-10, 0, -8)]),
        "Thigh.R": cycle(L, [(-10, 0, 8), (-30, 0, 8)]),
        "Calve.L": cycle(L, [(40, 0, 0), (20, 0, 0)]),
        "Calve.R": cycle(L, [(20, 0, 0), (40, 0, 0)]),
        "Head": [(0, (-10, 0, 0))],
    })


def controller():
    a = FOLDER + "/"
    return {"record": "AnimatorController", "parameters": {"moving": False, "speed": 1.0},
            "layers": [{"name": "Base", "defaultState": "Idle", "states": [
                {"name": "Idle", "clip": a + "Idle",
                 "transitions": [{"to": "Walk", "duration": 0.2, "conditions": ["moving"]}]},
                {"name": "Walk", "clip": a + "Walk",
                 "transitions": [{"to": "Idle", "duration": 0.25, "conditions": ["!moving"]}]},
                # Left only when the behaviour plays "Idle" on landing.
                {"name": "InTheAir", "clip": a + "InTheAir"},
            ]}]}


# ---- the scene -------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "sizeDelta": list(size), "anchoredPosition": list(pos), "pivot": list(pivot)}


def text(t, size):
    return {"type": "Text", "text": t, "fontSize": size, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
            "font": BOLD, "outline": 2.5, "outlineColor": INK}


def canvas():
    stick = obj("Fixed Joystick",
                [rect((0, 0), (250, 250), (56, 50), pivot=(0, 0)),
                 {"type": "PictureWidget", "sprite": "pictures/ui/StickBase", "color": [1, 1, 1, 0.8]},
                 {"type": "FixedJoystick", "handle": "Canvas/Fixed Joystick/Handle",
                  "horizontalAxis": "Horizontal", "verticalAxis": "Vertical",
                  "deadZone": 0.12, "handleRange": 0.8}],
                [obj("Handle", [rect(size=(116, 116)), {"type": "PictureWidget", "sprite": "pictures/ui/StickKnob"}])])
    back = obj("Back", [rect((0, 1), (150, 64), (28, -24), pivot=(0, 1)),
                        {"type": "PictureWidget", "color": [0.05, 0.04, 0.12, 0.6], "cornerRadius": 24},
                        {"type": "SceneLink", "sceneName": "Menu"},
                        {"type": "Button", "onClick": [{"target": "Canvas/Back", "method": "Load"}]}],
               [obj("Label", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                               "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}, text("MENU", 28)])])
    hint = obj("Hint", [rect((0.5, 1), (900, 48), (0, -26), pivot=(0.5, 1)),
                        dict(text("SANDBOX  -  drag to look, stick to walk", 26), color=[1, 1, 1, 0.85])])
    return obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                          {"type": "RectTransform"}], [stick, back, hint])


def props():
    out = []
    crate = [0.72, 0.52, 0.3, 1]
    # A stack of crates to the character's right, a row of light boxes to its left, and a few
    # barrels and balls lying about.
    stack = [(-2.6, 0.3, 2.0), (-2.0, 0.3, 2.0), (-2.3, 0.9, 2.0)]
    for i, p in enumerate(stack):
        out.append(obj("Crate%d" % i, [{"type": "Rigidbody", "mass": 12}, {"type": "BoxCollider", "size": [1, 1, 1]},
                                      mesh("Box", crate, 0.1)], position=r3(p), scale=[0.6, 0.6, 0.6]))
    for i in range(4):
        out.append(obj("Block%d" % i, [{"type": "Rigidbody", "mass": 3}, {"type": "BoxCollider", "size": [1, 1, 1]},
                                      mesh("Box", [0.3, 0.55, 0.85, 1], 0.3)],
                       position=r3((2.2, 0.2, 0.8 + 0.7 * i)), scale=[0.4, 0.4, 0.4]))
    for i, (x, z) in enumerate([(3.5, -1.5), (-3.8, -2.2)]):
        out.append(obj("Barrel%d" % i, [{"type": "Rigidbody", "mass": 8},
                                        {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
                                        mesh("Cylinder", [0.55, 0.2, 0.18, 1], 0.4)],
                       position=r3((x, 0.45, z)), scale=[0.5, 0.45, 0.5]))
    for i, (x, z) in enumerate([(1.2, -2.5), (-1.5, 4.0)]):
        out.append(obj("Ball%d" % i, [{"type": "Rigidbody", "mass": 1.5},
                                      {"type": "SphereCollider", "radius": 0.5, "bounciness": 0.4},
                                      mesh("Sphere", [0.9, 0.85, 0.2, 1], 0.5)],
                       position=r3((x, 0.3, z)), scale=[0.6, 0.6, 0.6]))
    return out


def cannon():
    barrel = [0.2, 0.22, 0.26, 1]
    return obj("Cannon", [dict({"type": "Cannon", "_cannonBallPrefab": FOLDER + "/Ball",
                                "_spawnPoint": "Cannon/Barrel/SpawnPoint"}, **CANNON)], [
        obj("Base", [{"type": "BoxCollider", "size": [1, 1, 1]}, mesh("Box", [0.4, 0.3, 0.22, 1], 0.1)],
            position=[0, 0.35, 0], scale=[1.1, 0.7, 1.3]),
        obj("Barrel", [mesh("Cylinder", barrel, 0.6)], position=[0, MUZZLE_HEIGHT, 0],
            rotation=[90 + MUZZLE_PITCH, 0, 0], scale=[0.5, 0.8, 0.5], children=[
                # Just past the muzzle, facing out of it (the barrel's +y, toward the character).
                obj("SpawnPoint", position=[0, 1.5, 0], rotation=[-90, 0, 0]),
            ]),
    ], position=r3(CANNON_AT), rotation=[0, 180, 0])


def scene():
    ground = obj("Ground", [{"type": "PlaneCollider", "friction": 0.8}], layer="Ground", children=[
        obj("Floor", [mesh("Box", [0.55, 0.62, 0.5, 1], 0.05, checker=1.0)], position=[0, -0.05, 0], scale=[60, 0.1, 60]),
    ])
    sun = obj("Sun", [{"type": "DirectionalLight", "intensity": 1.1, "shadows": True, "shadowStrength": 0.7}],
              rotation=[50, -30, 0])
    you = {"template": FOLDER + "/Character", "position": [0, 0, 0]}
    return {"objects": [sun, ground] + props() + [cannon(), you, canvas()]}


def files():
    f = os.path.join
    return {
        f(CONTENT, "scenes", "Sandbox.json"): scene(),
        f(CONTENT, FOLDER, "Character.json"): character(),
        f(CONTENT, FOLDER, "Ball.json"): ball(),
        f(CONTENT, FOLDER, "CharacterAnimator.json"): controller(),
        f(CONTENT, FOLDER, "Idle.json"): idle(),
        f(CONTENT, FOLDER, "Walk.json"): walk(),
        f(CONTENT, FOLDER, "InTheAir.json"): in_the_air(),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="fail if a written file is stale")
    args = ap.parse_args()
    return write(files(), "make_sandbox.py", args.check)


if __name__ == "__main__":
    sys.exit(main())
