/*
 * Wraps a Bullet dynamics world behind handles for bodies, colliders and joints: a handle is a
 * slot index plus a generation, which goes up when the slot is freed, so old handles stop
 * matching. Solid colliders on a body share its rigid body; triggers and bodiless colliders get a
 * collision object of their own. Changing a solid collider marks its body dirty, and RebuildBody
 * remakes shape, mass and joint frames at the next lookup through Body or in RebuildDirty. Bullet
 * poses a body at its mass centre while callers use the body's origin, and BodySlot::com converts
 * between them.
 */
#include "runtime/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "runtime/physics/detail/WorldImpl.h"

namespace rf {

using namespace detail;

namespace {

// Parts of compound bodies are filtered here, since the broadphase only sees whole bodies.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  // Shapes made here carry their Impl as user pointer and their collider slot as user index, so
  // this plain function can find the right world by itself. A shape without a world, or with an
  // index below 0, is let through.
  const auto* world = static_cast<const PhysicsWorld::Impl*>(b->getUserPointer());
  if (!world) world = static_cast<const PhysicsWorld::Impl*>(a->getUserPointer());
  if (!world || a->getUserIndex() < 0 || b->getUserIndex() < 0) return true;
  return !world->Ignored(uint32_t(a->getUserIndex()), uint32_t(b->getUserIndex()));
}

// The hooks are globals of the library, shared by every world in the process. One that is already
// set is left in place, so building a second world changes nothing.
void InstallChildFilters() {
  if (!gCompoundChildShapePairCallback) gCompoundChildShapePairCallback = ChildPairAllowed;
  if (!gCompoundCompoundChildShapePairCallback)
    gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
}

// Takes a quaternion of any length. One too short to divide by, or with a NaN in it, gives no
// rotation.
btTransform Pose(glm::vec3 p, glm::quat q) {
  const float len = glm::length(q);
  btQuaternion bq = len > 1e-6f ? ToBt(q / len) : btQuaternion::getIdentity();
  return btTransform(bq, ToBt(p));
}

// A unit quaternion from an authored one: any length, zero meaning identity.
btQuaternion Normalised(glm::quat q) {
  const float len = glm::length(q);
  // The test is written as a negation so that a NaN length, which fails every comparison, also
  // ends up as identity.
  if (!(len > 1e-6f) || !std::isfinite(len)) return btQuaternion::getIdentity();
  return ToBt(q / len);
}

// The joint frame from an axis and a secondary axis: X along the axis, Y toward the secondary.
btMatrix3x3 JointBasis(glm::vec3 axis, glm::vec3 secondary) {
  btVector3 x = ToBt(axis);
  // A zero axis cannot be normalised, so X stands in for it.
  if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = ToBt(secondary);
  // Takes the part along x out of y, leaving the two at right angles. With axis (1, 0, 0) and
  // secondary (1, 1, 0) the dot product is 1, so y becomes (0, 1, 0) and z below is (0, 0, 1).
  y -= x * x.dot(y);
  // A secondary axis that is zero or parallel to x leaves nothing after the subtraction, so some
  // perpendicular direction is picked instead.
  if (y.length2() < 1e-12f) {
    btVector3 z;
    btPlaneSpace1(x, y, z);
  }
  y.normalize();
  const btVector3 z = x.cross(y);
  // The constructor takes its numbers row by row, so they are interleaved here to make x, y and z
  // the columns of the matrix.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// RebuildBody uses these volumes as weights, which amounts to one density for all parts of a body.
// A capsule is a sphere plus a cylinder: radius 0.5 and height 2 leave a cylinder of 1, giving
// 0.524 + 0.785 = 1.309. Planes and meshes fall to the default, but CreateCollider keeps them off
// bodies.
float Volume(const ColliderDesc& d) {
  switch (d.shape) {
    case ShapeType::Box: return std::max(d.size.x * d.size.y * d.size.z, 1e-6f);
    case ShapeType::Sphere: return 4.18879f * d.radius * d.radius * d.radius;
    case ShapeType::Capsule: {
      const float r = d.radius, cyl = std::max(d.height - 2 * r, 0.0f);
      return 4.18879f * r * r * r + 3.14159f * r * r * cyl;
    }
    default: return 1;
  }
}

DriveJoint::Motion ToMotion(JointMotion m) {
  return m == JointMotion::Locked ? DriveJoint::kLocked
         : m == JointMotion::Limited ? DriveJoint::kLimited
                                     : DriveJoint::kFree;
}

DriveJoint::Drive ToDrive(const JointDrive& d) {
  DriveJoint::Drive out;
  out.spring = std::max(0.0f, d.positionSpring);
  out.damper = std::max(0.0f, d.positionDamper);
  // The comparison also turns a NaN into 0, as it does a negative force.
  out.maxForce = d.maximumForce >= 0 ? d.maximumForce : 0;
  return out;
}

// Raises a slot's flag and queues the slot, once until the queue is worked off.
void QueueOnce(bool& flag, std::vector<uint32_t>& queue, uint32_t index) {
  if (flag) return;
  flag = true;
  queue.push_back(index);
}

// Hands out a freed slot before growing the list. A reused slot keeps its old contents and its
// raised generation, so the caller must set each field it relies on. Growing may move the slots,
// which invalidates pointers and references into the same list.
template <class Slot>
uint32_t Allocate(std::vector<Slot>& slots, std::vector<uint32_t>& freeList, uint32_t firstGeneration) {
  if (!freeList.empty()) {
    const uint32_t i = freeList.back();
    freeList.pop_back();
    return i;
  }
  slots.emplace_back();
  slots.back().generation = firstGeneration;
  return uint32_t(slots.size() - 1);
}

}  // namespace

namespace detail {

// Converts the authored joint, in degrees and with limits in either order, to what DriveJoint
// reads: radians, sorted and without negative sizes.
DriveJoint::Settings ToSettings(const JointDesc& d) {
  DriveJoint::Settings s;
  s.linear[0] = ToMotion(d.xMotion);
  s.linear[1] = ToMotion(d.yMotion);
  s.linear[2] = ToMotion(d.zMotion);
  s.angular[0] = ToMotion(d.angularXMotion);
  s.angular[1] = ToMotion(d.angularYMotion);
  s.angular[2] = ToMotion(d.angularZMotion);
  s.linearLimit = std::max(0.0f, d.linearLimit);
  // The twist limits may come in swapped: low 20 and high -45 give -45 degrees (-0.785) here and
  // 20 degrees (0.349) below. The swing limits have one number per axis, so just its size counts.
  s.lowTwist = btRadians(std::min(d.lowAngularXLimit, d.highAngularXLimit));
  s.highTwist = btRadians(std::max(d.lowAngularXLimit, d.highAngularXLimit));
  s.swingY = btRadians(std::fabs(d.angularYLimit));
  s.swingZ = btRadians(std::fabs(d.angularZLimit));
  s.twistDrive = ToDrive(d.angularXDrive);
  s.swingDrive = ToDrive(d.angularYZDrive);
  // The drives hold the body at the inverse of the target, in the joint frame.
  s.goal = Normalised(d.targetRotation).inverse();
  return s;
}

// Remembers where the library put the body in its list of non-static bodies, so that
// removeRigidBody need not search. The library appends, so checking the last entry is enough; a
// body it left off the list gets -1.
void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  const int last = m_nonStaticRigidBodies.size() - 1;
  body->setUserIndex3(last >= 0 && m_nonStaticRigidBodies[last] == body ? last : -1);
}

// Removes in constant time by moving the last entry into the gap. Taking B from [A, B, C, D] gives
// [A, D, C], and D's stored index becomes 1. It goes straight to btCollisionWorld at the end,
// because the discrete world's own removal would search the list again.
void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  const int i = body->getUserIndex3();
  // The stored index is checked against the list before it is used; if it does not match, the
  // search below still finds the body.
  if (i >= 0 && i < m_nonStaticRigidBodies.size() && m_nonStaticRigidBodies[i] == body) {
    const int last = m_nonStaticRigidBodies.size() - 1;
    m_nonStaticRigidBodies.swap(i, last);
    m_nonStaticRigidBodies[i]->setUserIndex3(i);
    m_nonStaticRigidBodies.pop_back();
  } else {
    m_nonStaticRigidBodies.remove(body);
  }
  // Comes after the swap, since a body that was itself last has just had its index written again.
  body->setUserIndex3(-1);
  btCollisionWorld::removeCollisionObject(body);
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  // Contacts left from the last step must still be released, even if no body asks for swept motion
  // any more. Otherwise the pass is worth running just when some body has a motion threshold, and
  // the scan stops at the first one.
  bool needed = m_predictiveManifolds.size() > 0;
  for (int i = 0; !needed && i < m_nonStaticRigidBodies.size(); ++i)
    needed = m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() > 0;
  if (!needed) return;
  // As the library's own pass, but last step's list is emptied with its room kept: the library
  // frees it every step, so a step with a predicted contact allocated it again.
  for (int i = 0; i < m_predictiveManifolds.size(); ++i)
    m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
  m_predictiveManifolds.resize(0);
  if (m_nonStaticRigidBodies.size() > 0)
    createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), timeStep);
}

