#pragma once
// The constraint behind every joint (internal: it includes the physics library).
//
// One constraint does what a six-degree-of-freedom joint needs: rigid rows for locked linear
// axes, one-sided rows for linear and angular limits (only while a limit is reached), and soft
// rows for the angular drives. A drive is an implicit spring-damper toward a quaternion goal:
// with spring k, damper d and step h it asks for the relative angular velocity
// -k*theta/(h*k + d) and has the softness gamma = 1/(h*(h*k + d)), so that it solves
// (K + gamma) * impulse = b (K: its inverse effective inertia). The solution is the
// backward-Euler step of tau = -k*theta - d*omega: stable at any stiffness and mass ratio, with
// the drive's maximum force as the impulse bound of each axis.
//
// DriveSolver solves the locked linear axes as one 3x3 block and the three drive axes (along
// the goal frame) as another, so the coupling between the axes never slows the solver down, and
// it starts each step from the impulses of the last one (warm starting): a ragdoll holding its
// pose against gravity needs nearly the same impulses every step. The limit rows are solved one
// by one, from zero. The library's own row solver never sees these joints: use DriveJoint only
// with DriveSolver.
#include <btBulletDynamicsCommon.h>

namespace rf::detail {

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

  // ---- for DriveSolver ----------------------------------------------------------------------
  // Builds this step's blocks and rows from the bodies' poses and applies last step's impulses.
  // h: the step; erp: the share of a rigid row's error removed per step.
  void Prepare(btSolverBody& a, btSolverBody& b, btScalar h, btScalar erp);
  // One Gauss-Seidel sweep over the blocks and rows.
  void Solve(btSolverBody& a, btSolverBody& b);
  // The solver bodies found for this step (indices into the solver's pool).
  int solverA = -1, solverB = -1;

  // The library's row interface: no rows (DriveSolver solves the joint itself).
  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  // Up to three axes solved together: linear (at the anchors) or angular. Axes of the mask
  // that are off take no part; the impulse is kept per axis, for warm starting and bounds.
  struct Block {
    btMatrix3x3 axes;     // columns: the axes in the world
    btMatrix3x3 inverse;  // of the block's effective mass matrix plus the softness
    // How each body's angular velocity answers an impulse along the axes.
    btMatrix3x3 turnA, turnB;
    btVector3 bias, gamma, bound, mask;
    btVector3 impulse{0, 0, 0};  // along the axes, kept from step to step
    bool on = false;
  };
  // One scalar row of a limit (or of a lone locked angle), solved from zero each step.
  struct Row {
    btVector3 axis;          // world
    btVector3 crossA, crossB;  // linear rows: the anchors' lever arms crossed with the axis
    btScalar inverseMass, bias, lo, hi, impulse;
    bool linear;
  };
  void AddLinearRow(const btVector3& n, btScalar bias, btScalar lo, btScalar hi);
  void AddAngularRow(const btVector3& axis, btScalar bias, btScalar lo, btScalar hi);
  void ApplyLinear(btSolverBody& a, btSolverBody& b, const btVector3& p) const;
  void ApplyAngular(btSolverBody& a, btSolverBody& b, const btVector3& l) const;
  // An impulse along a block's axes.
  void ApplyBlock(const Block& k, btSolverBody& a, btSolverBody& b, const btVector3& step,
                  bool linear) const;

  btTransform frameA_, frameB_;
  Settings settings_;
  Block linear_, angular_;
  Row rows_[6];
  int rowCount_ = 0;
  // This step's lever arms and the bodies' inverse masses and inertias (zero for a body that
  // does not move), as the solver sees them.
  btVector3 relA_, relB_, invMassA_, invMassB_;
  btMatrix3x3 invInertiaA_, invInertiaB_;
  bool movesB_ = true;      // B answers impulses (not the world or a kinematic body)
  bool worldAxes_ = false;  // the linear block is along the world axes
  btScalar lastStep_ = 0;   // the step the kept impulses were found over
  // The sines of the half twist limits, for a test without an arctangent.
  btScalar lowTwistSeen_ = 1, highTwistSeen_ = -1, sinLowHalf_ = 0, sinHighHalf_ = 0;
};

// The sequential-impulse solver that solves DriveJoint itself (see above); other constraints go
// through the library's rows. It also drops manifolds that need no response (triggers): the
// world solves all bodies as one group, and on that path the library hands every manifold to
// the solver.
class DriveSolver final : public btSequentialImpulseConstraintSolver {
 public:
  // With room for a busy scene's contacts, so that a step rarely grows the solver's pools.
  DriveSolver();
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                      int numManifolds, btTypedConstraint** constraints, int numConstraints,
                      const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                      btDispatcher* dispatcher) override;

 protected:
  void convertJoints(btTypedConstraint** constraints, int numConstraints,
                     const btContactSolverInfo& infoGlobal) override;
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                btPersistentManifold** manifolds, int numManifolds,
                                btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& infoGlobal,
                                btIDebugDraw* debugDrawer) override;

 private:
  btAlignedObjectArray<btPersistentManifold*> responding_;
  btAlignedObjectArray<btTypedConstraint*> others_;
  struct Entry {
    DriveJoint* joint;
    int iterations;
  };
  btAlignedObjectArray<Entry> drives_;
};

}  // namespace rf::detail
