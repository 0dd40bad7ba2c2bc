// Stepping the world: pushes and moves, contact and trigger reports, joint projection, the
// non-finite guard and the state hash.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/detail/WorldImpl.h"

namespace rf {

using namespace detail;

namespace {

// A manifold point nearer than this counts as touching.
constexpr btScalar kTouchSlop = btScalar(0.01);

// A NaN or an infinity survives the addition, and opposite infinities add to NaN, so one test
// covers all three components.
bool Finite(const btVector3& v) { return std::isfinite(v.x() + v.y() + v.z()); }

// Gives the rotation as its axis times its angle in radians. Negating the quaternion when w is
// below zero picks the shorter way round: 240 degrees one way becomes 120 the other.
btVector3 RotationVector(btQuaternion q) {
  q.normalize();
  if (q.w() < 0) q = -q;
  const btVector3 v(q.x(), q.y(), q.z());
  const btScalar s = v.length();
  // For tiny angles the sine equals the angle, so twice the vector part is the answer, without
  // dividing by almost nothing.
  if (s < btScalar(1e-7)) return v * 2;
  return v * (2 * std::atan2(s, q.w()) / s);
}

// Removes what is left of a move's added velocity along its direction, never more than was
// added and never reversing the body.
btVector3 RemoveMove(const btVector3& v, const btVector3& added) {
  const btScalar m = added.length();
  if (m < SIMD_EPSILON) return v;
  const btVector3 u = added / m;
  // With 3 added, a body now moving at 5 along the direction keeps 2. If a contact slowed it to 1
  // it keeps 0, and if it was thrown back to -2 it keeps that.
  return v - u * btClamped(v.dot(u), btScalar(0), m);
}

// Folds the bytes in one at a time, so their order matters as well as their values. StateHash
// chains calls by passing the last result back in.
uint64_t Mix(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Bullet's contact callbacks are global and carry no context, so the world is found through the
// pointer kept on the shapes. Either object may supply it; if neither does, the manifold is
// ignored.
PhysicsWorld::Impl* WorldOf(const btPersistentManifold* m) {
  for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
    if (void* p = o->getCollisionShape()->getUserPointer()) return static_cast<PhysicsWorld::Impl*>(p);
  return nullptr;
}
void OnManifoldStarted(btPersistentManifold* const& m) {
  if (auto* w = WorldOf(m)) w->ManifoldStarted(m);
}
void OnManifoldEnded(btPersistentManifold* const& m) {
  if (auto* w = WorldOf(m)) w->ManifoldEnded(m);
}

}  // namespace

void InstallContactCallbacks() {
  // Only empty slots are filled, so repeated calls change nothing and callbacks already installed
  // stay in place.
  if (!gContactStartedCallback) gContactStartedCallback = OnManifoldStarted;
  if (!gContactEndedCallback) gContactEndedCallback = OnManifoldEnded;
}

void PhysicsWorld::Impl::BeforeSubStep(int subStep, int subSteps) {
  for (uint32_t bi : pushedBodies) {
    BodySlot& b = bodies[bi];
    if (b.pushed) {
      // Bullet clears forces after each stepSimulation call. The push is applied again in every
      // sub-step so that it acts over the whole step.
      b.rb->applyCentralForce(b.force);
      b.rb->applyTorque(b.torque);
    }
    if (b.kinematic && (b.movePosition || b.moveRotation)) {
      // A kinematic body is placed along its way; the step turns the travel into velocity.
      const btScalar f = btScalar(subStep + 1) / btScalar(subSteps);
      // With four sub-steps f runs 0.25, 0.5, 0.75, 1, so the last one lands on the target. The
      // start was recorded by Step() and does not change in between.
      const btVector3 p = b.movePosition ? b.moveStart.getOrigin().lerp(b.moveTarget, f)
                                         : b.moveStart.getOrigin();
      const btQuaternion q = b.moveRotation ? b.moveStart.getRotation().slerp(b.moveRotationTarget, f)
                                            : b.moveStart.getRotation();
      PlaceBody(b, btTransform(q, p), false);
    }
  }
  // Placed after the loop above, so that a trigger sees where the kinematic bodies have just been
  // put.
  for (uint32_t ti : ridingTriggers) PlaceTrigger(colliders[ti]);
}

// Keeps both bodies' velocities from the moment the manifold appears, for ScanContacts to report
// the speed of impact and not what the solver left of it. A side without a body keeps zeros.
void PhysicsWorld::Impl::ManifoldStarted(btPersistentManifold* m) {
  Start s{m, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  const uint32_t b0 = BodyOfObject(m->getBody0()), b1 = BodyOfObject(m->getBody1());
  if (b0 != kNone) {
    s.v0 = bodies[b0].rb->getLinearVelocity();
    s.w0 = bodies[b0].rb->getAngularVelocity();
  }
  if (b1 != kNone) {
    s.v1 = bodies[b1].rb->getLinearVelocity();
    s.w1 = bodies[b1].rb->getAngularVelocity();
  }
  // The manifold stores its entry's index plus one, so that 0 can mean it has no entry.
  m->m_companionIdA = int(starts.size()) + 1;
  starts.push_back(s);
}

void PhysicsWorld::Impl::ManifoldEnded(btPersistentManifold* m) {
  const size_t i = size_t(m->m_companionIdA - 1);
  // The id is believed only if it is in range and the entry points back to this very manifold.
  if (m->m_companionIdA <= 0 || i >= starts.size() || starts[i].manifold != m) return;
  m->m_companionIdA = 0;
  // The last entry fills the gap, so its manifold must be told the new index. If the removed entry
  // was itself the last, i now equals the size and nothing needs telling.
  starts[i] = starts.back();
  starts.pop_back();
  if (i < starts.size()) starts[i].manifold->m_companionIdA = int(i) + 1;
}

// Contact distances are negative for overlap, so depth is their negation, and 0 is returned when
// nothing overlaps.
float PhysicsWorld::DeepestPenetration(const std::function<bool(ColliderId, ColliderId)>& accept) const {
  const Impl& w = *impl_;
  float deepest = 0;
  const int n = w.dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = w.dispatcher->getManifoldByIndexInternal(i);
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Shallower points are dropped before the filter is asked, so accept does not see every
      // touching pair and should not be used to collect them.
      if (-pt.getDistance() <= deepest) continue;
      const uint32_t a = w.ColliderOf(m->getBody0(), pt.m_index0);
      const uint32_t b = w.ColliderOf(m->getBody1(), pt.m_index1);
      if (a == kNone || b == kNone || a == b) continue;
      if (w.colliders[a].desc.isTrigger || w.colliders[b].desc.isTrigger) continue;
      if (!accept(w.ColliderHandle(a), w.ColliderHandle(b))) continue;
      deepest = -pt.getDistance();
    }
  }
  return deepest;
}

// Runs after each sub-step and reports pairs that touch now but did not in the scan before. Events
// add up over the sub-steps of one Step(), so a pair that parts and meets again within it is
// reported twice.
void PhysicsWorld::Impl::ScanContacts() {
  DropForgotten();
  scratchTouching.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    // The deepest point stands for the whole manifold, both for deciding whether it touches and
    // for the event.
    int best = 0;
    for (int p = 1; p < count; ++p)
      if (m->getContactPoint(p).getDistance() < m->getContactPoint(best).getDistance()) best = p;
    const btManifoldPoint& pt = m->getContactPoint(best);
    if (pt.getDistance() > kTouchSlop) continue;
    const uint32_t a = ColliderOf(m->getBody0(), pt.m_index0);
    const uint32_t b = ColliderOf(m->getBody1(), pt.m_index1);
    if (a == kNone || b == kNone || a == b) continue;
    scratchTouching.push_back({PairKey(a, b), a, b, m, best});
  }
  // Sorting by pair key allows the comparison with the previous scan below and fixes the order of
  // events, whatever order Bullet keeps its manifolds in.
  std::sort(scratchTouching.begin(), scratchTouching.end(),
            [](const Touch& x, const Touch& y) { return x.key < y.key; });

