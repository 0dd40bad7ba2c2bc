// Ray and overlap queries against layer masks.
#include <algorithm>

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/detail/WorldImpl.h"

namespace rf {

using namespace detail;

namespace {

// The query sees the bodies where the last step left them.
void FreshBoxes(const PhysicsWorld::Impl& w) {
  // Queries are const, yet pending body rebuilds must be done first. They come before the box
  // update so that the boxes are taken from the finished bodies.
  if (!w.dirtyBodies.empty()) const_cast<PhysicsWorld::Impl&>(w).RebuildDirty();
  // Step() marks the boxes stale once at its end. The first query afterwards pays for the update
  // and the later ones skip it; without it the broad phase could miss bodies that have moved.
  if (!w.aabbsStale) return;
  w.world->updateAabbs();
  w.aabbsStale = false;
}

// The final word on one collider: it must be live, enabled, of a wanted kind and on a layer in the
// mask. Layer 3 with mask 8 gives 8 >> 3 = 1 and passes; with mask 4 it gives 0.
bool Accept(const PhysicsWorld::Impl& w, uint32_t collider, unsigned mask, bool triggers) {
  if (collider == kNone) return false;
  const ColliderSlot& c = w.colliders[collider];
  if (!c.live || !c.desc.enabled) return false;
  if (c.desc.isTrigger && !triggers) return false;
  return (mask >> c.desc.layer) & 1u;
}

// Whether some collider of the object may pass Accept. Asked before the narrow phase, so that a
// query for one layer never casts against the shapes of the others (a foot's ray for the ground
// passes through its own fighter's bones).
bool MayAccept(const PhysicsWorld::Impl& w, const btCollisionObject* o, unsigned mask, bool triggers) {
  const btCollisionShape* shape = o->getCollisionShape();
  // An object with a simple shape has one collider, asked for with child index -1; a compound is
  // searched part by part.
  if (!shape->isCompound()) return Accept(w, w.ColliderOf(o, -1), mask, triggers);
  const int parts = static_cast<const btCompoundShape*>(shape)->getNumChildShapes();
  for (int i = 0; i < parts; ++i)
    if (Accept(w, w.ColliderOf(o, i), mask, triggers)) return true;
  return false;
}

// The collider stays kNone until a hit is accepted, and Raycast() takes that as a miss.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl& world;
  unsigned mask;
  bool triggers;
  uint32_t collider = kNone;
  btVector3 normal{0, 1, 0};

  RayCallback(const PhysicsWorld::Impl& w, unsigned m, bool t) : world(w), mask(m), triggers(t) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Without triggers wanted, an object that gives no contact response is skipped whole, before
    // its parts are looked at.
    if (!triggers && !o->hasContactResponse()) return false;
    return MayAccept(world, o, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = -1;
    // For a compound Bullet reports the child's index in the triangle field.
    if (r.m_collisionObject->getCollisionShape()->isCompound() && r.m_localShapeInfo)
      child = r.m_localShapeInfo->m_triangleIndex;
    const uint32_t c = world.ColliderOf(r.m_collisionObject, child);
    // MayAccept passed the object as a whole, but this part may still be unwanted. Returning the
    // old fraction leaves the ray at its length, so things behind the part can still be hit.
    if (!Accept(world, c, mask, triggers)) return m_closestHitFraction;
    // Shortening the ray to this hit makes Bullet pass over anything farther away, so the last
    // accepted hit is the nearest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Works in two ways: with a list it collects every accepted collider, without one it only notes
// that there was one.
struct SphereCallback final : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl& world;
  const btCollisionObject* query;
  unsigned mask;
  bool triggers;
  std::vector<ColliderId>* out;
  bool any = false;

  SphereCallback(const PhysicsWorld::Impl& w, const btCollisionObject* q, unsigned m, bool t,
                 std::vector<ColliderId>* o)
      : world(w), query(q), mask(m), triggers(t), out(o) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // When only a yes or no is wanted, one hit settles it and the remaining objects need no narrow
    // phase.
    if (any && !out) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != query && (triggers || o->hasContactResponse()) && MayAccept(world, o, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // A positive distance means the shapes are close but still apart.
    if (cp.getDistance() > 0) return 0;
    // Bullet may hand over the pair in either order, so the probe has to be told from the other
    // object.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
    // A compound's part comes with its own shape; a mesh's triangle does not.
    const int index = other->getCollisionShape()->getUserIndex();
    uint32_t c = index < 0 ? kNone : uint32_t(index);
    if (c == kNone && !other->getCollisionObject()->getCollisionShape()->isCompound())
      c = world.ColliderOf(other->getCollisionObject(), -1);
    if (!Accept(world, c, mask, triggers)) return 0;
    any = true;
    if (out) out->push_back(world.ColliderHandle(c));
    return 0;
  }
};

}  // namespace

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            unsigned layerMask, bool hitTriggers) const {
  const Impl& w = *impl_;
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN fails them too, as do a zero direction and a zero
  // or negative distance.
  if (!(len > 1e-9f) || !(maxDistance > 0)) return std::nullopt;
  FreshBoxes(w);
  const glm::vec3 dir = direction / len;
  // The cap gives the ray a finite end point even when the caller passes infinity.
  const float reach = std::min(maxDistance, 1e6f);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  RayCallback cb(w, layerMask, hitTriggers);
  w.world->rayTest(from, to, cb);
  if (cb.collider == kNone) return std::nullopt;
  RayHit hit;
  // The fraction is measured along the capped ray: 0.25 of a reach of 40 is a distance of 10.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + dir * hit.distance;
  hit.normal = ToGlm(cb.normal.safeNormalize());
  hit.collider = w.ColliderHandle(cb.collider);
  hit.body = w.BodyHandle(w.colliders[cb.collider].body);
  return hit;
}

namespace {
// The probe and its sphere live on the stack and are not added to the world, so run must not keep
// them. A tiny least radius lets a zero or negative one act as a point.
template <class Fn>
void SphereQuery(const PhysicsWorld::Impl& w, glm::vec3 center, float radius, Fn&& run) {
  FreshBoxes(w);
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  run(probe);
}
}  // namespace

bool PhysicsWorld::CheckSphere(glm::vec3 center, float radius, unsigned layerMask,
                               bool hitTriggers) const {
  bool any = false;
  SphereQuery(*impl_, center, radius, [&](btCollisionObject& probe) {
    SphereCallback cb(*impl_, &probe, layerMask, hitTriggers, nullptr);
    impl_->world->contactTest(&probe, cb);
    any = cb.any;
  });
  return any;
}

void PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::vector<ColliderId>& out,
                                 unsigned layerMask, bool hitTriggers) const {
  out.clear();
  SphereQuery(*impl_, center, radius, [&](btCollisionObject& probe) {
    SphereCallback cb(*impl_, &probe, layerMask, hitTriggers, &out);
    impl_->world->contactTest(&probe, cb);
  });
  // A collider touching at several points is listed several times. Sorting brings the repeats
  // together, which unique() needs, and makes the order repeatable.
  std::sort(out.begin(), out.end(), [](ColliderId a, ColliderId b) { return a.index < b.index; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace rf
