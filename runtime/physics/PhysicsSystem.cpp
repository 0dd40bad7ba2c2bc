/*
 * Keeps a simulation world in step with the engine's components. Bodies enter the world as soon as
 * they are added, while colliders and joints wait in queues until Flush, because what they attach
 * to may still be changing. Each fixed step flushes the queues, pushes transforms changed by code
 * into the world, steps it, copies poses back and then calls the contact and trigger handlers.
 * Bodies and colliders remember their slot in the system's lists, so removal only nulls that slot,
 * and code walking those lists must expect nulls until the gaps are closed.
 */
#include "runtime/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Object.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

namespace {

// The dot product is taken as an absolute value because q and -q are the same rotation. Its bound
// allows a turn of about 0.0028 radians (0.16 degrees), so small rounding differences do not count
// as a move.
bool SamePose(Vec3 p0, Quat q0, Vec3 p1, Quat q1) {
  return glm::length(p0 - p1) < 1e-5f && std::fabs(glm::dot(q0, q1)) > 1 - 1e-6f;
}

// A root object has depth 0 and its child 1; WriteBack sorts bodies by this number.
int Depth(const Object& o) {
  int d = 0;
  for (const Object* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

// Keeps the rule that list[c->listSlot_] is c. The survivors keep their relative order: {A, null,
// C} becomes {A, C} and C's slot goes from 2 to 1.
template <class T>
void PhysicsSystem::CloseGaps(std::vector<T*>& list) {
  std::erase(list, nullptr);
  for (size_t i = 0; i < list.size(); ++i) list[i]->listSlot_ = int(i);
}

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : world_(settings) {
  // Room for a busy step's reports and their listeners (a brawl of nine fighters), so that
  // delivering them rarely needs to grow.
  constexpr size_t kEvents = 256;
  contactScratch_.reserve(kEvents);
  triggerScratch_.reserve(kEvents);
  listenerIndex_.reserve(4 * kEvents);
  listenerPool_.reserve(4 * kEvents);
  listeners_.reserve(32);
}
PhysicsSystem::~PhysicsSystem() {
  // Components may outlive the system at shutdown; they must not call back into it.
  for (Rigidbody* b : bodies_)
    if (b) b->system_ = nullptr, b->body_ = {}, b->listSlot_ = -1, b->riding_.clear();
  for (Collider* c : colliders_)
    if (c) c->system_ = nullptr, c->id_ = {}, c->listSlot_ = -1, c->pending_ = false;
  // RemoveJoint erases its entry outright, so unlike the two lists above this one has no nulls to
  // test for.
  for (ConfigurableJoint* j : joints_) j->system_ = nullptr, j->id_ = {};
}

PhysicsSystem* PhysicsSystem::Current() {
  return Engine::Exists() ? Engine::Current().GetSystem<PhysicsSystem>() : nullptr;
}

// The user data is the component pointer stored by CreateCollider. Validity is checked first, so a
// handle whose collider was destroyed gives null and not an old pointer.
Collider* PhysicsSystem::ColliderOf(ColliderId id) const {
  if (!world_.IsValid(id)) return nullptr;
  return reinterpret_cast<Collider*>(static_cast<uintptr_t>(world_.UserData(id)));
}

// The table is indexed by slot alone; the world's validity check is what rejects a handle from an
// earlier use of the same slot.
Rigidbody* PhysicsSystem::RigidbodyOf(BodyId id) const {
  if (!world_.IsValid(id) || id.index >= bodyByIndex_.size()) return nullptr;
  return bodyByIndex_[id.index];
}

// ---- bodies ---------------------------------------------------------------------------------

void PhysicsSystem::AddBody(Rigidbody& b) {
  b.system_ = this;
  b.body_ = world_.CreateBody(b.Desc());
  // Seeding the written pose with the current one keeps the next TakeMovedTransforms from taking
  // the new body for one that code has moved.
  b.writtenPosition_ = b.transform().Position();
  b.writtenRotation_ = b.transform().Rotation();
  b.depth_ = Depth(b.object());
  // Grows just far enough for the new index: index 5 in a table of 3 makes it 6 long, with the
  // slots between left null.
  if (bodyByIndex_.size() <= b.body_.index) bodyByIndex_.resize(b.body_.index + 1, nullptr);
  bodyByIndex_[b.body_.index] = &b;
  b.listSlot_ = int(bodies_.size());
  bodies_.push_back(&b);
  bodiesUnsorted_ = true;
  // Colliders below that were static (or on a farther body) now move with this one.
  Rehome(b.object());
}

void PhysicsSystem::RemoveBody(Rigidbody& b) {
  if (!b.body_) return;
  // Joints on either side go; they come back if both bodies are alive again.
  for (ConfigurableJoint* j : joints_) {
    // The joint's own body is found by the same GetComponent lookup that Flush uses, so both agree
    // on which Rigidbody the joint belongs to.
    const bool own = &j->object() == &b.object() && j->object().GetComponent<Rigidbody>() == &b;
    if (j->id_ && (own || j->connectedBody.Get() == &b)) {
      world_.DestroyJoint(j->id_);
      j->id_ = {};
      if (std::find(pendingJoints_.begin(), pendingJoints_.end(), j) == pendingJoints_.end())
        pendingJoints_.push_back(j);
    }
  }
  // In the order they came, as they are queued again below.
  std::vector<Collider*> riding = b.riding_;
  // riding_ loses its order when DropCollider fills a hole with the last entry; listSlot_ still
  // rises in order of arrival.
  std::sort(riding.begin(), riding.end(),
            [](const Collider* x, const Collider* y) { return x->listSlot_ < y->listSlot_; });
  for (Collider* c : riding) DropCollider(*c);
  world_.DestroyBody(b.body_);
  // Must come before the handle is cleared below, as it needs the old index.
  bodyByIndex_[b.body_.index] = nullptr;
  b.body_ = {};
  if (b.listSlot_ >= 0) {
    bodies_[size_t(b.listSlot_)] = nullptr;
    b.listSlot_ = -1;
    bodyGaps_ = true;
  }
  // The colliders find their next owner (or stay static) at the next flush.
  for (Collider* c : riding)
    if (c->IsActiveAndEnabled()) Queue(*c);
}

void PhysicsSystem::Rehome(Object& root) {
  // Owners remembered from before the body change would give stale answers.
  owners_.clear();
  root.Walk([&](Object& o) {
    for (const auto& comp : o.Components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      // Colliders not yet made need nothing here, since Flush looks up their owner when it creates
      // them.
      if (!c || !c->id_) continue;
      // A collider under a nearer live body still resolves to that body and is left alone.
      if (OwningBody(o) == c->body_) continue;
      DropCollider(*c);
      Queue(*c);
    }
  });
}

// Walks up recursively and stores the answer for each object passed, null included, so siblings
// share one climb. A Rigidbody that is disabled or has no world body is passed over in favour of
// one further up. Clear owners_ before a new round of lookups, or changes in hierarchy and bodies
// go unseen.
Rigidbody* PhysicsSystem::OwningBody(const Object& o) {
  if (const auto it = owners_.find(&o); it != owners_.end()) return it->second;
  auto* rb = o.GetComponent<Rigidbody>();
  if (!rb || !rb->IsActiveAndEnabled() || !rb->Id()) rb = o.parent() ? OwningBody(*o.parent()) : nullptr;
  owners_.emplace(&o, rb);
  return rb;
}

// ---- colliders ------------------------------------------------------------------------------

void PhysicsSystem::AddCollider(Collider& c) {
  c.system_ = this;
  // A collider turned off by DisableCollider keeps its world shape, so enabling it again needs no
  // rebuild.
  if (c.id_) {
    world_.SetEnabled(c.id_, true);
    return;
  }
  if (c.listSlot_ < 0) {
    c.listSlot_ = int(colliders_.size());
    colliders_.push_back(&c);
  }
  Queue(c);
}

// The pending_ flag, not the list, says whether a collider is waiting. Disabling clears the flag
// but leaves the entry, so a collider may appear twice after being queued again; Flush clears the
// flag at the first entry and skips the second.
void PhysicsSystem::Queue(Collider& c) {
  if (c.pending_) return;
  c.pending_ = true;
  pendingColliders_.emplace_back(&c);
}

void PhysicsSystem::DisableCollider(Collider& c) {
  c.pending_ = false;
  if (c.id_) world_.SetEnabled(c.id_, false);
}

void PhysicsSystem::RemoveCollider(Collider& c) {
  c.pending_ = false;
  if (c.listSlot_ >= 0) {
    // A gap, not an erase: a scene unloading takes its colliders off one by one.
    colliders_[size_t(c.listSlot_)] = nullptr;
    c.listSlot_ = -1;
    colliderGaps_ = true;
  }
  DropCollider(c);
  c.system_ = nullptr;
}

// Takes the collider out of the world and off its body but leaves it in colliders_, so it can be
// made again. The last rider fills the hole: dropping A from {A, B, C} gives {C, B}, with C now in
// slot 0.
void PhysicsSystem::DropCollider(Collider& c) {
  if (c.id_) world_.DestroyCollider(c.id_);
  c.id_ = {};
  if (c.body_ && c.ridingSlot_ >= 0) {
    std::vector<Collider*>& riding = c.body_->riding_;
    riding[size_t(c.ridingSlot_)] = riding.back();
    riding[size_t(c.ridingSlot_)]->ridingSlot_ = c.ridingSlot_;
    riding.pop_back();
  }
  // Has to follow the swap: when c is itself the last rider, the swap writes its old slot back
  // into it.
  c.ridingSlot_ = -1;
  c.body_ = nullptr;
}

void PhysicsSystem::CreateCollider(Collider& c) {
  Object& o = c.object();
  const Transform& t = o.transform();
  ColliderDesc d;
  const Vec3 scale = t.LossyScale();
  c.Shape(d, scale);
  d.isTrigger = c.isTrigger;
  d.friction = c.friction;
  d.restitution = c.bounciness;
  d.layer = o.layer;
  // Remembered so that TakeMovedTransforms can notice a later change of layer.
  c.layer_ = o.layer;
  const Vec3 pos = t.Position();
  const Quat rot = t.Rotation();
  // The shape's own frame sits at the scaled centre, turned with the object.
  const Vec3 at = pos + rot * (c.center * scale);
  const Quat shapeRot = rot * d.rotation;
  Rigidbody* body = OwningBody(o);
  if (body) {
    // Both poses come from transforms, so the offset holds even if code has moved the body and the
    // world has not been told yet. With an unturned body at (10, 0, 0) and a shape at (12, 1, 0),
    // the local position is (2, 1, 0).
    const Vec3 bp = body->transform().Position();
    const Quat br = body->transform().Rotation();
    const Quat inv = glm::inverse(br);
    d.body = body->Id();
    d.position = inv * (at - bp);
    d.rotation = inv * shapeRot;
  } else {
    d.position = at;
    d.rotation = shapeRot;
    // Only static colliders need this pose; those on a body are moved by the body.
    c.placedPosition_ = pos;
    c.placedRotation_ = rot;
  }
  c.body_ = body;
  if (body) {
    c.ridingSlot_ = int(body->riding_.size());
    body->riding_.push_back(&c);
  }
  c.id_ = world_.CreateCollider(d);
  world_.SetUserData(c.id_, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&c)));
  // Ignored pairs survive the collider being made anew.
  for (const IgnoredPair& p : ignored_) {
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    // Both sides need an id, so the pair takes effect when the later of the two is created.
    if (a && b && a->id_ && b->id_ && (a == &c || b == &c)) world_.IgnoreCollision(a->id_, b->id_);
  }
}

void PhysicsSystem::Ignore(Collider& a, Collider& b, bool ignore) {
  // Makes queued colliders first, so that the pair can usually be applied at once.
  Flush();
  // Removes the pair in either order, so it is stored at most once, and clears out pairs with a
  // dead side.
  std::erase_if(ignored_, [&](const IgnoredPair& p) {
    return !p.a || !p.b || (p.a.Get() == &a && p.b.Get() == &b) || (p.a.Get() == &b && p.b.Get() == &a);
  });
  if (ignore) ignored_.push_back({&a, &b});
  // If either side has no id yet, the stored pair is applied by CreateCollider.
  if (a.id_ && b.id_) world_.IgnoreCollision(a.id_, b.id_, ignore);
}

// ---- joints ---------------------------------------------------------------------------------

void PhysicsSystem::AddJoint(ConfigurableJoint& j) {
  j.system_ = this;
  if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
  if (!j.id_ && std::find(pendingJoints_.begin(), pendingJoints_.end(), &j) == pendingJoints_.end())
    pendingJoints_.push_back(&j);
}

void PhysicsSystem::RemoveJoint(ConfigurableJoint& j) {
  std::erase(pendingJoints_, &j);
  std::erase(joints_, &j);
  if (j.id_) world_.DestroyJoint(j.id_);
  j.id_ = {};
  j.system_ = nullptr;
}

void PhysicsSystem::CreateJoint(ConfigurableJoint& j) {
  j.id_ = world_.CreateJoint(j.Desc());
}

// ---- stepping -------------------------------------------------------------------------------

void PhysicsSystem::Flush() {
  if (colliderGaps_) CloseGaps(colliders_);
  if (bodyGaps_) CloseGaps(bodies_);
  colliderGaps_ = bodyGaps_ = false;
  if (!pendingColliders_.empty()) {
    // The queue is swapped out before the loop, so anything queued meanwhile lands in a fresh list
    // and cannot upset the iteration.
    std::vector<Ref<Collider>> todo;
    todo.swap(pendingColliders_);
    owners_.clear();
    for (const Ref<Collider>& r : todo) {
      Collider* c = r.Get();
      if (!c || !c->pending_) continue;
      c->pending_ = false;
      if (!c->id_ && c->IsActiveAndEnabled()) CreateCollider(*c);
    }
  }
  if (!pendingJoints_.empty()) {
    std::vector<ConfigurableJoint*> waiting;
    for (ConfigurableJoint* j : pendingJoints_) {
      // Joints already made or inactive leave the queue here; AddJoint is what puts them back.
      if (j->id_ || !j->IsActiveAndEnabled()) continue;
      const Rigidbody* own = j->object().GetComponent<Rigidbody>();
      const Rigidbody* other = j->connectedBody.Get();
      // Both bodies must be alive; a joint whose connected body is gone ties to nothing.
      if (!own || !own->Id() || (other && !other->Id())) {
        waiting.push_back(j);
        continue;
      }
      CreateJoint(*j);
    }
    // Joints still short of a body stay queued and are tried again at the next flush.
    pendingJoints_.swap(waiting);
  }
}

void PhysicsSystem::TakeMovedTransforms() {
  for (Rigidbody* b : bodies_) {
    if (!b) continue;
    const Transform& t = b->transform();
    const Vec3 p = t.Position();
    const Quat q = t.Rotation();
    // The comparison is with the pose last exchanged with the world, so a body moved only by
    // WriteBack is not set again.
    if (!SamePose(p, q, b->writtenPosition_, b->writtenRotation_)) {
      world_.SetPose(b->body_, p, q);
      b->writtenPosition_ = p;
      b->writtenRotation_ = q;
    }
  }
  for (Collider* c : colliders_) {
    if (!c || !c->id_) continue;
    const Object& o = c->object();
    // Tested before the body check below, so a layer change also reaches colliders that ride on a
    // body.
    if (o.layer != c->layer_) {
      c->layer_ = o.layer;
      world_.SetLayer(c->id_, o.layer);
    }
    if (c->body_) continue;
    const Transform& t = o.transform();
    const Vec3 p = t.Position();
    const Quat q = t.Rotation();
    if (!SamePose(p, q, c->placedPosition_, c->placedRotation_)) {
      // Shape is called again for d.rotation, the shape's own turn, which is applied on top of the
      // object's.
      ColliderDesc d;
      c->Shape(d, t.LossyScale());
      world_.SetColliderPose(c->id_, p + q * (c->center * t.LossyScale()), q * d.rotation);
      c->placedPosition_ = p;
      c->placedRotation_ = q;
    }
  }
}

void PhysicsSystem::WriteBack() {
  if (bodiesUnsorted_) {
    // Parents first, so a child's world pose is set against its parent's new one.
    std::erase(bodies_, nullptr);
    bodyGaps_ = false;
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
    CloseGaps(bodies_);  // each body learns its new slot
    bodiesUnsorted_ = false;
  }
  for (Rigidbody* b : bodies_) {
    if (!b) continue;
    Transform& t = b->transform();
    const Vec3 p = world_.Position(b->body_);
    const Quat q = world_.Rotation(b->body_);
    t.SetPosition(p);
    t.SetRotation(q);
    // Recording what was written lets the next TakeMovedTransforms tell moves made by code from
    // the simulation's own.
    b->writtenPosition_ = p;
    b->writtenRotation_ = q;
  }
}

namespace {

// The physics components themselves never listen for contacts; an object made of thousands
// of colliders must not cost thousands of calls per contact.
bool MayListen(const Component& c) {
  return !dynamic_cast<const Collider*>(&c) && !dynamic_cast<const Rigidbody*>(&c) &&
         !dynamic_cast<const ConfigurableJoint*>(&c);
}

}  // namespace

void PhysicsSystem::GatherListeners() {
  // Every object that takes part in this step's reports, once, with its listening components.
  listenerIndex_.clear();
  listenerPool_.clear();
  auto note = [&](Collider* c) {
    if (!c) return;
    // Notes the collider's object and its body's object, the same two that Deliver passes to
    // ForListeners.
    listenerIndex_.push_back({&c->object(), 0, 0, 0});
    if (c->body_) listenerIndex_.push_back({&c->body_->object(), 0, 0, 0});
  };
  for (const ContactEvent& e : contactScratch_) note(ColliderOf(e.colliderA)), note(ColliderOf(e.colliderB));
  for (const TriggerEvent& e : triggerScratch_) note(ColliderOf(e.trigger)), note(ColliderOf(e.other));
  // std::less gives a total order even for unrelated pointers. The sort brings duplicates together
  // for unique and allows the binary search in ForListeners.
  std::sort(listenerIndex_.begin(), listenerIndex_.end(),
            [](const Listeners& a, const Listeners& b) { return std::less<>()(a.object, b.object); });
  listenerIndex_.erase(std::unique(listenerIndex_.begin(), listenerIndex_.end(),
                                   [](const Listeners& a, const Listeners& b) { return a.object == b.object; }),
                       listenerIndex_.end());
  for (Listeners& l : listenerIndex_) {
    // Counts all components, not just listeners, so that ForListeners can compare it with the
    // current count. The ranges lie end to end in the pool: an object with two listeners takes 0
    // and 1, and the next starts at 2.
    l.components = l.object->Components().size();
    l.first = uint32_t(listenerPool_.size());
    for (const auto& c : l.object->Components())
      if (MayListen(*c)) listenerPool_.emplace_back(c.get());
    l.count = uint32_t(listenerPool_.size()) - l.first;
  }
}

template <class Fn>
void PhysicsSystem::ForListeners(Object* first, Object* second, Fn&& fn) {
  // Refs taken before any call: handlers may add, disable or destroy components as they run.
  listeners_.clear();
  // When the collider sits on the body's own object both pointers are equal, and the second is
  // dropped so its handlers run once.
  for (Object* o : {first, second == first ? nullptr : second}) {
    if (!o) continue;
    const auto it = std::lower_bound(listenerIndex_.begin(), listenerIndex_.end(), o,
                                     [](const Listeners& l, const Object* x) { return std::less<>()(l.object, x); });
    if (it != listenerIndex_.end() && it->object == o && it->components == o->Components().size()) {
      listeners_.insert(listeners_.end(), listenerPool_.begin() + it->first,
                        listenerPool_.begin() + it->first + it->count);
    } else {
      // A handler added components since the step's reports were gathered.
      for (const auto& c : o->Components())
        if (MayListen(*c)) listeners_.emplace_back(c.get());
    }
  }
  // Checked right before each call, so a component destroyed or disabled by an earlier handler is
  // skipped.
  for (const Ref<Component>& r : listeners_)
    if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) fn(*c);
}

