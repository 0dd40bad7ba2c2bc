#include "runtime/physics/detail/DriveJoint.h"

#include <cmath>

namespace rf::detail {
namespace {

// 2 * atan2(s, c) / s for a unit quaternion's sine part s (>= 0) and cosine part c (>= 0):
// below 60 degrees a short series of asin(s) / s, which is all a joint near its goal needs.
btScalar AngleOverSine(btScalar s2, btScalar c) {
  if (s2 < btScalar(0.25))
    return 2 * (1 + s2 * (btScalar(1.0 / 6) + s2 * (btScalar(3.0 / 40) + s2 * btScalar(5.0 / 112))));
  const btScalar s = std::sqrt(s2);
  return 2 * std::atan2(s, c) / s;
}

// Rotation vector (axis * angle) of a unit quaternion, taking the short way round.
btVector3 LogMap(btQuaternion q) {
  if (q.getW() < 0) q = -q;
  const btVector3 v(q.getX(), q.getY(), q.getZ());
  return v * AngleOverSine(v.length2(), q.getW());
}

// Two unit axes spanning the same plane as p and q (orthonormal) along which the rows do not
// disturb each other: the eigenvectors of the plane's part of K.
void Decouple(const btMatrix3x3& k, const btVector3& p, const btVector3& q, btVector3& u1,
              btVector3& u2) {
  const btVector3 kp = k * p, kq = k * q;
  const btScalar a = p.dot(kp), b = q.dot(kq), c = p.dot(kq);
  const btScalar t = btScalar(0.5) * std::atan2(2 * c, a - b);
  const btScalar ct = std::cos(t), st = std::sin(t);
  u1 = p * ct + q * st;
  u2 = q * ct - p * st;
}

// diag(f) * m * diag(f): an inverse inertia with frozen rotation axes taken out.
btMatrix3x3 Sandwich(const btMatrix3x3& m, const btVector3& f) {
  if (f == btVector3(1, 1, 1)) return m;
  btMatrix3x3 out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = m[i][j] * f[i] * f[j];
  return out;
}

// The cross-product matrix: Skew(r) * v == r.cross(v).
btMatrix3x3 Skew(const btVector3& r) {
  return btMatrix3x3(0, -r.z(), r.y(), r.z(), 0, -r.x(), -r.y(), r.x(), 0);
}

// m turned into the frame whose world axes are the columns of `axes`: axes^T * m * axes.
btMatrix3x3 InFrame(const btMatrix3x3& m, const btMatrix3x3& axes) {
  return axes.transposeTimes(m * axes);
}

// Masked-off axes become identity rows and columns, so the inverse leaves them alone; false
// when what is left cannot be inverted (neither body can move).
bool InvertMasked(btMatrix3x3 k, const btVector3& mask, btMatrix3x3& inverse) {
  for (int i = 0; i < 3; ++i) {
    if (mask[i] != 0) continue;
    for (int j = 0; j < 3; ++j) k[i][j] = k[j][i] = 0;
    k[i][i] = 1;
  }
  const btScalar det = k.determinant();
  if (!(std::fabs(det) > btScalar(1e-20))) return false;
  inverse = k.inverse();
  return true;
}

btVector3 Clamped(const btVector3& v, const btVector3& bound) {
  return btVector3(btClamped(v.x(), -bound.x(), bound.x()), btClamped(v.y(), -bound.y(), bound.y()),
                   btClamped(v.z(), -bound.z(), bound.z()));
}

btVector3 LinearVelocity(const btSolverBody& s) {
  return s.m_linearVelocity + s.m_externalForceImpulse + s.m_deltaLinearVelocity;
}
btVector3 AngularVelocity(const btSolverBody& s) {
  return s.m_angularVelocity + s.m_externalTorqueImpulse + s.m_deltaAngularVelocity;
}

}  // namespace

DriveJoint::DriveJoint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                       const btTransform& frameB, const Settings& settings)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b),
      frameA_(frameA),
      frameB_(frameB),
      settings_(settings) {
  setUserConstraintType(kUserType);
}

