"""Poses of the duel rig: Euler angles per bone, forward kinematics, grounding and easing.

A pose is a dict from bone name to (x, y, z) Euler degrees (see rig.py for their meaning),
plus an optional "hips" entry: (x, lift, z) metres added to the hips after the feet have been
put on the ground (lift > 0 leaves the ground). Bones a pose leaves out stay at rest.
"""
import math

import rig


# ---- quaternions (w, x, y, z) -----------------------------------------------------------------

def q_axis(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def q_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def q_rotate(q, v):
    w, x, y, z = q
    # v' = v + w t + u x t, with u the vector part and t = 2 u x v
    tx = 2 * (y * v[2] - z * v[1])
    ty = 2 * (z * v[0] - x * v[2])
    tz = 2 * (x * v[1] - y * v[0])
    return (v[0] + w * tx + (y * tz - z * ty),
            v[1] + w * ty + (z * tx - x * tz),
            v[2] + w * tz + (x * ty - y * tx))


def q_euler(e):
    """The runtime's Euler order: z first, then x, then y."""
    x, y, z = e
    return q_mul(q_axis((0, 1, 0), y), q_mul(q_axis((1, 0, 0), x), q_axis((0, 0, 1), z)))


def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


# ---- poses -------------------------------------------------------------------------------------

def derive(base, **changes):
    """A copy of `base` with some entries changed. Bone names use '_' for '.' (Arm_L=...);
    leg targets are ik_L / ik_R."""
    p = dict(base)
    for k, v in changes.items():
        if k.startswith("ik_"):
            k = "ik." + k[3:]
        elif k.startswith("fist_"):
            k = "fist." + k[5:]
        elif k not in ("hips", "air"):
            k = k.replace("_", ".")
        if v is None:
            p.pop(k, None)
        else:
            p[k] = v
    return p


def angles(pose, bone):
    return pose.get(bone, (0.0, 0.0, 0.0))


def q_conj(q):
    return (q[0], -q[1], -q[2], -q[3])


def q_to_euler(q):
    """Euler degrees (x, y, z) of q in the runtime's order (q = Ry * Rx * Rz)."""
    w, x, y, z = q
    # rotation matrix entries used
    r12 = 2 * (y * z - w * x)
    r02 = 2 * (x * z + w * y)
    r22 = 1 - 2 * (x * x + y * y)
    r10 = 2 * (x * y + w * z)
    r11 = 1 - 2 * (x * x + z * z)
    ax = math.asin(max(-1.0, min(1.0, -r12)))
    ay = math.atan2(r02, r22)
    az = math.atan2(r10, r11)
    return (math.degrees(ax), math.degrees(ay), math.degrees(az))


def forward_kinematics(pose, hips_pos):
    """World placement of every bone: {bone: (position, rotation)}; the fighter's frame."""
    out = {}
    for name, parent, offset in rig.BONES:
        q = q_euler(angles(pose, name))
        if parent is None:
            out[name] = (hips_pos, q)
        else:
            pp, pq = out[parent]
            out[name] = (v_add(pp, q_rotate(pq, offset)), q_mul(pq, q))
    return out


def sole_points(fk):
    pts = []
    for foot in ("Foot.L", "Foot.R"):
        p, q = fk[foot]
        for s in rig.SOLE:
            pts.append(v_add(p, q_rotate(q, s)))
    return pts


def hips_position(pose):
    hx, hy, hz = rig.HIPS_REST
    ox, oy, oz = pose.get("hips", (0.0, 0.0, 0.0))
    return (hx + ox, hy + oy, hz + oz)


def wrap(deg):
    """The same angle in (-180, 180]."""
    return deg - 360.0 * math.ceil((deg - 180.0) / 360.0)


def solve_leg(pose, side):
    """Thigh, calf and foot angles that put the ankle of leg `side` ("L" or "R") at the pose's
    target "ik.<side>": (x, z, lift, knee yaw, foot pitch), in the fighter's frame, with the
    knee turned toward the knee yaw (degrees, +y toward the left) and the sole level (pitched
    by the foot pitch, + lifting the heel)."""
    tx, tz, lift, knee_yaw, pitch = (tuple(pose["ik." + side]) + (0.0, 0.0, 0.0))[:5]
    thigh, calve, foot = "Thigh." + side, "Calve." + side, "Foot." + side
    hips = hips_position(pose)
    q_hips = q_euler(angles(pose, "Torso"))
    hip = v_add(hips, q_rotate(q_hips, rig.OFFSET[thigh]))
    # The ankle stands high enough that the lowest point of the pitched sole touches down.
    q_pitch = q_axis((1, 0, 0), pitch)
    depth = -min(q_rotate(q_pitch, s)[1] for s in rig.SOLE)
    target = (tx, depth + lift, tz)
    # The target in the hips' frame, then in the knee's plane (turned by the knee yaw).
    local = q_rotate(q_conj(q_hips), (target[0] - hip[0], target[1] - hip[1], target[2] - hip[2]))
    torso_yaw = angles(pose, "Torso")[1]
    psi = knee_yaw - torso_yaw
    t = q_rotate(q_axis((0, 1, 0), -psi), local)
    l1 = -rig.OFFSET[calve][1]
    l2 = -rig.OFFSET[foot][1]
    d = math.sqrt(t[0] ** 2 + t[1] ** 2 + t[2] ** 2)
    d = max(abs(l1 - l2) + 1e-4, min(l1 + l2 - 1e-4, d))
    n = math.sqrt(t[0] ** 2 + t[1] ** 2 + t[2] ** 2)
    t = (t[0] * d / n, t[1] * d / n, t[2] * d / n)
    cos_knee = (l1 * l1 + l2 * l2 - d * d) / (2 * l1 * l2)
    phi = math.pi - math.acos(max(-1.0, min(1.0, cos_knee)))
    # The ankle in the thigh's frame with the knee bent by phi.
    ay = -l1 - l2 * math.cos(phi)
    az = -l2 * math.sin(phi)
    sz = max(-1.0, min(1.0, t[0] / -ay))
    roll = math.asin(sz) if ay < 0 else 0.0
    y1 = ay * math.cos(roll)
    pitch_x = math.atan2(t[2], t[1]) - math.atan2(az, y1)
    out = dict(pose)
    out.pop("ik." + side)
    out[thigh] = (wrap(math.degrees(pitch_x)), wrap(psi), math.degrees(roll))
    out[calve] = (math.degrees(phi), 0.0, 0.0)
    # Level sole: the foot's world turn is the knee yaw and the pitch; undo the leg above it.
    fk = forward_kinematics(out, hips)
    want = q_mul(q_axis((0, 1, 0), knee_yaw), q_pitch)
    out[foot] = q_to_euler(q_mul(q_conj(fk[calve][1]), want))
    return out


def v_sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def v_scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def v_dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def v_cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def v_norm(a):
    n = math.sqrt(v_dot(a, a))
    return v_scale(a, 1.0 / n) if n > 1e-9 else (0.0, 0.0, 0.0)


def q_from_axes(x, y, z):
    """The rotation whose columns are the unit axes x, y, z."""
    m00, m10, m20 = x
    m01, m11, m21 = y
    m02, m12, m22 = z
    tr = m00 + m11 + m22
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        q = (0.25 * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s)
    elif m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        q = ((m21 - m12) / s, 0.25 * s, (m01 + m10) / s, (m02 + m20) / s)
    elif m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        q = ((m02 - m20) / s, (m01 + m10) / s, 0.25 * s, (m12 + m21) / s)
    else:
        s = math.sqrt(1.0 + m22 - m00 - m11) * 2
        q = ((m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25 * s)
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


def solve_arm(pose, side):
    """Upper arm and forearm angles that put the wrist of arm `side` at the pose's target
    "fist.<side>": (x, y, z, pole x, pole y, pole z), in the fighter's frame; the elbow points
    along the pole direction."""
    tx, ty, tz, px, py, pz = pose["fist." + side]
    arm, fore, hand = "Arm." + side, "Forearm." + side, "Hand." + side
    out = dict(pose)
    out.pop("fist." + side)
    fk = forward_kinematics(out, hips_position(out))
    chest_pos, chest_q = fk["Chest"]
    inv = q_conj(chest_q)
    s = rig.OFFSET[arm]
    t = v_sub(q_rotate(inv, v_sub((tx, ty, tz), chest_pos)), s)
    pole = q_rotate(inv, (px, py, pz))
    l1 = -rig.OFFSET[fore][1]
    l2 = -rig.OFFSET[hand][1]
    d = math.sqrt(v_dot(t, t))
    d = max(abs(l1 - l2) + 1e-4, min(l1 + l2 - 1e-3, d))
    th = v_norm(t)
    n = v_norm(v_sub(pole, v_scale(th, v_dot(pole, th))))
    a = (l1 * l1 - l2 * l2 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, l1 * l1 - a * a))
    elbow = v_add(v_scale(th, a), v_scale(n, h))
    wrist = v_scale(th, d)
    y_axis = v_scale(v_norm(elbow), -1.0)
    w = v_norm(v_sub(wrist, elbow))
    z_axis = v_sub(w, v_scale(y_axis, v_dot(w, y_axis)))
    z_axis = v_norm(z_axis) if v_dot(z_axis, z_axis) > 1e-8 else v_scale(n, -1.0)
    x_axis = v_cross(y_axis, z_axis)
    out[arm] = q_to_euler(q_from_axes(x_axis, y_axis, z_axis))
    bend = math.degrees(math.acos(max(-1.0, min(1.0, v_dot(v_scale(y_axis, -1.0), w)))))
    out[fore] = (-bend, 0.0, 0.0)
    return out


def resolve(pose):
    """Solves the leg targets, grounds the pose, then solves the fist targets:
    (angles-only pose, hips position)."""
    out = dict(pose)
    for side in ("L", "R"):
        if "ik." + side in out:
            out = solve_leg(out, side)
    hips = hips_position(out)
    low = min(p[1] for p in sole_points(forward_kinematics(out, hips)))
    air = out.pop("air", 0.0)
    ox, oy, oz = out.get("hips", (0.0, 0.0, 0.0))
    out["hips"] = (ox, oy - low + air, oz)
    for side in ("L", "R"):
        if "fist." + side in out:
            out = solve_arm(out, side)
    hips = hips_position(out)
    out.pop("hips")
    return out, hips


def grounded_hips(pose):
    return resolve(pose)[1]


def tip(fk, bone):
    p, q = fk[bone]
    return v_add(p, q_rotate(q, rig.TIP[bone]))


# ---- easing and blending -----------------------------------------------------------------------

EASES = {
    "lin": lambda u: u,
    "io": lambda u: u * u * (3 - 2 * u),          # smooth start and stop
    "in": lambda u: u * u * u,                      # slow start, fast arrival: a snap
    "out": lambda u: 1 - (1 - u) ** 3,              # fast start, settling arrival
    "in2": lambda u: u * u,
    "out2": lambda u: 1 - (1 - u) ** 2,
}


def bake(pose, key):
    """The pose with one target ("ik.L", "fist.R", ...) replaced by the angles it solves to."""
    side = key[-1]
    bones = (["Thigh.", "Calve.", "Foot."] if key.startswith("ik.") else ["Arm.", "Forearm."])
    solved, _ = resolve(pose)
    out = dict(pose)
    out.pop(key)
    for b in bones:
        out[b + side] = solved[b + side]
    return out


def blend(a, b, u):
    """Pose between a and b, u in 0..1, entry by entry. A leg aimed by a target in both
    keeps a blended target (so a planted foot stays planted); otherwise both use angles."""
    for key in ("ik.L", "ik.R", "fist.L", "fist.R"):
        if (key in a) != (key in b):
            if key in a:
                a = bake(a, key)
            else:
                b = bake(b, key)
    out = {}
    for key in set(a) | set(b):
        if key == "air":
            va, vb = (a.get(key, 0.0),), (b.get(key, 0.0),)
            out[key] = va[0] + (vb[0] - va[0]) * u
            continue
        va = tuple(a.get(key, ()))
        vb = tuple(b.get(key, ()))
        n = max(len(va), len(vb), 3)
        va = va + (0.0,) * (n - len(va))
        vb = vb + (0.0,) * (n - len(vb))
        out[key] = tuple(x + (y - x) * u for x, y in zip(va, vb))
    return out