void PhysicsSystem::Deliver() {
  // Copies: handlers may change the world (disable colliders, push bodies) as they run.
  contactScratch_.assign(world_.ContactBegins().begin(), world_.ContactBegins().end());
  triggerScratch_.assign(world_.TriggerEnters().begin(), world_.TriggerEnters().end());
  if (contactScratch_.empty() && triggerScratch_.empty()) return;
  GatherListeners();
  for (const ContactEvent& e : contactScratch_) {
    // Looked up anew for each event: a collider dropped by a handler during an earlier event comes
    // back null, and its reports are skipped.
    Collider* ca = ColliderOf(e.colliderA);
    Collider* cb = ColliderOf(e.colliderB);
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? ca : cb;
      Collider* other = side == 0 ? cb : ca;
      if (!self || !other) continue;
      Collision c;
      c.collider = other;
      c.rigidbody = other->body_;
      c.gameObject = other->body_ ? &other->body_->object() : &other->object();
      // The event is told from A's side, with the normal pointing from B toward A. Flipping both
      // vectors for B makes the normal point toward whoever is listening: if A lands at (0, -3, 0)
      // with normal (0, 1, 0), B hears (0, 3, 0) and (0, -1, 0).
      const float sign = side == 0 ? 1.0f : -1.0f;
      c.relativeVelocity = e.relativeVelocity * sign;
      c.point = e.point;
      c.normal = e.normal * sign;
      Object* bodyObject = self->body_ ? &self->body_->object() : nullptr;
      ForListeners(&self->object(), bodyObject, [&](Component& comp) { comp.OnContactBegin(c); });
    }
  }
  for (const TriggerEvent& e : triggerScratch_) {
    Collider* trigger = ColliderOf(e.trigger);
    Collider* other = ColliderOf(e.other);
    if (!trigger || !other) continue;
    // Both sides are told: the trigger's listeners receive the other collider, and the other's
    // listeners receive the trigger.
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? trigger : other;
      Collider* entering = side == 0 ? other : trigger;
      Object* bodyObject = self->body_ ? &self->body_->object() : nullptr;
      ForListeners(&self->object(), bodyObject, [&](Component& comp) { comp.OnTriggerEnter(*entering); });
    }
  }
}