btQuaternion DriveJoint::RelativeRotation() const {
  const btQuaternion qa = m_rbA.getWorldTransform().getRotation() * frameA_.getRotation();
  const btQuaternion qb = m_rbB.getWorldTransform().getRotation() * frameB_.getRotation();
  return (qb.inverse() * qa).normalized();
}

void DriveJoint::Anchors(btVector3& a, btVector3& b) const {
  a = m_rbA.getWorldTransform() * frameA_.getOrigin();
  b = m_rbB.getWorldTransform() * frameB_.getOrigin();
}

void DriveJoint::getInfo1(btConstraintInfo1* info) {
  info->m_numConstraintRows = 0;
  info->nub = 6;
}

void DriveJoint::getInfo2(btConstraintInfo2*) {}

void DriveJoint::AddLinearRow(const btVector3& n, btScalar bias, btScalar lo, btScalar hi) {
  Row& r = rows_[rowCount_++];
  r.axis = n;
  r.crossA = relA_.cross(n);
  r.crossB = relB_.cross(n);
  const btScalar k = n.dot((invMassA_ + invMassB_) * n) + r.crossA.dot(invInertiaA_ * r.crossA) +
                     r.crossB.dot(invInertiaB_ * r.crossB);
  r.inverseMass = k > SIMD_EPSILON ? 1 / k : 0;
  r.bias = bias;
  r.lo = lo;
  r.hi = hi;
  r.impulse = 0;
  r.linear = true;
}

void DriveJoint::AddAngularRow(const btVector3& axis, btScalar bias, btScalar lo, btScalar hi) {
  Row& r = rows_[rowCount_++];
  r.axis = axis;
  const btScalar k = axis.dot((invInertiaA_ + invInertiaB_) * axis);
  r.inverseMass = k > SIMD_EPSILON ? 1 / k : 0;
  r.bias = bias;
  r.lo = lo;
  r.hi = hi;
  r.impulse = 0;
  r.linear = false;
}

inline void DriveJoint::ApplyLinear(btSolverBody& a, btSolverBody& b, const btVector3& p) const {
  a.m_deltaLinearVelocity += invMassA_ * p;
  a.m_deltaAngularVelocity += invInertiaA_ * relA_.cross(p);
  if (!movesB_) return;
  b.m_deltaLinearVelocity -= invMassB_ * p;
  b.m_deltaAngularVelocity -= invInertiaB_ * relB_.cross(p);
}

inline void DriveJoint::ApplyAngular(btSolverBody& a, btSolverBody& b, const btVector3& l) const {
  a.m_deltaAngularVelocity += invInertiaA_ * l;
  if (movesB_) b.m_deltaAngularVelocity -= invInertiaB_ * l;
}

inline void DriveJoint::ApplyBlock(const Block& k, btSolverBody& a, btSolverBody& b,
                                   const btVector3& step, bool linear) const {
  a.m_deltaAngularVelocity += k.turnA * step;
  if (linear) a.m_deltaLinearVelocity += invMassA_ * (worldAxes_ ? step : k.axes * step);
  if (!movesB_) return;
  b.m_deltaAngularVelocity -= k.turnB * step;
  if (linear) b.m_deltaLinearVelocity -= invMassB_ * (worldAxes_ ? step : k.axes * step);
}