  // New keys: in this scan but not in the previous one (both sorted).
  size_t old = 0;
  uint64_t lastKey = ~0ull;
  for (const Touch& t : scratchTouching) {
    // Two colliders can share more than one manifold; after sorting these lie together and only
    // the first counts.
    if (t.key == lastKey) continue;
    lastKey = t.key;
    while (old < previousKeys.size() && previousKeys[old] < t.key) ++old;
    // The index into the old keys only moves forward, so one pass over both lists is enough. Old
    // keys 3 and 7 against new keys 3, 5 and 7 leave 5 as the only new one.
    if (old < previousKeys.size() && previousKeys[old] == t.key) continue;
    const ColliderSlot& ca = colliders[t.a];
    const ColliderSlot& cb = colliders[t.b];
    // A pair with a trigger in it gives a trigger event and no contact event. When both are
    // triggers, the first is named as the trigger.
    if (ca.desc.isTrigger || cb.desc.isTrigger) {
      const bool aIsTrigger = ca.desc.isTrigger;
      const uint32_t trig = aIsTrigger ? t.a : t.b, other = aIsTrigger ? t.b : t.a;
      triggerEvents.push_back({ColliderHandle(trig), ColliderHandle(other),
                               BodyHandle(colliders[trig].body), BodyHandle(colliders[other].body)});
      continue;
    }
    const btManifoldPoint& pt = t.manifold->getContactPoint(t.point);
    const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
    // Velocities from when the manifold began, before the solver met the contact.
    btVector3 v[2], w[2];
    const size_t at = size_t(t.manifold->m_companionIdA - 1);
    // An id of 0 would wrap the index to a huge number, so the entry is used only after all three
    // checks pass.
    const Start* start = t.manifold->m_companionIdA > 0 && at < starts.size() &&
                                 starts[at].manifold == t.manifold
                             ? &starts[at]
                             : nullptr;
    const uint32_t owner[2] = {BodyOfObject(t.manifold->getBody0()), BodyOfObject(t.manifold->getBody1())};
    for (int k = 0; k < 2; ++k) {
      v[k] = start ? (k == 0 ? start->v0 : start->v1) : btVector3(0, 0, 0);
      w[k] = start ? (k == 0 ? start->w0 : start->w1) : btVector3(0, 0, 0);
      // Without a recorded start the current velocity is the best there is, though the solver has
      // already worked on it.
      if (!start && owner[k] != kNone) {
        v[k] = bodies[owner[k]].rb->getLinearVelocity();
        w[k] = bodies[owner[k]].rb->getAngularVelocity();
      }
    }
    // Velocity of the body at the contact point: its linear part plus the spin crossed with the
    // arm from the centre of mass. A side without a body stands still.
    auto pointVelocity = [&](int k) {
      if (owner[k] == kNone) return btVector3(0, 0, 0);
      return v[k] + w[k].cross(point - bodies[owner[k]].rb->getCenterOfMassPosition());
    };
    // The manifold's body 0 holds collider a.
    ContactEvent e;
    e.colliderA = ColliderHandle(t.a);
    e.colliderB = ColliderHandle(t.b);
    e.bodyA = BodyHandle(ca.body);
    e.bodyB = BodyHandle(cb.body);
    e.point = ToGlm(point);
    e.normal = ToGlm(pt.m_normalWorldOnB);
    // A's velocity as seen from B. Bullet's normal points from B toward A, so a closing pair gives
    // a negative product with the normal.
    e.relativeVelocity = ToGlm(pointVelocity(0) - pointVelocity(1));
    contactEvents.push_back(e);
  }
  // Stored without repeats and in rising order, which the next scan's walk depends on. A pair
  // missing here counts as new when it touches again.
  previousKeys.clear();
  lastKey = ~0ull;
  for (const Touch& t : scratchTouching)
    if (t.key != lastKey) previousKeys.push_back(lastKey = t.key);
}