// An installed filter replaces the library's own group and mask test, so that test is repeated
// here. Both sides must accept each other before the finer rules in ShouldCollide are asked.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  return world->ShouldCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
}

}  // namespace detail

// ---- Impl -----------------------------------------------------------------------------------

void InstallContactCallbacks();

// Builds the Bullet parts in order of need: the dispatcher takes the configuration, and the world
// takes all four parts by plain pointer.
PhysicsWorld::Impl::Impl(const PhysicsSettings& settings) {
  InstallChildFilters();
  InstallContactCallbacks();
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<DriveSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
  world->setGravity(ToBt(settings.gravity));
  // Static things have their boxes refreshed when they are moved, not every step.
  world->setForceUpdateAllAabbs(false);
  // Bodies never sleep, so islands buy nothing; and finding each island's joints scans the
  // whole joint list per island, which grows with the square of the ragdolls in the scene.
  world->getSimulationIslandManager()->setSplitIslands(false);
  // The filter and the shapes hold this address, so an Impl must stay where it was built.
  // StartAfresh therefore makes a new one rather than reassigning the old.
  filter.world = this;
  world->getPairCache()->setOverlapFilterCallback(&filter);
  // Index -1 marks the shape as no collider, so ColliderOf gives kNone for a body that has no
  // solid collider.
  emptyShape.setUserIndex(-1);
  emptyShape.setUserPointer(this);
  // Room for a busy scene's contacts, so the reports of a step rarely need to grow.
  constexpr size_t kContacts = 256;
  touching.reserve(kContacts);
  scratchTouching.reserve(kContacts);
  previousKeys.reserve(kContacts);
  starts.reserve(kContacts);
  contactEvents.reserve(kContacts);
  triggerEvents.reserve(kContacts);
}

// The world points at these objects without owning them, so they leave it before the slots free
// them. Joints go first because they refer to the bodies at their ends.
PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints)
    if (j.live) world->removeConstraint(j.constraint.get());
  for (auto& c : colliders)
    if (c.live && c.inWorld) world->removeCollisionObject(c.object.get());
  for (auto& b : bodies)
    if (b.live && b.rb->isInWorld()) world->removeRigidBody(b.rb.get());
}

// Checks the handle without rebuilding a dirty body. It suits code such as CreateCollider, which
// is about to mark the body dirty anyway.
BodySlot* PhysicsWorld::Impl::LiveBody(BodyId id) {
  if (!id || id.index >= bodies.size()) return nullptr;
  BodySlot& b = bodies[id.index];
  return b.live && b.generation == id.generation ? &b : nullptr;
}
// A pending rebuild happens here, so whoever gets the slot sees a shape, mass centre and world
// transform that agree. Adding ten colliders in a row thus costs one rebuild, at the next lookup.
BodySlot* PhysicsWorld::Impl::Body(BodyId id) {
  BodySlot* b = LiveBody(id);
  if (b && b->shapeDirty) RebuildBody(id.index);
  return b;
}
// A const query can therefore set off a rebuild that changes the world, so getters must not be
// treated as pure reads when several threads are involved.
const BodySlot* PhysicsWorld::Impl::Body(BodyId id) const {
  return const_cast<Impl*>(this)->Body(id);
}
// The lookup for calls that move or push a body: a frozen one yields null and the call does
// nothing. Settings such as mass, drag and gravity go through Body instead and do reach a frozen
// body.
BodySlot* PhysicsWorld::Impl::Movable(BodyId id) {
  BodySlot* b = Body(id);
  return b && !b->frozen ? b : nullptr;
}
// The pointer leads into a growing list, so it must not be kept across the creation of another
// collider.
ColliderSlot* PhysicsWorld::Impl::Collider(ColliderId id) {
  if (!id || id.index >= colliders.size()) return nullptr;
  ColliderSlot& c = colliders[id.index];
  return c.live && c.generation == id.generation ? &c : nullptr;
}
const ColliderSlot* PhysicsWorld::Impl::Collider(ColliderId id) const {
  return const_cast<Impl*>(this)->Collider(id);
}
JointSlot* PhysicsWorld::Impl::Joint(JointId id) {
  if (!id || id.index >= joints.size()) return nullptr;
  JointSlot& j = joints[id.index];
  return j.live && j.generation == id.generation ? &j : nullptr;
}
const JointSlot* PhysicsWorld::Impl::Joint(JointId id) const {
  return const_cast<Impl*>(this)->Joint(id);
}

// Finds the collider slot behind a contact. For a compound the child number picks the part, and
// one out of range gives kNone; for a single shape the child number is ignored.
uint32_t PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int child) const {
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (child < 0 || child >= compound->getNumChildShapes()) return kNone;
    shape = compound->getChildShape(child);
  }
  return shape->getUserIndex() < 0 ? kNone : uint32_t(shape->getUserIndex());
}

// User index tells the kind of object and user index 2 its slot. A trigger riding a body answers
// with that body, so the rules in ShouldCollide cover it too; a static collider answers kNone.
uint32_t PhysicsWorld::Impl::BodyOfObject(const btCollisionObject* o) const {
  if (o->getUserIndex() == kKindBody) return uint32_t(o->getUserIndex2());
  if (o->getUserIndex() == kKindCollider) return colliders[uint32_t(o->getUserIndex2())].body;
  return kNone;
}

// Turns down pairs within one body, such as a trigger and the body it rides, then bodies joined
// without collision, then ignored collider pairs. The broadphase keeps the answer with the pair,
// so a change to these rules needs RefreshPairs to take effect.
bool PhysicsWorld::Impl::ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const {
  const uint32_t ba = BodyOfObject(a), bb = BodyOfObject(b);
  if (ba != kNone && ba == bb) return false;
  if (ba != kNone && bb != kNone && !jointedPairs.empty() && jointedPairs.count(PairKey(ba, bb)))
    return false;
  if (!ignored.empty()) {
    const bool compoundA = a->getCollisionShape()->isCompound();
    const bool compoundB = b->getCollisionShape()->isCompound();
    // Compound parts are checked part by part during the narrow phase.
    if (!compoundA && !compoundB) {
      const uint32_t ca = ColliderOf(a, -1), cb = ColliderOf(b, -1);
      if (ca != kNone && cb != kNone && Ignored(ca, cb)) return false;
    }
  }
  return true;
}