void PhysicsSystem::SceneUnloaded(std::string_view next) {
  (void)next;
  if (!world_.StartAfresh()) return;
  owners_.clear();
  // Pairs whose colliders both live on are kept, so CreateCollider can apply them again.
  std::erase_if(ignored_, [](const IgnoredPair& p) { return !p.a || !p.b; });
}

void PhysicsSystem::FixedStep(float dt) {
  // The order matters. Flush comes first so that new colliders take part in this step, and
  // WriteBack precedes Deliver so that handlers see the new poses and any transform they move is
  // picked up next step instead of being overwritten in this one.
  Flush();
  TakeMovedTransforms();
  world_.Step(dt, subSteps_);
  WriteBack();
  Deliver();
}

// ---- set-up ---------------------------------------------------------------------------------

void RegisterPhysicsTypes() {
  TypeRegistry::AddComponent<Rigidbody>();
  TypeRegistry::AddComponent<BoxCollider>();
  TypeRegistry::AddComponent<SphereCollider>();
  TypeRegistry::AddComponent<CapsuleCollider>();
  TypeRegistry::AddComponent<PlaneCollider>();
  TypeRegistry::AddComponent<ConfigurableJoint>();
}

PhysicsSystem& InstallPhysics(Engine& engine, const PhysicsSettings& settings) {
  // The engine takes ownership, so the returned reference is good only as long as the engine keeps
  // the system.
  return *engine.AddSystem(std::make_unique<PhysicsSystem>(settings));
}

}  // namespace rf