void PhysicsWorld::Impl::Project(JointSlot& j) {
  // Snaps the body back when its joint has come apart too far, so a stressed chain cannot
  // stretch without bound.
  const JointDesc& d = j.desc;
  // Only body A is moved and B stays as it is. A kinematic A is left alone, since its pose is not
  // the solver's to correct.
  BodySlot& a = bodies[j.bodyA];
  if (a.kinematic) return;
  btVector3 pa, pb;
  j.constraint->Anchors(pa, pb);
  btTransform t = a.rb->getWorldTransform();
  bool moved = false;
  const btVector3 gap = pa - pb;
  const btScalar len = gap.length();
  const bool linearLocked = d.xMotion == JointMotion::Locked && d.yMotion == JointMotion::Locked &&
                            d.zMotion == JointMotion::Locked;
  if (linearLocked && len > d.projectionDistance) {
    // The gap runs from B's anchor to A's, so subtracting closes it, but only down to the allowed
    // distance: with a gap of 0.5 and a limit of 0.1, A moves 0.4.
    t.setOrigin(t.getOrigin() - gap * ((len - d.projectionDistance) / len));
    moved = true;
  }
  const bool angularLocked = d.angularXMotion == JointMotion::Locked &&
                             d.angularYMotion == JointMotion::Locked &&
                             d.angularZMotion == JointMotion::Locked;
  if (angularLocked) {
    const btQuaternion rel = j.constraint->RelativeRotation();
    const btScalar angle = RotationVector(rel).length();
    const btScalar limit = btRadians(d.projectionAngle);
    // The second test keeps the division below from meeting a zero angle when the limit itself is
    // zero.
    if (angle > limit && angle > SIMD_EPSILON) {
      // Turn A's frame back toward B's until the error is the allowed angle.
      const btQuaternion qb = (j.bodyB == kNone ? btTransform::getIdentity()
                                                : bodies[j.bodyB].rb->getWorldTransform())
                                  .getRotation() *
                              j.constraint->FrameB().getRotation();
      // Keeps only the allowed share of the error: 20 degrees with a limit of 5 gives a quarter of
      // the way, which is 5 degrees.
      const btQuaternion keep = btQuaternion::getIdentity().slerp(rel, limit / angle);
      const btQuaternion qa = qb * keep;
      // A's joint frame in the world is the body's rotation times FrameA, so the body's rotation
      // is the wanted frame times FrameA's inverse.
      t.setRotation((qa * j.constraint->FrameA().getRotation().inverse()).normalized());
      moved = true;
    }
  }
  if (moved) {
    a.rb->setCenterOfMassTransform(t);
    a.rb->setInterpolationWorldTransform(t);
  }
}