// Bullet's transform is origin * com, so the origin comes from undoing com. With an unrotated
// body, com at (0, 1, 0) and the mass centre at (0, 3, 0), the origin is (0, 2, 0).
btTransform PhysicsWorld::Impl::OriginPose(const BodySlot& b) const {
  const btTransform& t = b.rb->getWorldTransform();
  return b.comIsIdentity ? t : t * b.com.inverse();
}

void PhysicsWorld::Impl::PlaceBody(BodySlot& b, const btTransform& origin, bool teleport) {
  const btTransform t = b.comIsIdentity ? origin : origin * b.com;
  if (b.kinematic && !teleport) {
    // The step reads the kinematic body's travel from its previous transform.
    b.rb->setWorldTransform(t);
  } else {
    // For a kinematic body this call keeps the old transform as the previous one, so the next line
    // overwrites it. Without that, a teleport would count as travel and give the body a velocity.
    b.rb->setCenterOfMassTransform(t);
    b.rb->setInterpolationWorldTransform(t);
  }
  aabbsStale = true;
}

// Needs the current shape, compound and unit inertia, so it must follow any change to them. It
// also sets the freeze factors, which is how a new body first gets them.
void PhysicsWorld::Impl::ApplyMassProps(BodySlot& b) {
  if (b.kinematic) {
    // Mass 0 is how Bullet marks a body that nothing can push. The real mass stays in the slot and
    // returns when the body becomes dynamic again.
    b.rb->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    const float mass = std::max(b.mass, 1e-6f);
    const btCollisionShape* shape = b.rb->getCollisionShape();
    if (b.compound) {
      // The unit inertia was worked out for a total mass of 1, so scaling by the mass is enough.
      inertia = b.unitInertia * mass;
    } else if (shape == &emptyShape) {
      // A body without solid colliders still needs some inertia to turn. A tenth of the mass per
      // axis is that of a solid sphere of radius 0.5: 0.4 * 0.25 = 0.1.
      inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    } else {
      shape->calculateLocalInertia(mass, inertia);
    }
    b.rb->setMassProps(mass, inertia);
  }
  b.rb->updateInertiaTensor();
  ApplyFactors(b);
}

void PhysicsWorld::Impl::ApplyDamping(BodySlot& b) {
  // Drag d slows by 1 / (1 + h * d) per sub-step of length h; the library damps by
  // (1 - c)^h, so c = 1 - (1 + h * d)^(-1 / h).
  const float h = lastSubStep > 0 ? lastSubStep : 1.0f / 60.0f;
  // For h = 0.02 and drag 1, c = 1 - 1.02^-50 = 0.628, and the library's (1 - c)^0.02 gives back
  // 0.980 = 1 / 1.02. The result fits just the h it was made with. Zero, negative and NaN drag
  // give no damping.
  auto convert = [h](float drag) {
    if (!(drag > 0)) return 0.0f;
    return 1.0f - std::pow(1.0f + h * drag, -1.0f / h);
  };
  b.rb->setDamping(convert(b.drag), convert(b.angularDrag));
}

// A factor of 0 stops forces and impulses from changing that world axis. It does not touch a
// velocity that is set directly, so the setters multiply by the factor themselves.
void PhysicsWorld::Impl::ApplyFactors(BodySlot& b) {
  btVector3 lin(1, 1, 1), ang(1, 1, 1);
  for (int i = 0; i < 3; ++i) {
    if (Has(b.freezePosition, i)) lin[i] = 0;
    if (Has(b.freezeRotation, i)) ang[i] = 0;
  }
  b.rb->setLinearFactor(lin);
  b.rb->setAngularFactor(ang);
}

// Group and mask are settled at the moment of joining, so a change of kind or shape has to take
// the body out and add it again.
void PhysicsWorld::Impl::AddBodyToWorld(BodySlot& b) {
  if (!b.enabled) return;
  const bool empty = b.rb->getCollisionShape() == &emptyShape;
  const int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
  // A kinematic body is not pushed by contacts, so pairing it with static or other kinematic
  // things would be wasted work. A dynamic body meets everything whose own mask accepts it.
  int mask = b.kinematic ? (kGroupDynamic | kGroupTrigger | kGroupStaticTrigger) : -1;
  // With no solid collider nothing can touch the body, but it still joins the world so that it
  // moves and its joints work.
  if (empty) mask = 0;
  world->addRigidBody(b.rb.get(), group, mask);
  if (!b.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodySlot& b) {
  if (b.rb->isInWorld()) world->removeRigidBody(b.rb.get());
}

// The body leaves the world first, because its collision group and the library's list of
// non-static bodies both depend on this setting and are decided when it joins.
void PhysicsWorld::Impl::ChangeKinematic(BodySlot& b, bool on) {
  if (b.kinematic == on) return;
  RemoveBodyFromWorld(b);
  b.kinematic = on;
  btRigidBody& rb = *b.rb;
  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (on) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  ApplyMassProps(b);
  // Makes the previous transform equal the current one, so the switch itself is not read as travel
  // by the next step.
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  if (on) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  AddBodyToWorld(b);
}

// Remakes the rigid body's shape and mass frame from its enabled solid colliders. The body's
// origin and velocities stay as they were although the mass centre may move, and the order
// matters: shape, then mass, then pose, then world, then joints.
void PhysicsWorld::Impl::RebuildBody(uint32_t index) {
  BodySlot& b = bodies[index];
  // Read before com changes, since the same Bullet transform would mean another origin under the
  // new com.
  const btTransform origin = OriginPose(b);
  const btVector3 v = b.rb->getLinearVelocity(), w = b.rb->getAngularVelocity();
  RemoveBodyFromWorld(b);

  // Drops handles to colliders that were destroyed, belong elsewhere or have an object of their
  // own. This is where the list catches up with DestroyCollider, which leaves its entry behind.
  std::erase_if(b.colliders, [&](ColliderId id) {
    const ColliderSlot* c = Collider(id);
    return !c || c->body != index || c->object;
  });
  std::vector<uint32_t> solid;
  for (ColliderId id : b.colliders)
    if (colliders[id.index].desc.enabled) solid.push_back(id.index);
  // Kept alive in a local, as the rigid body points at the old compound until setCollisionShape.
  std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  btCollisionShape* shape = &emptyShape;
  b.com.setIdentity();
  if (solid.size() == 1) {
    const ColliderSlot& c = colliders[solid[0]];
    shape = c.shape.get();
    // A lone collider needs no compound: the body takes its shape directly, and the collider's
    // pose becomes the mass frame, with the mass centre at the shape's own centre.
    b.com = Pose(c.desc.position, c.desc.rotation);
  } else if (solid.size() > 1) {
    // Parts in the principal frame of the whole, so the body turns about its true centre.
    auto compound = std::make_unique<btCompoundShape>(true, int(solid.size()));
    std::vector<btScalar> masses;
    float total = 0;
    for (uint32_t ci : solid) total += Volume(colliders[ci].desc);
    for (uint32_t ci : solid) {
      compound->addChildShape(Pose(colliders[ci].desc.position, colliders[ci].desc.rotation),
                              colliders[ci].shape.get());
      // Shares of the whole, so they add up to 1: volumes of 1 and 3 give 0.25 and 0.75. That
      // makes the inertia found below the one for unit mass.
      masses.push_back(Volume(colliders[ci].desc) / total);
    }
    btTransform principal;
    btVector3 inertia;
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // The parts are moved into the principal frame and com takes up the difference: origin *
    // principal * inverse(principal) * part is again origin * part, so nothing shifts in the
    // world.
    const btTransform inv = principal.inverse();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i, inv * compound->getChildTransform(i), false);
    // The updates above were told to leave the bounding box alone, so it is worked out once here.
    compound->recalculateLocalAabb();
    // The compound itself is no collider; its parts keep their own indices for ColliderOf and
    // ChildPairAllowed.
    compound->setUserIndex(-1);
    compound->setUserPointer(this);
    b.com = principal;
    b.unitInertia = inertia;
    b.compound = std::move(compound);
    shape = b.compound.get();
  }
  b.comIsIdentity = b.com == btTransform::getIdentity();
  b.rb->setCollisionShape(shape);
  if (b.continuous && shape != &emptyShape) {
    // Swept once it moves more than half its thinnest extent in a step.
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 extent = hi - lo;
    // Half the smallest side of the box around the shape. A plate 0.2 thick gives a threshold of
    // 0.1 and, below, a swept sphere of radius 0.08, which fits inside the plate.
    const btScalar thin = std::min({extent.x(), extent.y(), extent.z()}) * btScalar(0.5);
    b.rb->setCcdMotionThreshold(thin);
    b.rb->setCcdSweptSphereRadius(thin * btScalar(0.8));
  } else {
    b.rb->setCcdMotionThreshold(0);
  }
  // A rigid body has one friction and one restitution, so the first enabled collider decides for
  // the whole body, with fixed values when there is none.
  const ColliderSlot* first = solid.empty() ? nullptr : &colliders[solid[0]];
  b.rb->setFriction(first ? first->desc.friction : 0.6f);
  b.rb->setRestitution(first ? first->desc.restitution : 0.0f);
  ApplyMassProps(b);
  PlaceBody(b, origin, true);
  b.rb->setLinearVelocity(v);
  b.rb->setAngularVelocity(w);
  // Stored in the mass-centre frame like Bullet's own transform, so the old value no longer fits
  // once com has changed.
  b.goodTransform = b.rb->getWorldTransform();
  AddBodyToWorld(b);
  UpdateJointFrames(index);
  // By now the rigid body points at the new shape, so the old compound and the shapes retired by
  // DestroyCollider and SetColliderSize can go.
  oldCompound.reset();
  b.retiredShapes.clear();
  b.shapeDirty = false;
}