void DriveJoint::Prepare(btSolverBody& a, btSolverBody& b, btScalar h, btScalar erp) {
  rowCount_ = 0;
  const Settings& s = settings_;
  const btScalar stiff = erp / h;
  // The kept impulses are forces over last step's length: a step of another length (the world
  // stepped in sub-steps of another size) starts from the same forces over its own.
  if (h != lastStep_) {
    const btScalar f = lastStep_ > 0 ? h / lastStep_ : 0;
    linear_.impulse *= f;
    angular_.impulse *= f;
    lastStep_ = h;
  }
  const btTransform& ta = m_rbA.getWorldTransform();
  const btTransform& tb = m_rbB.getWorldTransform();
  const btMatrix3x3 basisA = ta.getBasis() * frameA_.getBasis();  // columns: A's joint axes
  const btMatrix3x3 basisB = tb.getBasis() * frameB_.getBasis();  // columns: B's joint axes
  static const btMatrix3x3 kZero(0, 0, 0, 0, 0, 0, 0, 0, 0);
  invMassA_ = a.m_originalBody ? a.m_invMass : btVector3(0, 0, 0);
  invMassB_ = b.m_originalBody ? b.m_invMass : btVector3(0, 0, 0);
  invInertiaA_ = a.m_originalBody ? Sandwich(m_rbA.getInvInertiaTensorWorld(), a.m_angularFactor) : kZero;
  invInertiaB_ = b.m_originalBody ? Sandwich(m_rbB.getInvInertiaTensorWorld(), b.m_angularFactor) : kZero;
  const btMatrix3x3 invInertia = invInertiaA_ + invInertiaB_;
  movesB_ = b.m_originalBody && (invMassB_ != btVector3(0, 0, 0) || !(invInertiaB_ == kZero));

  // Linear: the anchor of A held on (or within a box around) the anchor of B. The locked axes
  // form one block; all locked, world axes are as good as any and need no basis.
  relA_ = ta.getBasis() * frameA_.getOrigin();
  relB_ = tb.getBasis() * frameB_.getOrigin();
  const btVector3 d = (ta.getOrigin() + relA_) - (tb.getOrigin() + relB_);
  const bool allLocked = s.linear[0] == kLocked && s.linear[1] == kLocked && s.linear[2] == kLocked;
  btVector3 lockMask(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    if (s.linear[i] == kLocked) {
      lockMask[i] = 1;
      continue;
    }
    if (s.linear[i] == kFree) continue;
    const btVector3 n = basisB.getColumn(i);
    const btScalar e = n.dot(d);
    if (e > s.linearLimit)
      AddLinearRow(n, -stiff * (e - s.linearLimit), -SIMD_INFINITY, 0);
    else if (e < -s.linearLimit)
      AddLinearRow(n, -stiff * (e + s.linearLimit), 0, SIMD_INFINITY);
  }
  Block& lin = linear_;
  lin.on = false;
  if (lockMask != btVector3(0, 0, 0)) {
    worldAxes_ = allLocked;
    lin.axes = allLocked ? btMatrix3x3::getIdentity() : basisB;
    const btMatrix3x3 sa = Skew(relA_), sb = Skew(relB_);
    // An impulse p at the anchors turns A by invInertiaA * (relA x p).
    lin.turnA = allLocked ? invInertiaA_ * sa : invInertiaA_ * sa * lin.axes;
    lin.turnB = allLocked ? invInertiaB_ * sb : invInertiaB_ * sb * lin.axes;
    const btVector3 m = invMassA_ + invMassB_;
    btMatrix3x3 k = sa.transposeTimes(invInertiaA_ * sa) + sb.transposeTimes(invInertiaB_ * sb);
    for (int i = 0; i < 3; ++i) k[i][i] += m[i];
    if (!allLocked) k = InFrame(k, lin.axes);
    lin.on = InvertMasked(k, lockMask, lin.inverse);
    if (lin.on) {
      lin.mask = lockMask;
      lin.bias = -stiff * (allLocked ? d : lin.axes.transpose() * d) * lockMask;
      lin.impulse *= lockMask;
      ApplyBlock(lin, a, b, lin.impulse, true);
    }
  }
  if (!lin.on) lin.impulse.setZero();

  Block& ang = angular_;
  ang.on = false;
  btQuaternion rel;
  basisB.transposeTimes(basisA).getRotation(rel);  // A's joint frame in B's
  if (rel.getW() < 0) rel = -rel;

  // Angular limits, on the swing-twist split of A's frame relative to B's. All three locked,
  // they are one rigid block along B's axes.
  const bool anyAngularLimit =
      s.angular[0] != kFree || s.angular[1] != kFree || s.angular[2] != kFree;
  const bool angularLocked =
      s.angular[0] == kLocked && s.angular[1] == kLocked && s.angular[2] == kLocked;
  if (angularLocked) {
    ang.axes = basisB;
    ang.gamma.setZero();
    ang.mask = btVector3(1, 1, 1);
    ang.bound = btVector3(SIMD_INFINITY, SIMD_INFINITY, SIMD_INFINITY);
    ang.on = InvertMasked(InFrame(invInertia, ang.axes), ang.mask, ang.inverse);
    ang.bias = -stiff * LogMap(rel);
  } else if (anyAngularLimit) {
    const btScalar w = rel.getW(), x = rel.getX(), y = rel.getY(), z = rel.getZ();
    const btScalar n2 = w * w + x * x;
    btScalar twist = 0;
    btVector3 swing(0, 0, 0);  // rotation vector of the swing, in B's joint frame
    btScalar n = 0;
    if (n2 > btScalar(1e-12)) {
      n = std::sqrt(n2);
      // rel = swing * twist with the twist about X; the swing then has no X part.
      swing = LogMap(btQuaternion(0, (y * w - z * x) / n, (x * y + z * w) / n, n));
    } else {
      swing = LogMap(rel);
    }
    if (s.angular[0] != kFree) {
      // With w >= 0 the twist is 2 * asin(x / n): beyond a limit exactly when the sine of half
      // of it is, so the arctangent is only taken for a reached limit.
      if (s.lowTwist != lowTwistSeen_ || s.highTwist != highTwistSeen_) {
        lowTwistSeen_ = s.lowTwist;
        highTwistSeen_ = s.highTwist;
        sinLowHalf_ = std::sin(btClamped(s.lowTwist, -SIMD_PI, SIMD_PI) / 2);
        sinHighHalf_ = std::sin(btClamped(s.highTwist, -SIMD_PI, SIMD_PI) / 2);
      }
      const btScalar sine = n > 0 ? x / n : 0;
      const bool locked = s.angular[0] == kLocked;
      if (locked || sine > sinHighHalf_ || sine < sinLowHalf_) {
        if (n > 0) twist = 2 * std::atan2(x, w);
        const btVector3 twistAxis = (basisA.getColumn(0) + basisB.getColumn(0)).safeNormalize();
        if (locked)
          AddAngularRow(twistAxis, -stiff * twist, -SIMD_INFINITY, SIMD_INFINITY);
        else if (twist > s.highTwist)
          AddAngularRow(twistAxis, -stiff * (twist - s.highTwist), -SIMD_INFINITY, 0);
        else if (twist < s.lowTwist)
          AddAngularRow(twistAxis, -stiff * (twist - s.lowTwist), 0, SIMD_INFINITY);
      }
    }
    const Motion my = s.angular[1], mz = s.angular[2];
    if (my == kLimited && mz == kLimited) {
      // An elliptical cone: one row along the swing when it leaves the ellipse.
      const btScalar len2 = swing[1] * swing[1] + swing[2] * swing[2];
      const btScalar ly = btMax(s.swingY, btScalar(1e-4)), lz = btMax(s.swingZ, btScalar(1e-4));
      // Inside the inner circle of the ellipse nothing more needs checking.
      const btScalar inner = btMin(ly, lz);
      if (len2 > inner * inner) {
        const btScalar len = std::sqrt(len2);
        const btScalar cy = swing[1] / len, cz = swing[2] / len;
        const btScalar limit = 1 / std::sqrt((cy / ly) * (cy / ly) + (cz / lz) * (cz / lz));
        if (len > limit) {
          const btVector3 axis = basisB.getColumn(1) * cy + basisB.getColumn(2) * cz;
          AddAngularRow(axis, -stiff * (len - limit), -SIMD_INFINITY, 0);
        }
      }
    } else if (my == kLocked && mz == kLocked) {
      // Both swings locked: two rows in the plane that do not fight each other.
      const btVector3 e = basisB.getColumn(1) * swing[1] + basisB.getColumn(2) * swing[2];
      btVector3 u1, u2;
      Decouple(invInertia, basisB.getColumn(1), basisB.getColumn(2), u1, u2);
      AddAngularRow(u1, -stiff * e.dot(u1), -SIMD_INFINITY, SIMD_INFINITY);
      AddAngularRow(u2, -stiff * e.dot(u2), -SIMD_INFINITY, SIMD_INFINITY);
    } else {
      const Motion m[2] = {my, mz};
      const btScalar lim[2] = {s.swingY, s.swingZ};
      for (int k = 0; k < 2; ++k) {
        const btScalar e = swing[k + 1];
        const btVector3 axis = basisB.getColumn(k + 1);
        if (m[k] == kLocked)
          AddAngularRow(axis, -stiff * e, -SIMD_INFINITY, SIMD_INFINITY);
        else if (m[k] == kLimited && e > lim[k])
          AddAngularRow(axis, -stiff * (e - lim[k]), -SIMD_INFINITY, 0);
        else if (m[k] == kLimited && e < -lim[k])
          AddAngularRow(axis, -stiff * (e + lim[k]), 0, SIMD_INFINITY);
      }
    }
  }

  // Drives: the error rotation from the goal frame (B's joint frame turned by the goal) to
  // A's joint frame, X part for the twist drive, Y and Z for the swing drive, along the goal
  // frame's axes and solved as one block.
  const bool twistDrive = s.twistDrive.Active(), swingDrive = s.swingDrive.Active();
  if (!angularLocked && (twistDrive || swingDrive)) {
    const btVector3 r = LogMap(s.goal.inverse() * rel);
    ang.axes = basisB * btMatrix3x3(s.goal);
    const Drive* drives[3] = {&s.twistDrive, &s.swingDrive, &s.swingDrive};
    btMatrix3x3 k = InFrame(invInertia, ang.axes);
    for (int i = 0; i < 3; ++i) {
      const Drive& dr = *drives[i];
      const btScalar c = h * (h * dr.spring + dr.damper);
      if (!dr.Active() || !(c > 0)) {
        ang.mask[i] = ang.gamma[i] = ang.bias[i] = ang.bound[i] = 0;
        continue;
      }
      ang.mask[i] = 1;
      ang.gamma[i] = 1 / c;
      ang.bias[i] = -r[i] * (h * dr.spring) / c;
      ang.bound[i] = std::isinf(dr.maxForce) ? SIMD_INFINITY : dr.maxForce * h;
      k[i][i] += ang.gamma[i];
    }
    ang.on = InvertMasked(k, ang.mask, ang.inverse);
  }
  if (ang.on) {
    ang.turnA = invInertiaA_ * ang.axes;
    ang.turnB = invInertiaB_ * ang.axes;
    ang.impulse = Clamped(ang.impulse * ang.mask, ang.bound);
    ApplyBlock(ang, a, b, ang.impulse, false);
  } else {
    ang.impulse.setZero();
  }
}