void PhysicsWorld::Impl::AfterStep() {
  // Projection goes before the finite check, so that a bad pose coming out of it is caught as
  // well.
  for (uint32_t ji : projectedJoints) Project(joints[ji]);
  uint32_t index = 0;
  for (BodySlot& b : bodies) {
    const uint32_t i = index++;
    if (!b.live) continue;
    btRigidBody& rb = *b.rb;
    const btTransform& t = rb.getWorldTransform();
    const btMatrix3x3& m = t.getBasis();
    // One sum: a NaN or an infinity anywhere makes it non-finite.
    const bool ok = Finite(t.getOrigin() + m[0] + m[1] + m[2] + rb.getLinearVelocity() +
                           rb.getAngularVelocity());
    if (ok) {
      // Every finite step renews the state that Restore() falls back on.
      b.goodTransform = t;
      b.goodVelocity = rb.getLinearVelocity();
      b.goodAngular = rb.getAngularVelocity();
      continue;
    }
    Restore(i);
  }
}

void PhysicsWorld::Impl::Restore(uint32_t index) {
  BodySlot& b = bodies[index];
  btRigidBody& rb = *b.rb;
  // A relapse soon after a restore means something keeps feeding it bad numbers: restoring
  // it every step would only fill the log, so it is held still where it last was finite.
  const uint64_t step = stepCount + 1;
  const bool relapse =
      !b.frozen && b.restoredAt != 0 && step - b.restoredAt <= PhysicsWorld::kRelapseSteps;
  // A relapsed body also loses its remembered velocity, so it is put back at rest.
  if (relapse) b.goodVelocity = b.goodAngular = btVector3(0, 0, 0);
  rb.setCenterOfMassTransform(b.goodTransform);
  rb.setInterpolationWorldTransform(b.goodTransform);
  rb.setLinearVelocity(b.goodVelocity);
  rb.setAngularVelocity(b.goodAngular);
  rb.setInterpolationLinearVelocity(b.goodVelocity);
  rb.setInterpolationAngularVelocity(b.goodAngular);
  rb.clearForces();
  // Cached contact impulses may hold the bad numbers too.
  if (rb.getBroadphaseHandle())
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(rb.getBroadphaseHandle(),
                                                                dispatcher.get());
  // A frozen body is still put back whenever it goes bad, but without another log line.
  if (b.frozen) return;
  char line[128];
  if (relapse) {
    ChangeKinematic(b, true);
    b.frozen = true;
    std::snprintf(line, sizeof line,
                  "Physics: body %u went non-finite again at step %llu and was frozen at its last good pose",
                  index, static_cast<unsigned long long>(stepCount));
  } else {
    b.restoredAt = step;
    std::snprintf(line, sizeof line,
                  "Physics: body %u went non-finite at step %llu and was put back to its last good state",
                  index, static_cast<unsigned long long>(stepCount));
  }
  Log(line);
}