void PhysicsWorld::Impl::MarkShapeDirty(uint32_t index) {
  QueueOnce(bodies[index].shapeDirty, dirtyBodies, index);
}

// The queue may hold entries that are out of date: Body may have rebuilt the slot already, or it
// may have been freed. Hence both flags are checked, and a slot listed twice is rebuilt once.
void PhysicsWorld::Impl::RebuildDirty() {
  for (uint32_t bi : dirtyBodies)
    if (bodies[bi].live && bodies[bi].shapeDirty) RebuildBody(bi);
  dirtyBodies.clear();
}

// Joint frames are stored relative to body origins, but the constraint wants them relative to mass
// centres, so they must be converted again when com changes. Without a second body, localB is
// already in world space and is passed as it is.
void PhysicsWorld::Impl::UpdateJointFrames(uint32_t bodyIndex) {
  for (uint32_t ji : bodies[bodyIndex].joints) {
    JointSlot& j = joints[ji];
    const BodySlot& a = bodies[j.bodyA];
    btTransform fa = a.com.inverse() * j.localA;
    btTransform fb = j.localB;
    if (j.bodyB != kNone) fb = bodies[j.bodyB].com.inverse() * j.localB;
    j.constraint->SetFrames(fa, fb);
  }
}

// The library makes a new broadphase entry for the object, which drops its pairs and puts each
// candidate through the filter again. An object that is not in the world has no handle and is left
// alone.
void PhysicsWorld::Impl::RefreshPairs(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle()) world->refreshBroadphaseProxy(o);
}

// Triggers riding the body are objects of their own but follow the same body rules, so they are
// refreshed with it.
void PhysicsWorld::Impl::RefreshBodyPairs(uint32_t bodyIndex) {
  BodySlot& b = bodies[bodyIndex];
  if (b.rb->isInWorld()) RefreshPairs(b.rb.get());
  for (uint32_t ti : b.triggers)
    if (colliders[ti].inWorld) RefreshPairs(colliders[ti].object.get());
}

// Does nothing for a collider that is already in or that has no object, meaning a solid part of a
// body.
void PhysicsWorld::Impl::AddColliderObject(uint32_t index) {
  ColliderSlot& c = colliders[index];
  if (c.inWorld || !c.object) return;
  int group, mask;
  if (c.desc.isTrigger) {
    const bool riding = c.body != kNone;
    group = riding ? kGroupTrigger : kGroupStaticTrigger;
    // Two static triggers, or a static trigger and a static collider, never need a test, so these
    // masks leave them out. A riding trigger accepts everything.
    mask = riding ? -1 : (kGroupDynamic | kGroupKinematic | kGroupTrigger);
  } else {
    group = kGroupStatic;
    mask = kGroupDynamic | kGroupTrigger;
  }
  // The object may have been out while its body moved, so it is put in place before the world
  // works out its bounding box.
  if (c.body != kNone) PlaceTrigger(c);
  world->addCollisionObject(c.object.get(), group, mask);
  c.inWorld = true;
}

void PhysicsWorld::Impl::RemoveColliderObject(uint32_t index) {
  ColliderSlot& c = colliders[index];
  if (!c.inWorld) return;
  world->removeCollisionObject(c.object.get());
  c.inWorld = false;
}

// Relative to the body's origin rather than its mass centre, because the collider's pose was
// authored that way.
void PhysicsWorld::Impl::PlaceTrigger(ColliderSlot& c) {
  const BodySlot& b = bodies[c.body];
  c.object->setWorldTransform(OriginPose(b) * Pose(c.desc.position, c.desc.rotation));
}

// Bullet has one iteration count per world plus an override per joint. The world gets the highest
// of any live body, and a joint the higher of its two ends: with bodies at 20, 6 and 4 the world
// runs 20, and the joint between the last two runs 6. An override of -1 means the world's count.
void PhysicsWorld::Impl::RecountIterations() {
  int most = 1;
  for (const BodySlot& b : bodies)
    if (b.live) most = std::max(most, std::max(b.solverIterations, b.velocityIterations));
  world->getSolverInfo().m_numIterations = most;
  for (JointSlot& j : joints) {
    if (!j.live) continue;
    const BodySlot& a = bodies[j.bodyA];
    int n = std::max(a.solverIterations, a.velocityIterations);
    if (j.bodyB != kNone)
      n = std::max(n, std::max(bodies[j.bodyB].solverIterations, bodies[j.bodyB].velocityIterations));
    j.constraint->setOverrideNumSolverIterations(n == most ? -1 : n);
  }
  iterationsDirty = false;
}

// Just marks the collider; DropForgotten clears the remembered pairs later in one pass, however
// many colliders were marked. The mark belongs to the slot and CreateCollider leaves it alone, so
// a slot reused in between does not inherit the old contacts.
void PhysicsWorld::Impl::ForgetTouching(uint32_t colliderIndex) {
  QueueOnce(colliders[colliderIndex].forgotten, forgotten, colliderIndex);
}

void PhysicsWorld::Impl::DropForgotten() {
  if (forgotten.empty()) return;
  // A key holds one collider slot in its upper 32 bits and the other in its lower 32. The flags
  // are read here, so they may be lowered only afterwards.
  std::erase_if(previousKeys, [this](uint64_t k) {
    return colliders[uint32_t(k >> 32)].forgotten || colliders[uint32_t(k)].forgotten;
  });
  for (uint32_t ci : forgotten) colliders[ci].forgotten = false;
  forgotten.clear();
}

// ---- world ----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : impl_(std::make_unique<Impl>(settings)) {}
// Defined here because destroying the unique_ptr needs the full Impl type.
PhysicsWorld::~PhysicsWorld() = default;

uint64_t PhysicsWorld::StepCount() const { return impl_->stepCount; }

