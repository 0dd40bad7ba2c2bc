/*
 * Rebuilds a world through the public create calls, then reaches into the world's internals for
 * what those calls cannot carry over. Bodies come first, colliders and joints next, since both
 * look up their new body by the source's slot number. The baseline swap changes the Bullet world's
 * constraint list and solver pointer, and its destructor undoes both. The checks read the world's
 * own joints, which still follow the bodies while the twins are solved, so one measure serves both
 * sides.
 */
#include "bench/physics/WorldCopy.h"

#include <cmath>
#include <limits>

#include "runtime/physics/detail/WorldImpl.h"

namespace rf::bench {

using namespace rf::detail;

std::unique_ptr<PhysicsWorld> CopyWorld(const PhysicsWorld& source) {
  // Brings every body's shape and centre of mass up to date before they are read.
  (void)source.StateHash();
  const PhysicsWorld::Impl& s = source.Internals();
  auto copy = std::make_unique<PhysicsWorld>(PhysicsSettings{.gravity = source.Gravity()});
  PhysicsWorld::Impl& d = copy->Internals();

  // Maps a source slot to the copy's id. Dead slots keep a default id, and the copy's own
  // numbering need not match the source's.
  std::vector<BodyId> bodies(s.bodies.size());
  for (size_t i = 0; i < s.bodies.size(); ++i) {
    const BodySlot& b = s.bodies[i];
    if (!b.live) continue;
    // Bullet holds a body's transform at its centre of mass, so the pose goes through OriginPose
    // and not straight from `rb`.
    const btTransform origin = s.OriginPose(b);
    BodyDesc desc;
    desc.position = ToGlm(origin.getOrigin());
    desc.rotation = ToGlm(origin.getRotation());
    desc.mass = b.mass;
    desc.drag = b.drag;
    desc.angularDrag = b.angularDrag;
    desc.useGravity = b.useGravity;
    desc.kinematic = b.kinematic;
    desc.freezePosition = b.freezePosition;
    desc.freezeRotation = b.freezeRotation;
    desc.solverIterations = b.solverIterations;
    desc.velocitySolverIterations = b.velocityIterations;
    desc.continuous = b.continuous;
    desc.velocity = ToGlm(b.rb->getLinearVelocity());
    desc.angularVelocity = ToGlm(b.rb->getAngularVelocity());
    bodies[i] = copy->CreateBody(desc);
  }

  std::vector<ColliderId> colliders(s.colliders.size());
  for (size_t i = 0; i < s.colliders.size(); ++i) {
    const ColliderSlot& c = s.colliders[i];
    if (!c.live) continue;
    ColliderDesc desc = c.desc;
    desc.body = c.body == kNone ? BodyId{} : bodies[c.body];
    if (desc.shape == ShapeType::Mesh) {
      for (const btVector3& v : c.meshVertices) desc.vertices.push_back(ToGlm(v));
      for (int k : c.meshIndices) desc.indices.push_back(uint32_t(k));
    }
    colliders[i] = copy->CreateCollider(desc);
    copy->SetUserData(colliders[i], c.userData);
  }
  // Each key packs two source collider slots, one in each half: 0x0000000300000007 pairs slots 3
  // and 7.
  for (uint64_t key : s.ignored) copy->IgnoreCollision(colliders[key >> 32], colliders[key & 0xffffffffu]);

  for (const JointSlot& j : s.joints) {
    if (!j.live) continue;
    JointDesc desc = j.desc;
    desc.body = bodies[j.bodyA];
    desc.connectedBody = j.bodyB == kNone ? BodyId{} : bodies[j.bodyB];
    desc.autoConfigureConnectedAnchor = false;
    const JointId id = copy->CreateJoint(desc);
    if (!id) continue;
    // The rest frames of the source's creation, not of this pose.
    JointSlot& t = d.joints[id.index];
    t.localA = j.localA;
    t.localB = j.localB;
    t.constraint->SetFrames(j.constraint->FrameA(), j.constraint->FrameB());
    // The live settings hold the goal and drives as they stand now, which the creation description
    // need not.
    t.constraint->settings() = j.constraint->settings();
  }
  return copy;
}

namespace {
baseline::DriveJoint::Drive ToBaseline(const DriveJoint::Drive& d) { return {d.spring, d.damper, d.maxForce}; }

baseline::DriveJoint::Settings ToBaseline(const DriveJoint::Settings& s) {
  baseline::DriveJoint::Settings b;
  for (int i = 0; i < 3; ++i) {
    // The cast goes by number, so both Motion enums must list their values in the same order.
    b.linear[i] = static_cast<baseline::DriveJoint::Motion>(s.linear[i]);
    b.angular[i] = static_cast<baseline::DriveJoint::Motion>(s.angular[i]);
  }
  b.linearLimit = s.linearLimit;
  b.lowTwist = s.lowTwist;
  b.highTwist = s.highTwist;
  b.swingY = s.swingY;
  b.swingZ = s.swingZ;
  b.twistDrive = ToBaseline(s.twistDrive);
  b.swingDrive = ToBaseline(s.swingDrive);
  b.goal = s.goal;
  return b;
}
}  // namespace

BaselineJoints::BaselineJoints(PhysicsWorld& world) : world_(world) {
  (void)world.StateHash();
  PhysicsWorld::Impl& w = world.Internals();
  // Must precede the loop, which copies each joint's iteration override to its twin.
  w.RecountIterations();
  w.world->setConstraintSolver(&solver_);
  for (uint32_t i = 0; i < w.joints.size(); ++i) {
    JointSlot& j = w.joints[i];
    if (!j.live) continue;
    DriveJoint& own = *j.constraint;
    w.world->removeConstraint(&own);
    auto twin = std::make_unique<baseline::DriveJoint>(own.getRigidBodyA(), own.getRigidBodyB(), own.FrameA(),
                                                      own.FrameB(), ToBaseline(own.settings()));
    twin->setOverrideNumSolverIterations(own.getOverrideNumSolverIterations());
    // Bullet keeps only a raw pointer, so the twin stays owned by `joints_`. With false, Bullet
    // doesn't stop the linked bodies from colliding.
    w.world->addConstraint(twin.get(), false);
    joints_.push_back({i, &own, std::move(twin)});
  }
  live_ = joints_.size();
}

bool BaselineJoints::Sync() {
  PhysicsWorld::Impl& w = world_.Internals();
  if (w.iterationsDirty) w.RecountIterations();
  size_t live = 0;
  for (const JointSlot& j : w.joints) live += j.live;
  // The count alone misses a swap: one joint destroyed and another created leaves 10 at 10. The
  // loop therefore also compares each pair's slot and constraint pointer.
  if (live != live_) return false;
  for (Pair& p : joints_) {
    const JointSlot& j = w.joints[p.slot];
    if (!j.live || j.constraint.get() != p.own) return false;
    p.twin->settings() = ToBaseline(j.constraint->settings());
    p.twin->SetFrames(j.constraint->FrameA(), j.constraint->FrameB());
    p.twin->setOverrideNumSolverIterations(j.constraint->getOverrideNumSolverIterations());
  }
  return true;
}

BaselineJoints::~BaselineJoints() {
  PhysicsWorld::Impl& w = world_.Internals();
  // The twins leave the world before `joints_` frees them. `own` is only compared below, never
  // dereferenced, as its joint may be gone.
  for (Pair& p : joints_) w.world->removeConstraint(p.twin.get());
  // Joints made meanwhile are in the library's world already.
  for (Pair& p : joints_)
    if (w.joints[p.slot].live && w.joints[p.slot].constraint.get() == p.own)
      w.world->addConstraint(w.joints[p.slot].constraint.get(), false);
  // `solver_` dies with this object, so the world must point back at its own solver first.
  w.world->setConstraintSolver(w.solver.get());
}

void WorldCheck::Mark(const PhysicsWorld& world) {
  const PhysicsWorld::Impl& w = world.Internals();
  heights_.assign(w.bodies.size(), std::numeric_limits<float>::quiet_NaN());
  for (size_t i = 0; i < w.bodies.size(); ++i)
    if (w.bodies[i].live && !w.bodies[i].kinematic) heights_[i] = w.bodies[i].rb->getWorldTransform().getOrigin().y();
}

// Without a Mark, `heights_` is empty and sink stays 0, leaving a check of the joints alone.
JointCheck WorldCheck::Read(const PhysicsWorld& world) const {
  const PhysicsWorld::Impl& w = world.Internals();
  JointCheck r;
  int driven = 0, locked = 0, moving = 0;
  for (const JointSlot& j : w.joints) {
    if (!j.live) continue;
    const DriveJoint& c = *j.constraint;
    const DriveJoint::Settings& s = c.settings();
    if (s.twistDrive.Active() || s.swingDrive.Active()) {
      // A quaternion and its negative are the same rotation, hence the absolute value. A dot of
      // 0.9962 gives 2 * acos = about 10 degrees; the min keeps rounding above 1 from yielding
      // NaN.
      const btScalar dot = std::fabs(c.RelativeRotation().dot(s.goal.normalized()));
      r.poseErrorDeg += 2 * std::acos(std::min<btScalar>(1, dot)) * 180 / SIMD_PI;
      ++driven;
    }
    if (s.linear[0] == DriveJoint::kLocked && s.linear[1] == DriveJoint::kLocked && s.linear[2] == DriveJoint::kLocked) {
      btVector3 a, b;
      c.Anchors(a, b);
      r.anchorGap += (a - b).length();
      ++locked;
    }
  }
  for (size_t i = 0; i < heights_.size() && i < w.bodies.size(); ++i) {
    if (std::isnan(heights_[i]) || !w.bodies[i].live) continue;
    // Positive means lower: marked at 1.00 and now at 0.97 adds 0.03, while a body that rose
    // subtracts.
    r.sink += heights_[i] - w.bodies[i].rb->getWorldTransform().getOrigin().y();
    ++moving;
  }
  if (driven) r.poseErrorDeg /= driven;
  if (locked) r.anchorGap /= locked;
  if (moving) r.sink /= moving;
  return r;
}

}  // namespace rf::bench