// Gives dynamic bodies their move velocities, runs the sub-steps, takes back what is left of those
// velocities, then repairs and records the state. Callers read the events afterwards.
void PhysicsWorld::Step(float dt, int subSteps) {
  Impl& w = *impl_;
  w.contactEvents.clear();
  w.triggerEvents.clear();
  // The events are already cleared here, so a rejected time step leaves none from the step before.
  // The negated test catches NaN.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const int n = std::max(1, subSteps);
  const float h = dt / float(n);
  // Damping is set for a given sub-step length, so it is applied again only when that length
  // changes.
  if (h != w.lastSubStep) {
    w.lastSubStep = h;
    for (BodySlot& b : w.bodies)
      if (b.live) w.ApplyDamping(b);
  }
  w.RebuildDirty();
  if (w.iterationsDirty) w.RecountIterations();

  // Moves of dynamic bodies: a velocity that carries them there over the step.
  for (uint32_t bi : w.pushedBodies) {
    BodySlot& b = w.bodies[bi];
    if (!(b.movePosition || b.moveRotation)) continue;
    const btTransform origin = w.OriginPose(b);
    btTransform target = origin;
    if (b.movePosition) target.setOrigin(b.moveTarget);
    if (b.moveRotation) target.setRotation(b.moveRotationTarget);
    // A kinematic body needs no velocity here. Start and target are filled in for both position
    // and rotation, and BeforeSubStep() moves the body between them.
    if (b.kinematic) {
      b.moveStart = origin;
      b.moveTarget = target.getOrigin();
      b.moveRotationTarget = target.getRotation();
      continue;
    }
    const btTransform now = b.rb->getWorldTransform();
    // The target is meant for the object's origin, while Bullet's pose is that of the centre of
    // mass, so the offset is applied first.
    const btTransform goal = b.comIsIdentity ? target : target * b.com;
    btRigidBody& rb = *b.rb;
    // Divided by the whole step and not the sub-step: 0.5 to cover in 0.02 gives a velocity of 25.
    // The linear factor removes the axes it holds at zero.
    b.moveVelocity = ((goal.getOrigin() - now.getOrigin()) / dt) * rb.getLinearFactor();
    b.moveAngular = (RotationVector(goal.getRotation() * now.getRotation().inverse()) / dt) *
                    rb.getAngularFactor();
    rb.setLinearVelocity(rb.getLinearVelocity() + b.moveVelocity);
    rb.setAngularVelocity(rb.getAngularVelocity() + b.moveAngular);
  }

  for (int s = 0; s < n; ++s) {
    w.BeforeSubStep(s, n);
    // With zero as the most sub-steps, Bullet takes one step of exactly h and carries no leftover
    // time between calls.
    w.world->stepSimulation(h, 0, h);
    w.ScanContacts();
  }

  for (uint32_t bi : w.pushedBodies) {
    BodySlot& b = w.bodies[bi];
    if (!b.live) continue;
    if (!b.kinematic && (b.movePosition || b.moveRotation)) {
      btRigidBody& rb = *b.rb;
      // The move's velocity was meant for this step only; left in, the body would sail on past its
      // target.
      rb.setLinearVelocity(RemoveMove(rb.getLinearVelocity(), b.moveVelocity));
      rb.setAngularVelocity(RemoveMove(rb.getAngularVelocity(), b.moveAngular));
    }
    if (b.kinematic && (b.movePosition || b.moveRotation)) {
      // Arrived: it rests there until moved again.
      b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    }
    // Pushes and moves last for a single Step(), and clearing them here keeps them from acting
    // again in the next.
    b.movePosition = b.moveRotation = b.pushed = false;
    b.force = b.torque = b.moveVelocity = b.moveAngular = btVector3(0, 0, 0);
  }
  w.pushedBodies.clear();

  // Comes after the move velocities are gone, so the remembered good state does not contain them.
  w.AfterStep();
  w.aabbsStale = true;
  ++w.stepCount;
  if (Trace::Enabled()) {
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StateHash()));
    Trace::Emit("physicsHash", {{"step", w.stepCount}, {"bodies", w.liveBodies}, {"hash", hex}});
  }
}