// Swaps in a new Impl, with fresh Bullet parts and slot lists, provided nothing is alive;
// otherwise it returns false and changes nothing. Gravity and the step count carry over.
bool PhysicsWorld::StartAfresh() {
  const Impl& w = *impl_;
  uint32_t next = w.firstGeneration;
  auto empty = [&next](const auto& slots) {
    for (const auto& s : slots) {
      if (s.live) return false;
      // While checking that slots are dead, this also collects the highest generation in use. If
      // the highest is 7, slots in the new Impl start at 8 and no old handle can match.
      next = std::max(next, s.generation);
    }
    return true;
  };
  if (!empty(w.bodies) || !empty(w.colliders) || !empty(w.joints)) return false;
  PhysicsSettings settings;
  settings.gravity = Gravity();
  auto fresh = std::make_unique<Impl>(settings);
  fresh->stepCount = w.stepCount;
  // Every slot's generation so far is spent, so a handle kept from before stays stale.
  fresh->firstGeneration = next + 1;
  impl_ = std::move(fresh);
  return true;
}
void PhysicsWorld::SetGravity(glm::vec3 g) {
  impl_->world->setGravity(ToBt(g));
  // Bodies that opted out of gravity are put back to zero, whatever the library has just handed
  // out.
  for (auto& b : impl_->bodies)
    if (b.live && !b.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
}
glm::vec3 PhysicsWorld::Gravity() const { return ToGlm(impl_->world->getGravity()); }

// ---- bodies ---------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& d) {
  // Makes a body without colliders; they arrive through CreateCollider. The slot may be a reused
  // one, so its settings are written out here one by one.
  Impl& w = *impl_;
  const uint32_t i = Allocate(w.bodies, w.freeBodies, w.firstGeneration);
  BodySlot& b = w.bodies[i];
  b.live = true;
  b.enabled = true;
  b.frozen = false;
  b.restoredAt = 0;
  b.shapeDirty = false;
  b.mass = d.mass;
  b.drag = d.drag;
  b.angularDrag = d.angularDrag;
  b.useGravity = d.useGravity;
  b.kinematic = d.kinematic;
  b.freezePosition = d.freezePosition;
  b.freezeRotation = d.freezeRotation;
  b.solverIterations = std::max(1, d.solverIterations);
  b.velocityIterations = std::max(1, d.velocitySolverIterations);
  b.continuous = d.continuous;
  // The mass is kept above zero because Bullet takes zero to mean static. ApplyMassProps below
  // sets the final values, including zero for a kinematic body.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(d.mass, 1e-6f), nullptr, &w.emptyShape);
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(kKindBody);
  b.rb->setUserIndex2(int(i));
  // Turns sleeping off for the body, so it keeps being simulated when it comes to rest.
  b.rb->setActivationState(DISABLE_DEACTIVATION);
  b.rb->setSleepingThresholds(0, 0);
  if (!d.useGravity) b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (d.kinematic) b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  b.com.setIdentity();
  b.comIsIdentity = true;
  w.ApplyMassProps(b);
  w.ApplyDamping(b);
  w.PlaceBody(b, Pose(d.position, d.rotation), true);
  b.rb->setLinearVelocity(ToBt(d.velocity));
  b.rb->setAngularVelocity(ToBt(d.angularVelocity));
  b.goodTransform = b.rb->getWorldTransform();
  b.goodVelocity = ToBt(d.velocity);
  b.goodAngular = ToBt(d.angularVelocity);
  w.AddBodyToWorld(b);
  ++w.liveBodies;
  w.iterationsDirty = true;
  return {i, b.generation};
}

// Frees the body but keeps its colliders, turning them into static ones in world space. Lookup
// through Body settles a pending rebuild first, so the collider list below holds live entries.
void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& w = *impl_;
  BodySlot* b = w.Body(id);
  if (!b) return;
  // DestroyJoint removes the joint from this list, which is what ends the loop. The handle is
  // built from the slot's current generation so that it passes the check.
  while (!b->joints.empty()) {
    const uint32_t ji = b->joints.back();
    DestroyJoint({ji, w.joints[ji].generation});
  }
  const btTransform origin = w.OriginPose(*b);
  // Its colliders stay where they are, as static ones.
  std::vector<uint32_t> all;
  for (ColliderId ci : b->colliders) all.push_back(ci.index);
  all.insert(all.end(), b->triggers.begin(), b->triggers.end());
  w.RemoveBodyFromWorld(*b);
  // The rigid body must let go of the compound before the compound is freed.
  b->rb->setCollisionShape(&w.emptyShape);
  b->compound.reset();
  for (uint32_t ci : all) {
    ColliderSlot& c = w.colliders[ci];
    w.RemoveColliderObject(ci);
    w.ForgetTouching(ci);
    c.body = kNone;
    // Turns the pose relative to the body into one in the world: an unrotated body at (5, 0, 0)
    // with a collider at (0, 1, 0) leaves it at (5, 1, 0).
    const btTransform pose = origin * Pose(c.desc.position, c.desc.rotation);
    c.desc.position = ToGlm(pose.getOrigin());
    c.desc.rotation = ToGlm(pose.getRotation());
    c.desc.body = {};
    // Riding triggers already have an object; solid parts lived inside the rigid body and get
    // theirs now.
    if (!c.object) {
      c.object = std::make_unique<btCollisionObject>();
      c.object->setCollisionShape(c.shape.get());
      c.object->setUserIndex(kKindCollider);
      c.object->setUserIndex2(int(ci));
      c.object->setFriction(c.desc.friction);
      c.object->setRestitution(c.desc.restitution);
    }
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (c.desc.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    c.object->setWorldTransform(pose);
    c.object->setActivationState(ISLAND_SLEEPING);
    // The collider's body was cleared above, so this picks the static groups and leaves the pose
    // alone.
    if (c.desc.enabled) w.AddColliderObject(ci);
  }
  std::erase_if(w.ridingTriggers, [&](uint32_t t) { return w.colliders[t].body == kNone; });
  // The index must leave the queue, or it could later stand for another body in the same slot.
  std::erase(w.pushedBodies, id.index);
  b->rb.reset();
  b->colliders.clear();
  b->triggers.clear();
  b->live = false;
  b->movePosition = b->moveRotation = b->pushed = false;
  b->force = b->torque = btVector3(0, 0, 0);
  // Makes existing handles to this slot stale before it goes on the free list.
  ++b->generation;
  w.freeBodies.push_back(id.index);
  --w.liveBodies;
  w.iterationsDirty = true;
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Body(id) != nullptr; }
size_t PhysicsWorld::BodyCount() const { return impl_->liveBodies; }
bool PhysicsWorld::IsFrozen(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b && b->frozen;
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? ToGlm(impl_->OriginPose(*b).getOrigin()) : glm::vec3(0);
}
glm::quat PhysicsWorld::Rotation(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? ToGlm(impl_->OriginPose(*b).getRotation()) : glm::quat(1, 0, 0, 0);
}
// Teleports the body, cancelling any move still waiting, which would otherwise pull it away again.
// Its triggers are separate objects and are carried along by hand.
void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation) {
  BodySlot* b = impl_->Movable(id);
  if (!b) return;
  impl_->PlaceBody(*b, Pose(position, rotation), true);
  b->movePosition = b->moveRotation = false;
  for (uint32_t ti : b->triggers) impl_->PlaceTrigger(impl_->colliders[ti]);
}

namespace {
// The three flags tell whether the body is already queued, so this must be called before the
// caller raises one of them.
void QueueMove(PhysicsWorld::Impl& w, uint32_t index, BodySlot& b) {
  if (!b.pushed && !b.movePosition && !b.moveRotation) w.pushedBodies.push_back(index);
}
}  // namespace

