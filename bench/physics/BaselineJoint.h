#pragma once
// The drive joint and its solver as they stood before the block solver, kept beside the new
// ones so that the physics benchmark measures both in one run (Bullet is included directly).
//
// One constraint does what a six-degree-of-freedom joint needs: rigid rows for locked linear
// axes, one-sided rows for linear and angular limits (only while a limit is reached), and soft
// rows for the angular drives. A drive row is an implicit spring-damper toward a quaternion
// goal: with spring k, damper d and step h it asks for the relative angular velocity
// -k*theta/(h*k + d) and has the softness gamma = 1/(h*(h*k + d)), so that the row solves
// (K + gamma) * impulse = b (K: its inverse effective inertia). The solution is the
// backward-Euler step of tau = -k*theta - d*omega: stable at any stiffness and mass ratio, one
// row per driven axis, with the drive's maximum force as the row's impulse bound.
//
// The library's solver mixes softness in a way that diverges once gamma exceeds K (weak drives
// on light bodies), so DriveSolver rewrites the drive rows after set-up into a plain
// Gauss-Seidel step of the softened row. Use DriveJoint only with DriveSolver.
#include <btBulletDynamicsCommon.h>

namespace rf::bench::baseline {

class DriveJoint final : public btTypedConstraint {
 public:
  enum Motion : unsigned char { kLocked, kLimited, kFree };
  struct Drive {
    btScalar spring = 0, damper = 0, maxForce = SIMD_INFINITY;
    bool Active() const { return spring > 0 || damper > 0; }
  };
  struct Settings {
    Motion linear[3] = {kLocked, kLocked, kLocked};
    Motion angular[3] = {kFree, kFree, kFree};
    btScalar linearLimit = 0;
    btScalar lowTwist = -SIMD_HALF_PI, highTwist = SIMD_HALF_PI;  // radians, about X
    btScalar swingY = SIMD_HALF_PI, swingZ = SIMD_HALF_PI;        // radians
    Drive twistDrive, swingDrive;
    btQuaternion goal = btQuaternion::getIdentity();  // unit; relative rotation to reach
  };

  // frameA / frameB: the joint frame in each rigid body's own (centre-of-mass) frame. The
  // two must coincide in the world at the rest pose.
  DriveJoint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
             const Settings& settings);

  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  void SetFrames(const btTransform& frameA, const btTransform& frameB) {
    frameA_ = frameA;
    frameB_ = frameB;
  }
  const btTransform& FrameA() const { return frameA_; }
  const btTransform& FrameB() const { return frameB_; }
  // A's joint frame relative to B's joint frame (identity at rest).
  btQuaternion RelativeRotation() const;
  // The anchor points of both sides in the world.
  void Anchors(btVector3& a, btVector3& b) const;

  static constexpr int kUserType = 0x52464a31;
  // The softness of row i of the last set-up (0: a rigid row).
  btScalar Softness(int i) const { return gamma_[i]; }

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  struct Row {
    btVector3 axis;  // world
    btScalar error;  // position error to remove (rigid rows) or drive target speed source
    btScalar lo, hi;
    unsigned char kind;  // 0 linear rigid, 1 angular rigid, 2 angular drive
    const Drive* drive;
  };
  // The pair's inverse inertia in the world, and its eigenvectors (columns of axes).
  btMatrix3x3 InverseInertia() const;
  void Eigen(btMatrix3x3& axes) const;
  void AddRow(unsigned char kind, const btVector3& axis, btScalar error, btScalar lo, btScalar hi,
              const Drive* drive = nullptr);

  btTransform frameA_, frameB_;
  Settings settings_;
  // Filled by getInfo1 and written out by getInfo2 in the same solver set-up.
  Row rows_[9];
  btScalar gamma_[9] = {};
  int rowCount_ = 0;
  btVector3 relPosA_, relPosB_;
};

// The sequential-impulse solver with the drive rows of DriveJoint made well-behaved. It also
// drops manifolds that need no response (triggers): the world solves all bodies as one group,
// and on that path the library hands every manifold to the solver.
class DriveSolver final : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                      int numManifolds, btTypedConstraint** constraints, int numConstraints,
                      const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                      btDispatcher* dispatcher) override;

 protected:
  void convertJoints(btTypedConstraint** constraints, int numConstraints,
                     const btContactSolverInfo& infoGlobal) override;

 private:
  btAlignedObjectArray<btPersistentManifold*> responding_;
};

}  // namespace rf::bench::baseline
