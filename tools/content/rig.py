"""The duel fighter's skeleton, shared by the animation generator, its preview and the
fighter templates.

The fighter stands on its origin (the "Animated" object sits at the feet) and faces +z; its
left side is +x and y is up. Every bone's rest rotation is the identity, so a clip's rotation
key is the bone's turn away from this rest pose, in the parent's frame:
  x: swing forward (negative) or back (positive) for a limb hanging down; a bent knee is +x,
     a bent elbow -x; for the torso +x leans forward.
  z: raise sideways; +z lifts a left limb outward, -z a right one.
  y: turn about the parent's vertical; +y turns toward the fighter's left.
Euler keys are applied z, then x, then y (the runtime's order).
"""

# name, parent, offset from the parent's origin (metres) in the rest pose. Order is the
# puppet's muscle order.
BONES = [
    ("Torso", None, (0.0, 0.98, 0.0)),
    ("Chest", "Torso", (0.0, 0.22, 0.0)),
    ("Head", "Chest", (0.0, 0.30, 0.0)),
    ("Arm.L", "Chest", (0.19, 0.22, 0.0)),
    ("Forearm.L", "Arm.L", (0.0, -0.28, 0.0)),
    ("Hand.L", "Forearm.L", (0.0, -0.26, 0.0)),
    ("Arm.R", "Chest", (-0.19, 0.22, 0.0)),
    ("Forearm.R", "Arm.R", (0.0, -0.28, 0.0)),
    ("Hand.R", "Forearm.R", (0.0, -0.26, 0.0)),
    ("Thigh.L", "Torso", (0.10, -0.06, 0.0)),
    ("Calve.L", "Thigh.L", (0.0, -0.43, 0.0)),
    ("Foot.L", "Calve.L", (0.0, -0.42, 0.0)),
    ("Thigh.R", "Torso", (-0.10, -0.06, 0.0)),
    ("Calve.R", "Thigh.R", (0.0, -0.43, 0.0)),
    ("Foot.R", "Calve.R", (0.0, -0.42, 0.0)),
]

BONE_NAMES = [b[0] for b in BONES]
PARENT = {b[0]: b[1] for b in BONES}
OFFSET = {b[0]: b[2] for b in BONES}
HIPS_REST = OFFSET["Torso"]

# Where each bone's segment ends, in its own frame, for drawing and for contacts: the head's
# crown, a fist's knuckles, a foot's toe.
TIP = {
    "Torso": (0.0, 0.22, 0.0),
    "Chest": (0.0, 0.30, 0.0),
    "Head": (0.0, 0.25, 0.02),
    "Arm.L": (0.0, -0.28, 0.0), "Forearm.L": (0.0, -0.26, 0.0), "Hand.L": (0.0, -0.09, 0.0),
    "Arm.R": (0.0, -0.28, 0.0), "Forearm.R": (0.0, -0.26, 0.0), "Hand.R": (0.0, -0.09, 0.0),
    "Thigh.L": (0.0, -0.43, 0.0), "Calve.L": (0.0, -0.42, 0.0), "Foot.L": (0.0, -0.07, 0.17),
    "Thigh.R": (0.0, -0.43, 0.0), "Calve.R": (0.0, -0.42, 0.0), "Foot.R": (0.0, -0.07, 0.17),
}
# The sole's heel and toe below each ankle, in the foot's frame.
SOLE = [(0.0, -0.07, -0.05), (0.0, -0.07, 0.17)]


def path_of(bone):
    """The slash path of a bone below the animated body (or below "Marionette")."""
    parts = []
    b = bone
    while b is not None:
        parts.append(b)
        b = PARENT[b]
    return "/".join(reversed(parts))


# The humanoid identifiers of the runtime's bone map for the fifteen bones of the rig.
HUMANOID = {
    "Hips": "Torso",
    "Chest": "Chest",
    "Head": "Head",
    "LeftUpperArm": "Arm.L",
    "LeftLowerArm": "Forearm.L",
    "LeftHand": "Hand.L",
    "RightUpperArm": "Arm.R",
    "RightLowerArm": "Forearm.R",
    "RightHand": "Hand.R",
    "LeftUpperLeg": "Thigh.L",
    "LeftLowerLeg": "Calve.L",
    "LeftFoot": "Foot.L",
    "RightUpperLeg": "Thigh.R",
    "RightLowerLeg": "Calve.R",
    "RightFoot": "Foot.R",
}