// Stores the target and queues the body; its transform does not change here. A second call before
// the queue is handled replaces the first target.
void PhysicsWorld::MovePosition(BodyId id, glm::vec3 position) {
  BodySlot* b = impl_->Movable(id);
  if (!b) return;
  QueueMove(*impl_, id.index, *b);
  b->movePosition = true;
  b->moveTarget = ToBt(position);
}
void PhysicsWorld::MoveRotation(BodyId id, glm::quat rotation) {
  BodySlot* b = impl_->Movable(id);
  if (!b) return;
  QueueMove(*impl_, id.index, *b);
  b->moveRotation = true;
  b->moveRotationTarget = Normalised(rotation);
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? ToGlm(b->rb->getLinearVelocity()) : glm::vec3(0);
}
void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 v) {
  // Multiplying by the factor keeps frozen axes still: with Y frozen, (1, 2, 3) becomes (1, 0, 3).
  if (BodySlot* b = impl_->Movable(id)) b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
}
glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? ToGlm(b->rb->getAngularVelocity()) : glm::vec3(0);
}
void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 w) {
  if (BodySlot* b = impl_->Movable(id)) b->rb->setAngularVelocity(ToBt(w) * b->rb->getAngularFactor());
}
glm::vec3 PhysicsWorld::WorldCenterOfMass(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? ToGlm(b->rb->getCenterOfMassPosition()) : glm::vec3(0);
}

// Forces and accelerations add up in the slot for later, while impulses and velocity changes act
// on the rigid body at once. Kinematic and frozen bodies ignore them all.
void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
  BodySlot* b = impl_->Movable(id);
  if (!b || b->kinematic) return;
  const btVector3 f = ToBt(force);
  btRigidBody& rb = *b->rb;
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
      QueueMove(*impl_, id.index, *b);
      b->pushed = true;
      // An acceleration is stored as the force that causes it: 3 on a body of mass 2 adds 6.
      b->force += mode == ForceMode::Force ? f : f * b->mass;
      break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
  }
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
  BodySlot* b = impl_->Movable(id);
  if (!b || b->kinematic) return;
  const btVector3 t = ToBt(torque);
  btRigidBody& rb = *b->rb;
  // Acceleration and velocity change are taken as if the inertia were unit per axis of the
  // body's own frame, which is what "independent of mass" can mean for turning.
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      QueueMove(*impl_, id.index, *b);
      b->pushed = true;
      if (mode == ForceMode::Force) {
        b->torque += t;
      } else {
        const btMatrix3x3& inv = rb.getInvInertiaTensorWorld();
        // Inverting the inverse gives the inertia tensor in world axes, and inertia times the
        // wished angular acceleration is the torque that produces it.
        b->torque += inv.inverse() * t;
      }
      break;
    }
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor()); break;
  }
}

void PhysicsWorld::AddForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 point, ForceMode mode) {
  BodySlot* b = impl_->Movable(id);
  if (!b || b->kinematic) return;
  btRigidBody& rb = *b->rb;
  // The arm runs from the mass centre, not from the body's origin, as that is the point a free
  // body turns about.
  const btVector3 r = ToBt(point) - rb.getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  // Multiplying by the mass turns an acceleration into a force and a velocity change into an
  // impulse, so two cases remain below.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= b->mass;
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
    QueueMove(*impl_, id.index, *b);
    b->pushed = true;
    b->force += f;
    // An arm of (1, 0, 0) and a force of (0, 2, 0) give a torque of (0, 0, 2). The factor comes
    // first so that force along a frozen axis does not turn the body either.
    b->torque += r.cross(f * rb.getLinearFactor());
  } else {
    rb.applyImpulse(f, r);
  }
}

float PhysicsWorld::Mass(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? b->mass : 0;
}
// The mass is stored even for a kinematic body, where it has no effect until the body turns
// dynamic.
void PhysicsWorld::SetMass(BodyId id, float kg) {
  if (BodySlot* b = impl_->Body(id)) {
    b->mass = std::max(kg, 1e-6f);
    impl_->ApplyMassProps(*b);
  }
}
float PhysicsWorld::Drag(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? b->drag : 0;
}
void PhysicsWorld::SetDrag(BodyId id, float drag) {
  if (BodySlot* b = impl_->Body(id)) {
    b->drag = std::max(0.0f, drag);
    impl_->ApplyDamping(*b);
  }
}
float PhysicsWorld::AngularDrag(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? b->angularDrag : 0;
}
void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
  if (BodySlot* b = impl_->Body(id)) {
    b->angularDrag = std::max(0.0f, drag);
    impl_->ApplyDamping(*b);
  }
}
bool PhysicsWorld::UsesGravity(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b && b->useGravity;
}
void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
  BodySlot* b = impl_->Body(id);
  if (!b) return;
  b->useGravity = on;
  btRigidBody& rb = *b->rb;
  // The flag decides what the library does later, when gravity changes or the body joins a world;
  // the gravity value takes effect right away. Both have to be changed together.
  if (on) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(impl_->world->getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}
bool PhysicsWorld::IsKinematic(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b && b->kinematic;
}
void PhysicsWorld::SetKinematic(BodyId id, bool on) {
  if (BodySlot* b = impl_->Movable(id)) impl_->ChangeKinematic(*b, on);
}
void PhysicsWorld::SetFreeze(BodyId id, Axes position, Axes rotation) {
  BodySlot* b = impl_->Body(id);
  if (!b) return;
  b->freezePosition = position;
  b->freezeRotation = rotation;
  impl_->ApplyFactors(*b);
  btRigidBody& rb = *b->rb;
  // The factors just hold off new changes, so speed the body already has along a newly frozen axis
  // is removed here.
  rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
  rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
}
Axes PhysicsWorld::FrozenPosition(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? b->freezePosition : Axes::None;
}
Axes PhysicsWorld::FrozenRotation(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? b->freezeRotation : Axes::None;
}
void PhysicsWorld::SetSolverIterations(BodyId id, int iterations, int velocityIterations) {
  BodySlot* b = impl_->Body(id);
  if (!b) return;
  b->solverIterations = std::max(1, iterations);
  b->velocityIterations = std::max(1, velocityIterations);
  // The counts of the world and of joints depend on all bodies, so they are left for
  // RecountIterations.
  impl_->iterationsDirty = true;
}
int PhysicsWorld::SolverIterations(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? b->solverIterations : 0;
}
int PhysicsWorld::VelocitySolverIterations(BodyId id) const {
  const BodySlot* b = impl_->Body(id);
  return b ? b->velocityIterations : 0;
}

// ---- colliders ------------------------------------------------------------------------------