void DriveJoint::Solve(btSolverBody& a, btSolverBody& b) {
  if (linear_.on) {
    Block& lin = linear_;
    const btVector3 v = LinearVelocity(a) + AngularVelocity(a).cross(relA_) - LinearVelocity(b) -
                        AngularVelocity(b).cross(relB_);
    const btVector3 along = worldAxes_ ? v : lin.axes.transpose() * v;
    const btVector3 step = lin.inverse * ((lin.bias - along) * lin.mask);
    lin.impulse += step;
    ApplyBlock(lin, a, b, step, true);
  }
  for (int i = 0; i < rowCount_; ++i) {
    Row& r = rows_[i];
    btScalar v;
    if (r.linear) {
      v = r.axis.dot(LinearVelocity(a) - LinearVelocity(b)) + r.crossA.dot(AngularVelocity(a)) -
          r.crossB.dot(AngularVelocity(b));
    } else {
      v = r.axis.dot(AngularVelocity(a) - AngularVelocity(b));
    }
    const btScalar next = btClamped(r.impulse + r.inverseMass * (r.bias - v), r.lo, r.hi);
    const btScalar step = next - r.impulse;
    r.impulse = next;
    if (r.linear)
      ApplyLinear(a, b, r.axis * step);
    else
      ApplyAngular(a, b, r.axis * step);
  }
  if (angular_.on) {
    Block& ang = angular_;
    const btVector3 w = ang.axes.transpose() * (AngularVelocity(a) - AngularVelocity(b));
    const btVector3 step = ang.inverse * ((ang.bias - w - ang.gamma * ang.impulse) * ang.mask);
    const btVector3 next = Clamped(ang.impulse + step, ang.bound);
    ApplyBlock(ang, a, b, next - ang.impulse, false);
    ang.impulse = next;
  }
}

}  // namespace rf::detail

