#include "bench/physics/BaselineJoint.h"

#include <cmath>

namespace rf::bench::baseline {
namespace {

// Rotation vector (axis * angle) of a unit quaternion, taking the short way round.
btVector3 LogMap(btQuaternion q) {
  if (q.getW() < 0) q = -q;
  const btVector3 v(q.getX(), q.getY(), q.getZ());
  const btScalar s = v.length();
  if (s < btScalar(1e-6)) return v * 2;
  return v * (2 * std::atan2(s, q.getW()) / s);
}

btScalar WrapAngle(btScalar a) {
  while (a > SIMD_PI) a -= SIMD_2_PI;
  while (a < -SIMD_PI) a += SIMD_2_PI;
  return a;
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

void DriveJoint::AddRow(unsigned char kind, const btVector3& axis, btScalar error, btScalar lo,
                        btScalar hi, const Drive* drive) {
  Row& r = rows_[rowCount_++];
  r.axis = axis;
  r.error = error;
  r.lo = lo;
  r.hi = hi;
  r.kind = kind;
  r.drive = drive;
}

btMatrix3x3 DriveJoint::InverseInertia() const {
  return m_rbA.getInvInertiaTensorWorld() + m_rbB.getInvInertiaTensorWorld();
}

void DriveJoint::Eigen(btMatrix3x3& axes) const {
  btMatrix3x3 k = InverseInertia();
  axes.setIdentity();
  k.diagonalize(axes, btScalar(1e-4), 6);
}

void DriveJoint::getInfo1(btConstraintInfo1* info) {
  rowCount_ = 0;
  const Settings& s = settings_;
  const btTransform& ta = m_rbA.getWorldTransform();
  const btTransform& tb = m_rbB.getWorldTransform();
  const btQuaternion qa = ta.getRotation() * frameA_.getRotation();
  const btQuaternion qb = tb.getRotation() * frameB_.getRotation();
  const btMatrix3x3 basisB(qb);  // columns: B's joint axes in the world

  // Linear rows: the anchor of A held on (or within a box around) the anchor of B.
  relPosA_ = ta.getBasis() * frameA_.getOrigin();
  relPosB_ = tb.getBasis() * frameB_.getOrigin();
  const btVector3 d = (ta.getOrigin() + relPosA_) - (tb.getOrigin() + relPosB_);
  const bool allLocked = s.linear[0] == kLocked && s.linear[1] == kLocked && s.linear[2] == kLocked;
  for (int i = 0; i < 3; ++i) {
    if (s.linear[i] == kFree) continue;
    // All locked: world axes are as good as any and need no basis.
    const btVector3 n = allLocked ? btVector3(i == 0, i == 1, i == 2) : basisB.getColumn(i);
    const btScalar e = n.dot(d);
    if (s.linear[i] == kLocked) {
      AddRow(0, n, e, -SIMD_INFINITY, SIMD_INFINITY);
    } else if (e > s.linearLimit) {
      AddRow(0, n, e - s.linearLimit, -SIMD_INFINITY, 0);
    } else if (e < -s.linearLimit) {
      AddRow(0, n, e + s.linearLimit, 0, SIMD_INFINITY);
    }
  }

  // Angular limits, on the swing-twist split of A's frame relative to B's.
  const bool anyAngularLimit =
      s.angular[0] != kFree || s.angular[1] != kFree || s.angular[2] != kFree;
  if (anyAngularLimit) {
    const btQuaternion rel = (qb.inverse() * qa).normalized();
    if (s.angular[0] == kLocked && s.angular[1] == kLocked && s.angular[2] == kLocked) {
      const btVector3 e = basisB * LogMap(rel);
      btMatrix3x3 axes;
      Eigen(axes);
      for (int i = 0; i < 3; ++i) {
        const btVector3 u = axes.getColumn(i);
        AddRow(1, u, e.dot(u), -SIMD_INFINITY, SIMD_INFINITY);
      }
    } else {
      const btScalar w = rel.getW(), x = rel.getX(), y = rel.getY(), z = rel.getZ();
      const btScalar n2 = w * w + x * x;
      btScalar twist = 0;
      btVector3 swing(0, 0, 0);  // rotation vector of the swing, in B's joint frame
      if (n2 > btScalar(1e-12)) {
        const btScalar n = std::sqrt(n2);
        twist = WrapAngle(2 * std::atan2(x, w));
        // rel = swing * twist with the twist about X; the swing then has no X part.
        swing = LogMap(btQuaternion(0, (y * w - z * x) / n, (x * y + z * w) / n, n));
      } else {
        swing = LogMap(rel);
      }
      if (s.angular[0] != kFree) {
        const btVector3 twistAxis =
            (btMatrix3x3(qa).getColumn(0) + basisB.getColumn(0)).safeNormalize();
        if (s.angular[0] == kLocked)
          AddRow(1, twistAxis, twist, -SIMD_INFINITY, SIMD_INFINITY);
        else if (twist > s.highTwist)
          AddRow(1, twistAxis, twist - s.highTwist, -SIMD_INFINITY, 0);
        else if (twist < s.lowTwist)
          AddRow(1, twistAxis, twist - s.lowTwist, 0, SIMD_INFINITY);
      }
      const Motion my = s.angular[1], mz = s.angular[2];
      if (my == kLimited && mz == kLimited) {
        // An elliptical cone: one row along the swing when it leaves the ellipse.
        const btScalar len = std::sqrt(swing[1] * swing[1] + swing[2] * swing[2]);
        if (len > btScalar(1e-6)) {
          const btScalar cy = swing[1] / len, cz = swing[2] / len;
          const btScalar ly = btMax(s.swingY, btScalar(1e-4)), lz = btMax(s.swingZ, btScalar(1e-4));
          const btScalar limit = 1 / std::sqrt((cy / ly) * (cy / ly) + (cz / lz) * (cz / lz));
          if (len > limit) {
            const btVector3 axis = basisB.getColumn(1) * cy + basisB.getColumn(2) * cz;
            AddRow(1, axis, len - limit, -SIMD_INFINITY, 0);
          }
        }
      } else if (my == kLocked && mz == kLocked) {
        // Both swings locked: two rows in the plane that do not fight each other.
        const btVector3 e = basisB.getColumn(1) * swing[1] + basisB.getColumn(2) * swing[2];
        btVector3 u1, u2;
        Decouple(InverseInertia(), basisB.getColumn(1), basisB.getColumn(2), u1, u2);
        AddRow(1, u1, e.dot(u1), -SIMD_INFINITY, SIMD_INFINITY);
        AddRow(1, u2, e.dot(u2), -SIMD_INFINITY, SIMD_INFINITY);
      } else {
        const Motion m[2] = {my, mz};
        const btScalar lim[2] = {s.swingY, s.swingZ};
        for (int k = 0; k < 2; ++k) {
          const btScalar e = swing[k + 1];
          const btVector3 axis = basisB.getColumn(k + 1);
          if (m[k] == kLocked)
            AddRow(1, axis, e, -SIMD_INFINITY, SIMD_INFINITY);
          else if (m[k] == kLimited && e > lim[k])
            AddRow(1, axis, e - lim[k], -SIMD_INFINITY, 0);
          else if (m[k] == kLimited && e < -lim[k])
            AddRow(1, axis, e + lim[k], 0, SIMD_INFINITY);
        }
      }
    }
  }

  // Drives: the error rotation from the goal frame (B's joint frame turned by the goal) to
  // A's joint frame, split into its X part (twist drive) and its Y, Z parts (swing drive).
  const bool twistDrive = s.twistDrive.Active(), swingDrive = s.swingDrive.Active();
  if (twistDrive || swingDrive) {
    const btQuaternion goalFrame = qb * s.goal;
    const btVector3 r = LogMap((goalFrame.inverse() * qa).normalized());
    const btMatrix3x3 basisG(goalFrame);
    const btVector3 e = basisG * r;  // the error in the world
    const Drive& tw = s.twistDrive;
    const Drive& sw = s.swingDrive;
    if (tw.spring == sw.spring && tw.damper == sw.damper && tw.maxForce == sw.maxForce) {
      // One isotropic drive: rows along the axes where the bodies' turning does not couple,
      // so the solver meets the goal without fighting itself.
      btMatrix3x3 axes;
      Eigen(axes);
      for (int i = 0; i < 3; ++i) {
        const btVector3 u = axes.getColumn(i);
        AddRow(2, u, e.dot(u), 0, 0, &s.twistDrive);
      }
    } else {
      if (twistDrive) AddRow(2, basisG.getColumn(0), r[0], 0, 0, &s.twistDrive);
      if (swingDrive) {
        const btVector3 eyz = basisG.getColumn(1) * r[1] + basisG.getColumn(2) * r[2];
        btVector3 u1, u2;
        Decouple(InverseInertia(), basisG.getColumn(1), basisG.getColumn(2), u1, u2);
        AddRow(2, u1, eyz.dot(u1), 0, 0, &s.swingDrive);
        AddRow(2, u2, eyz.dot(u2), 0, 0, &s.swingDrive);
      }
    }
  }

  info->m_numConstraintRows = rowCount_;
  info->nub = 6 - rowCount_;
}

void DriveJoint::getInfo2(btConstraintInfo2* info) {
  const int skip = info->rowskip;
  const btScalar h = 1 / info->fps;
  const btScalar stiff = info->fps * info->erp;
  for (int i = 0; i < rowCount_; ++i) {
    const Row& r = rows_[i];
    gamma_[i] = 0;
    btScalar* j1l = info->m_J1linearAxis + i * skip;
    btScalar* j1a = info->m_J1angularAxis + i * skip;
    btScalar* j2l = info->m_J2linearAxis + i * skip;
    btScalar* j2a = info->m_J2angularAxis + i * skip;
    if (r.kind == 0) {
      const btVector3 ca = relPosA_.cross(r.axis), cb = relPosB_.cross(r.axis);
      for (int k = 0; k < 3; ++k) {
        j1l[k] = r.axis[k];
        j2l[k] = -r.axis[k];
        j1a[k] = ca[k];
        j2a[k] = -cb[k];
      }
    } else {
      for (int k = 0; k < 3; ++k) {
        j1a[k] = r.axis[k];
        j2a[k] = -r.axis[k];
      }
    }
    const int at = i * skip;
    if (r.kind != 2) {
      info->m_constraintError[at] = -stiff * r.error;
      info->m_lowerLimit[at] = r.lo;
      info->m_upperLimit[at] = r.hi;
      continue;
    }
    // Soft drive row (see the header): the velocity it asks for here, its softness for the
    // solver, which folds it into the row's effective mass.
    const Drive& dr = *r.drive;
    const btScalar c = h * (h * dr.spring + dr.damper);
    if (c <= 0) {
      info->m_lowerLimit[at] = 0;
      info->m_upperLimit[at] = 0;
      continue;
    }
    info->m_constraintError[at] = -r.error * (h * dr.spring) / c;
    gamma_[i] = 1 / c;
    const btScalar bound = std::isinf(dr.maxForce) ? SIMD_INFINITY : dr.maxForce * h;
    info->m_lowerLimit[at] = -bound;
    info->m_upperLimit[at] = bound;
  }
}

}  // namespace rf::bench::baseline

namespace rf::bench::baseline {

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
  btSequentialImpulseConstraintSolver::convertJoints(constraints, numConstraints, infoGlobal);
  // Rows lie in the pool constraint by constraint, in the order given.
  int row = 0;
  for (int i = 0; i < numConstraints; ++i) {
    const int rows = m_tmpConstraintSizesPool[i].m_numConstraintRows;
    if (rows > 0 && constraints[i]->getUserConstraintType() == DriveJoint::kUserType) {
      const auto* joint = static_cast<const DriveJoint*>(constraints[i]);
      for (int r = 0; r < rows; ++r) {
        const btScalar gamma = joint->Softness(r);
        btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[row + r];
        if (gamma <= 0 || c.m_jacDiagABInv <= 0) continue;
        // The row solves (K + gamma) * impulse = b instead of K * impulse = b.
        const btScalar k = 1 / c.m_jacDiagABInv;
        const btScalar inv = 1 / (k + gamma);
        c.m_rhs = c.m_rhs * k * inv;
        c.m_cfm = gamma * inv;
        c.m_jacDiagABInv = inv;
      }
    }
    row += rows;
  }
}

}  // namespace rf::bench::baseline