namespace {

// Builds the Bullet shape from the slot's description, holding sizes above zero. A mesh shape does
// not copy its data but points into the slot's vertex and index lists, so those must outlive it
// unchanged.
std::unique_ptr<btCollisionShape> MakeShape(ColliderSlot& c) {
  const ColliderDesc& d = c.desc;
  switch (d.shape) {
    case ShapeType::Box:
      // The description holds full side lengths, while Bullet wants half of each.
      return std::make_unique<btBoxShape>(ToBt(glm::max(d.size * 0.5f, glm::vec3(1e-4f))));
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(std::max(d.radius, 1e-4f));
    case ShapeType::Capsule: {
      // The height includes both caps, but Bullet counts the part between them: height 2 with
      // radius 0.5 gives 1. A height below twice the radius gives 0, which is a sphere.
      const float r = std::max(d.radius, 1e-4f), cyl = std::max(d.height - 2 * r, 0.0f);
      if (d.capsuleAxis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (d.capsuleAxis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ShapeType::Plane: return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    case ShapeType::Mesh: {
      c.meshVertices.clear();
      for (const glm::vec3& v : d.vertices) c.meshVertices.push_back(ToBt(v));
      c.meshIndices.assign(d.indices.begin(), d.indices.end());
      // Cuts off an unfinished last triangle: 7 indices become 6.
      c.meshIndices.resize(c.meshIndices.size() / 3 * 3);
      // An index outside the vertex list is pointed at vertex 0, since the library would otherwise
      // read past the list.
      for (int& idx : c.meshIndices)
        if (idx < 0 || size_t(idx) >= c.meshVertices.size()) idx = 0;
      // A mesh without triangles still needs some shape for its object, so it gets a tiny sphere.
      if (c.meshIndices.empty() || c.meshVertices.empty()) return std::make_unique<btSphereShape>(1e-4f);
      c.meshData = std::make_unique<btTriangleIndexVertexArray>(
          int(c.meshIndices.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)),
          int(c.meshVertices.size()), &c.meshVertices[0][0], int(sizeof(btVector3)));
      return std::make_unique<btBvhTriangleMeshShape>(c.meshData.get(), true);
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

}  // namespace

// Yields one of three arrangements: a static object, a kinematic trigger object that follows a
// body, or a solid part built into the body's own shape. If the body handle is stale, the collider
// stands on its own and its pose counts as a world pose.
ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
  Impl& w = *impl_;
  BodySlot* body = w.LiveBody(desc.body);
  const uint32_t i = Allocate(w.colliders, w.freeColliders, w.firstGeneration);
  ColliderSlot& c = w.colliders[i];
  c.live = true;
  c.desc = desc;
  c.desc.layer = std::clamp(desc.layer, 0, 31);
  // Planes and meshes cannot move: on a body they stand as static colliders.
  const bool staticOnly = desc.shape == ShapeType::Plane || desc.shape == ShapeType::Mesh;
  if (staticOnly && body) {
    const btTransform pose = w.OriginPose(*body) * Pose(desc.position, desc.rotation);
    c.desc.position = ToGlm(pose.getOrigin());
    c.desc.rotation = ToGlm(pose.getRotation());
    body = nullptr;
  }
  c.desc.body = body ? desc.body : BodyId{};
  c.body = body ? desc.body.index : kNone;
  c.shape = MakeShape(c);
  c.shape->setUserIndex(int(i));
  c.shape->setUserPointer(&w);
  // MakeShape has copied the mesh into the slot's own lists, so the description need not hold it
  // as well.
  c.desc.vertices.clear();
  c.desc.indices.clear();
  c.userData = 0;
  // Triggers get an object even on a body, because a rigid body's parts cannot be told apart as
  // solid or not.
  if (!body || desc.isTrigger) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(kKindCollider);
    c.object->setUserIndex2(int(i));
    c.object->setFriction(desc.friction);
    c.object->setRestitution(desc.restitution);
    int flags = desc.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (body) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      c.object->setActivationState(DISABLE_DEACTIVATION);
      body->triggers.push_back(i);
      w.ridingTriggers.push_back(i);
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      c.object->setWorldTransform(Pose(desc.position, desc.rotation));
      c.object->setActivationState(ISLAND_SLEEPING);
    }
    c.object->setCollisionFlags(flags);
    if (desc.enabled) w.AddColliderObject(i);
  } else {
    // The shape joins the rigid body at its next rebuild; until then the body keeps its former
    // shape.
    body->colliders.push_back({i, c.generation});
    w.MarkShapeDirty(desc.body.index);
  }
  w.aabbsStale = true;
  return {i, c.generation};
}

// Takes the collider out of each list that names its slot, so that a later collider in the same
// slot starts without its contacts or ignored pairs.
void PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderSlot* c = w.Collider(id);
  if (!c) return;
  w.RemoveColliderObject(id.index);
  if (c->body != kNone && c->object) {
    std::erase(w.bodies[c->body].triggers, id.index);
    std::erase(w.ridingTriggers, id.index);
  } else if (c->body != kNone) {
    // The body's shape may point at this one until its rebuild.
    w.bodies[c->body].retiredShapes.push_back(std::move(c->shape));
    w.MarkShapeDirty(c->body);
  }
  std::erase_if(w.ignored, [&](uint64_t k) {
    return uint32_t(k >> 32) == id.index || uint32_t(k) == id.index;
  });
  w.ForgetTouching(id.index);
  // The object points at the shape, and the shape at the mesh data, so they are freed in that
  // order.
  c->object.reset();
  c->shape.reset();
  c->meshData.reset();
  c->meshVertices.clear();
  c->meshIndices.clear();
  c->live = false;
  c->body = kNone;
  ++c->generation;
  w.freeColliders.push_back(id.index);
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->Collider(id) != nullptr; }
BodyId PhysicsWorld::BodyOf(ColliderId id) const {
  const ColliderSlot* c = impl_->Collider(id);
  return c ? impl_->BodyHandle(c->body) : BodyId{};
}
int PhysicsWorld::Layer(ColliderId id) const {
  const ColliderSlot* c = impl_->Collider(id);
  return c ? c->desc.layer : 0;
}
void PhysicsWorld::SetLayer(ColliderId id, int layer) {
  // Just the stored number changes. No pairs need refreshing, as ShouldCollide does not look at
  // layers.
  if (ColliderSlot* c = impl_->Collider(id)) c->desc.layer = std::clamp(layer, 0, 31);
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
  const ColliderSlot* c = impl_->Collider(id);
  return c && c->desc.isTrigger;
}
bool PhysicsWorld::IsEnabled(ColliderId id) const {
  const ColliderSlot* c = impl_->Collider(id);
  return c && c->desc.enabled;
}
void PhysicsWorld::SetEnabled(ColliderId id, bool on) {
  Impl& w = *impl_;
  ColliderSlot* c = w.Collider(id);
  if (!c || c->desc.enabled == on) return;
  c->desc.enabled = on;
  // Pairs remembered from before the switch no longer describe the collider's state.
  w.ForgetTouching(id.index);
  if (c->object) {
    if (on) w.AddColliderObject(id.index);
    else w.RemoveColliderObject(id.index);
  } else {
    // A collider without an object is a solid part of a body, so the body index is valid here.
    w.MarkShapeDirty(c->body);
  }
  w.aabbsStale = true;
}
// The pose is relative to the body for a collider on one, and in the world otherwise.
void PhysicsWorld::SetColliderPose(ColliderId id, glm::vec3 position, glm::quat rotation) {
  Impl& w = *impl_;
  ColliderSlot* c = w.Collider(id);
  if (!c) return;
  c->desc.position = position;
  c->desc.rotation = rotation;
  if (c->body == kNone) {
    c->object->setWorldTransform(Pose(position, rotation));
    // The world does not refresh the boxes of static things by itself, so it is done here at once.
    if (c->inWorld) w.world->updateSingleAabb(c->object.get());
  } else if (c->object) {
    w.PlaceTrigger(*c);
  } else {
    w.MarkShapeDirty(c->body);
  }
  w.aabbsStale = true;
}
void PhysicsWorld::SetColliderSize(ColliderId id, glm::vec3 size, float radius, float height) {
  Impl& w = *impl_;
  ColliderSlot* c = w.Collider(id);
  // Planes have no size, and a mesh's source lists were emptied at creation, so neither can be
  // remade here.
  if (!c || c->desc.shape == ShapeType::Plane || c->desc.shape == ShapeType::Mesh) return;
  c->desc.size = size;
  c->desc.radius = radius;
  c->desc.height = height;
  // A new shape: objects and compounds point at the old one until they are told.
  const bool wasIn = c->inWorld;
  if (c->object) w.RemoveColliderObject(id.index);
  auto shape = MakeShape(*c);
  shape->setUserIndex(int(id.index));
  shape->setUserPointer(&w);
  if (c->object) {
    // The object is switched over first, because the assignment below frees the old shape.
    c->object->setCollisionShape(shape.get());
    c->shape = std::move(shape);
    if (wasIn) w.AddColliderObject(id.index);
  } else {
    // The rigid body or its compound still points at the old shape, which therefore waits there
    // until the rebuild.
    w.bodies[c->body].retiredShapes.push_back(std::move(c->shape));
    c->shape = std::move(shape);
    w.MarkShapeDirty(c->body);
  }
  w.aabbsStale = true;
}
void PhysicsWorld::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
  Impl& w = *impl_;
  ColliderSlot* ca = w.Collider(a);
  ColliderSlot* cb = w.Collider(b);
  if (!ca || !cb) return;
  const uint64_t key = PairKey(a.index, b.index);
  const bool changed = ignore ? w.ignored.insert(key).second : w.ignored.erase(key) > 0;
  // A repeated call stops here and spares the broadphase work.
  if (!changed) return;
  // Pairs already found by the broadphase are dropped and looked for again under the new rule.
  btCollisionObject* oa = ca->object ? ca->object.get()
                          : ca->body != kNone ? w.bodies[ca->body].rb.get() : nullptr;
  // A pair needs both ends, so refreshing one of them is enough. For a solid part this is the
  // whole rigid body it belongs to.
  if (oa && (oa->getBroadphaseHandle())) w.RefreshPairs(oa);
  w.ForgetTouching(a.index);
}
bool PhysicsWorld::IsIgnoringCollision(ColliderId a, ColliderId b) const {
  if (!impl_->Collider(a) || !impl_->Collider(b)) return false;
  return impl_->Ignored(a.index, b.index);
}
void PhysicsWorld::SetUserData(ColliderId id, uint64_t data) {
  if (ColliderSlot* c = impl_->Collider(id)) c->userData = data;
}
uint64_t PhysicsWorld::UserData(ColliderId id) const {
  const ColliderSlot* c = impl_->Collider(id);
  return c ? c->userData : 0;
}