namespace rf::detail {

DriveSolver::DriveSolver() {
  constexpr int kContacts = 512;
  m_tmpSolverBodyPool.reserve(kContacts);
  m_tmpSolverContactConstraintPool.reserve(kContacts);
  m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
  m_tmpSolverContactRollingFrictionConstraintPool.reserve(kContacts);
  m_orderTmpConstraintPool.reserve(2 * kContacts);
  m_orderFrictionConstraintPool.reserve(2 * kContacts);
  responding_.reserve(kContacts);
}

btScalar DriveSolver::solveGroup(btCollisionObject** bodies, int numBodies,
                                 btPersistentManifold** manifolds, int numManifolds,
                                 btTypedConstraint** constraints, int numConstraints,
                                 const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                 btDispatcher* dispatcher) {
  responding_.resize(0);
  for (int i = 0; i < numManifolds; ++i) {
    btPersistentManifold* m = manifolds[i];
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) continue;
    responding_.push_back(m);
  }
  return btSequentialImpulseConstraintSolver::solveGroup(
      bodies, numBodies, responding_.size() ? &responding_[0] : nullptr, responding_.size(),
      constraints, numConstraints, info, debugDrawer, dispatcher);
}

void DriveSolver::convertJoints(btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& infoGlobal) {
  others_.resize(0);
  drives_.resize(0);
  for (int i = 0; i < numConstraints; ++i) {
    btTypedConstraint* c = constraints[i];
    if (c->getUserConstraintType() != DriveJoint::kUserType) {
      others_.push_back(c);
      continue;
    }
    auto* joint = static_cast<DriveJoint*>(c);
    joint->internalSetAppliedImpulse(0);
    if (!joint->isEnabled()) continue;
    // Finding the solver bodies may grow the pool, so all are found before any is used.
    joint->solverA = getOrInitSolverBody(joint->getRigidBodyA(), infoGlobal.m_timeStep);
    joint->solverB = getOrInitSolverBody(joint->getRigidBodyB(), infoGlobal.m_timeStep);
    const int own = joint->getOverrideNumSolverIterations();
    const int iterations = own > 0 ? own : infoGlobal.m_numIterations;
    if (own > m_maxOverrideNumSolverIterations) m_maxOverrideNumSolverIterations = own;
    drives_.push_back({joint, iterations});
  }
  btSequentialImpulseConstraintSolver::convertJoints(others_.size() ? &others_[0] : nullptr,
                                                     others_.size(), infoGlobal);
  for (int i = 0; i < drives_.size(); ++i) {
    DriveJoint& j = *drives_[i].joint;
    j.Prepare(m_tmpSolverBodyPool[j.solverA], m_tmpSolverBodyPool[j.solverB],
              infoGlobal.m_timeStep, infoGlobal.m_erp);
  }
}

btScalar DriveSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint**, int,
                                           const btContactSolverInfo& infoGlobal,
                                           btIDebugDraw* debugDrawer) {
  bool moved = false;
  for (int i = 0; i < drives_.size(); ++i) {
    if (iteration >= drives_[i].iterations) continue;
    DriveJoint& j = *drives_[i].joint;
    j.Solve(m_tmpSolverBodyPool[j.solverA], m_tmpSolverBodyPool[j.solverB]);
    moved = true;
  }
  const btScalar residual = btSequentialImpulseConstraintSolver::solveSingleIteration(
      iteration, bodies, numBodies, manifolds, numManifolds,
      others_.size() ? &others_[0] : nullptr, others_.size(), infoGlobal, debugDrawer);
  // The library stops iterating once the residual it sees reaches its threshold; the joints
  // here always take their full count.
  return moved ? btMax(residual, SIMD_INFINITY) : residual;
}

}  // namespace rf::detail