uint64_t PhysicsWorld::StateHash() const {
  // Pending rebuilds are finished first, so that the hash describes the bodies as the next step
  // will find them.
  impl_->RebuildDirty();
  uint64_t h = 14695981039346656037ull;
  uint32_t index = 0;
  for (const BodySlot& b : impl_->bodies) {
    const uint32_t i = index++;
    if (!b.live) continue;
    const btRigidBody& rb = *b.rb;
    const btTransform& t = rb.getWorldTransform();
    const btQuaternion q = t.getRotation();
    const btScalar values[13] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(),
                                 q.x(), q.y(), q.z(), q.w(),
                                 rb.getLinearVelocity().x(), rb.getLinearVelocity().y(),
                                 rb.getLinearVelocity().z(), rb.getAngularVelocity().x(),
                                 rb.getAngularVelocity().y(), rb.getAngularVelocity().z()};
    // The slot index is part of the hash, so the same pose in another slot gives another value.
    // The numbers go in as raw bytes, so even 0 and -0 differ.
    h = Mix(h, &i, sizeof i);
    h = Mix(h, values, sizeof values);
  }
  return h;
}

// Views into the world's own lists, which the next Step() clears; copy what has to outlive it.
std::span<const ContactEvent> PhysicsWorld::ContactBegins() const { return impl_->contactEvents; }
std::span<const TriggerEvent> PhysicsWorld::TriggerEnters() const { return impl_->triggerEvents; }

}  // namespace rf