// ---- joints ---------------------------------------------------------------------------------

JointId PhysicsWorld::CreateJoint(const JointDesc& desc) {
  // Body is used for both lookups, so pending rebuilds are done and the mass frames used below are
  // current.
  Impl& w = *impl_;
  BodySlot* a = w.Body(desc.body);
  BodySlot* b = w.Body(desc.connectedBody);
  // The first body is required, and a body cannot be joined to itself. A missing or stale second
  // body is accepted and ties the joint to the world.
  if (!a || a == b) return {};
  const uint32_t i = Allocate(w.joints, w.freeJoints, w.firstGeneration);
  JointSlot& j = w.joints[i];
  j.live = true;
  j.desc = desc;
  j.desc.connectedBody = b ? desc.connectedBody : BodyId{};
  j.bodyA = desc.body.index;
  j.bodyB = b ? desc.connectedBody.index : kNone;

  const btTransform originA = w.OriginPose(*a);
  j.localA = btTransform(JointBasis(desc.axis, desc.secondaryAxis), ToBt(desc.anchor));
  const btTransform worldFrame = originA * j.localA;
  const btTransform originB = b ? w.OriginPose(*b) : btTransform::getIdentity();
  btVector3 connected = ToBt(desc.connectedAnchor);
  // Puts the second anchor where the first one is now. With A at (0, 2, 0), anchor (0, -1, 0) and
  // B at (3, 0, 0), both unrotated, the world point is (0, 1, 0) and the anchor on B is (-3, 1,
  // 0).
  if (desc.autoConfigureConnectedAnchor) connected = originB.inverse() * worldFrame.getOrigin();
  j.desc.connectedAnchor = ToGlm(connected);
  // The rest pose is the pose at creation: both joint frames agree in the world now.
  j.localB = btTransform(originB.getBasis().transpose() * worldFrame.getBasis(), connected);

  // Bullet constraints take two bodies, so the library's fixed body stands in for the world. Its
  // frame is the identity, and localB is used as it is.
  btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
  const btTransform fa = a->com.inverse() * j.localA;
  const btTransform fb = b ? b->com.inverse() * j.localB : j.localB;
  j.constraint = std::make_unique<DriveJoint>(*a->rb, rbB, fa, fb, ToSettings(desc));
  // False leaves collision between the two bodies to the filter, which reads jointedPairs.
  w.world->addConstraint(j.constraint.get(), false);
  a->joints.push_back(i);
  if (b) b->joints.push_back(i);
  if (b && !desc.enableCollision) {
    // Counts the joints that keep this pair apart. Just the first one changes the filter's answer,
    // so just that one refreshes the pairs.
    if (w.jointedPairs[PairKey(j.bodyA, j.bodyB)]++ == 0) {
      w.RefreshBodyPairs(j.bodyA);
    }
  }
  if (desc.projectionMode == JointProjection::PositionAndRotation) w.projectedJoints.push_back(i);
  w.iterationsDirty = true;
  return {i, j.generation};
}

void PhysicsWorld::DestroyJoint(JointId id) {
  Impl& w = *impl_;
  JointSlot* j = w.Joint(id);
  if (!j) return;
  w.world->removeConstraint(j->constraint.get());
  std::erase(w.bodies[j->bodyA].joints, id.index);
  if (j->bodyB != kNone) {
    std::erase(w.bodies[j->bodyB].joints, id.index);
    if (!j->desc.enableCollision) {
      auto it = w.jointedPairs.find(PairKey(j->bodyA, j->bodyB));
      // The pair may collide again once its last such joint is gone. The count stays right because
      // enableCollision in the slot is the value the joint was created with.
      if (it != w.jointedPairs.end() && --it->second == 0) {
        w.jointedPairs.erase(it);
        w.RefreshBodyPairs(j->bodyA);
      }
    }
  }
  std::erase(w.projectedJoints, id.index);
  j->constraint.reset();
  j->live = false;
  ++j->generation;
  w.freeJoints.push_back(id.index);
}

bool PhysicsWorld::IsValid(JointId id) const { return impl_->Joint(id) != nullptr; }

void PhysicsWorld::SetJointDrives(JointId id, const JointDrive& x, const JointDrive& yz) {
  JointSlot* j = impl_->Joint(id);
  if (!j) return;
  j->desc.angularXDrive = x;
  j->desc.angularYZDrive = yz;
  // Written straight into the live constraint as well, so the joint need not be rebuilt.
  j->constraint->settings().twistDrive = ToDrive(x);
  j->constraint->settings().swingDrive = ToDrive(yz);
}
void PhysicsWorld::SetTargetRotation(JointId id, glm::quat target) {
  JointSlot* j = impl_->Joint(id);
  if (!j) return;
  // The description keeps the target as it was given, for TargetRotation, while the constraint
  // gets the inverse of its unit form.
  j->desc.targetRotation = target;
  j->constraint->settings().goal = Normalised(target).inverse();
}
glm::quat PhysicsWorld::TargetRotation(JointId id) const {
  const JointSlot* j = impl_->Joint(id);
  return j ? j->desc.targetRotation : glm::quat(1, 0, 0, 0);
}
void PhysicsWorld::SetProjection(JointId id, JointProjection mode, float distance, float angle) {
  Impl& w = *impl_;
  JointSlot* j = w.Joint(id);
  if (!j) return;
  const bool was = j->desc.projectionMode == JointProjection::PositionAndRotation;
  j->desc.projectionMode = mode;
  j->desc.projectionDistance = std::max(0.0f, distance);
  j->desc.projectionAngle = std::max(0.0f, angle);
  const bool now = mode == JointProjection::PositionAndRotation;
  // The list is touched just when the mode really changes, which keeps a joint from being listed
  // twice.
  if (was && !now) std::erase(w.projectedJoints, id.index);
  if (!was && now) w.projectedJoints.push_back(id.index);
}
const JointDesc* PhysicsWorld::Joint(JointId id) const {
  const JointSlot* j = impl_->Joint(id);
  // Points into the joint's slot. It must not be kept across CreateJoint, which may move the
  // slots, or across a StartAfresh that succeeds.
  return j ? &j->desc : nullptr;
}
glm::quat PhysicsWorld::JointRotation(JointId id) const {
  const JointSlot* j = impl_->Joint(id);
  return j ? ToGlm(j->constraint->RelativeRotation()) : glm::quat(1, 0, 0, 0);
}

}  // namespace rf
