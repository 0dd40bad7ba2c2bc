/*
 * Builds, moves, copies, searches and retires trees of objects, and works out world poses by
 * walking up the parents on demand. A linked object is owned by exactly one list, its parent's
 * children or its scene's roots, so moving it means handing over that ownership and updating the
 * scene pointer of its whole subtree. Changes of effective activity are passed to the engine,
 * which runs the components' moments. Instantiating copies a tree detached, links it in, poses it
 * and only then has the engine bring it alive.
 */
#include "runtime/core/Object.h"

#include <cassert>
#include <functional>

#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/Scene.h"

namespace rf {

// ---- Transform ------------------------------------------------------------------------------
Mat4 Transform::LocalToWorld() const {
  // Scale applies first, then rotation, then translation: with position (1,0,0), no rotation and
  // scale 2, the local point (1,0,0) lands at (3,0,0). Nothing is cached, so the cost grows with
  // depth in the tree.
  Mat4 local = glm::translate(Mat4(1), localPosition) * glm::toMat4(localRotation) * glm::scale(Mat4(1), localScale);
  const Object* p = owner_->parent();
  return p ? p->transform().LocalToWorld() * local : local;
}

Vec3 Transform::Position() const {
  const Object* p = owner_->parent();
  // The parent's whole matrix applies, scale included: under an unrotated root at x = 10 with
  // scale 2, a local x of 3 gives 16.
  return p ? p->transform().TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  const Object* p = owner_->parent();
  // Undoes the parent's matrix, which must be invertible, so no ancestor may have a scale of zero
  // on an axis.
  localPosition = p ? p->transform().InverseTransformPoint(world) : world;
}

Quat Transform::Rotation() const {
  const Object* p = owner_->parent();
  return p ? p->transform().Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quat world) {
  const Object* p = owner_->parent();
  // World rotation is parent times local, so the parent's inverse goes on the left. Normalising
  // keeps rounding errors from building up over repeated calls.
  localRotation = glm::normalize(p ? glm::inverse(p->transform().Rotation()) * world : world);
}

Vec3 Transform::LossyScale() const {
  const Object* p = owner_->parent();
  // A per-axis product that ignores rotation, so it is only approximate when a rotated object sits
  // under an unevenly scaled parent.
  return p ? p->transform().LossyScale() * localScale : localScale;
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1));
}

// Uses the rotation alone, so position and scale leave a direction's length unchanged.
Vec3 Transform::TransformDirection(Vec3 local) const { return Rotation() * local; }

void Transform::LookAt(Vec3 target, Vec3 up) {
  const Vec3 dir = target - Position();
  // A target closer than about 1e-6 units gives no usable direction, and normalising it could
  // divide by zero; the old rotation stays. Otherwise local +Z ends up facing the target.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

Transform& Component::transform() const { return object_->transform(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && object_->ActiveInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // The flag is stored even for a detached or inactive object, but the engine is told only when
  // the object is active in a scene. Disabling also requires that the component is live.
  if (!object_->scene() || !object_->ActiveInHierarchy()) return;
  if (on)
    Engine::Current().Bring(*this);
  else if (live_)
    Engine::Current().Disable(*this);
}

// ---- Object ---------------------------------------------------------------------------------
Object::Object() { transform_.owner_ = this; }
Object::~Object() = default;

Object* Object::Create(std::string name, Object* parent) {
  std::unique_ptr<Object> o(new Object());
  Object* raw = o.get();
  raw->name = std::move(name);
  if (parent) {
    // The parent's scene is taken over, and it may be null when the parent belongs to a detached
    // tree. Only the branch without a parent needs a running engine.
    raw->parent_ = parent;
    raw->scene_ = parent->scene_;
    parent->children_.push_back(std::move(o));
  } else {
    Scene& s = Engine::Current().ActiveScene();
    raw->scene_ = &s;
    s.roots_.push_back(std::move(o));
  }
  return raw;
}

std::unique_ptr<Object> Object::CreateDetached(std::string name) {
  std::unique_ptr<Object> o(new Object());
  o->name = std::move(name);
  return o;
}

Object* Object::GetChild(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

Object* Object::FindChild(std::string_view path) const {
  // Walks one path part at a time and includes inactive children. An empty path returns this
  // object, and empty or "." parts are skipped, so "/a//b" equals "a/b". Only the first child of a
  // given name is followed: if two are called "Arm" and just the second has a "Hand", "Arm/Hand"
  // finds nothing.
  const Object* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Object* next = nullptr;
    for (const auto& c : at->children_)
      if (c->name == part) {
        next = c.get();
        break;
      }
    at = next;
  }
  return const_cast<Object*>(at);
}

Object* Object::Root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

bool Object::ActiveInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void Object::SetActive(bool active) {
  if (active == activeSelf_) return;
  // Effective activity is compared before and after, because under an inactive ancestor the flag
  // changes but nothing comes alive or goes dormant.
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  const bool now = ActiveInHierarchy();
  if (!scene_ || was == now) return;
  if (now)
    Engine::Current().ObjectActivated(*this);
  else
    Engine::Current().ObjectDeactivated(*this);
}

void Object::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

void Object::SetParent(Object* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  // A cycle would make the walks up the parents endless. The check starts at the new parent
  // itself, so an object cannot become its own parent either.
  for (Object* p = newParent; p; p = p->parent_) assert(p != this && "an object cannot be its own ancestor");
  // The world pose and activity have to be read before parent_ changes, since they are worked out
  // through it.
  const Vec3 pos = transform_.Position();
  const Quat rot = transform_.Rotation();
  const Vec3 scale = transform_.LossyScale();
  const bool wasActive = ActiveInHierarchy();

  // An object without a parent must be in a scene here, because its owner is then the scene's root
  // list; becoming a root needs a scene too.
  std::vector<std::unique_ptr<Object>>& from = parent_ ? parent_->children_ : scene_->roots_;
  std::unique_ptr<Object> self;
  for (auto it = from.begin(); it != from.end(); ++it)
    if (it->get() == this) {
      // Ownership is taken out before the erase; erasing a slot that still held the pointer would
      // destroy this object and its subtree.
      self = std::move(*it);
      from.erase(it);
      break;
    }
  assert(self && "object missing from its parent");
  parent_ = newParent;
  if (newParent) {
    SetSceneRecursive(newParent->scene_);
    newParent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  // Without keepWorldPose the local values stay as they are, so the object moves along with its
  // new parent's frame.
  if (keepWorldPose) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    // Divides out the new parent's scale per axis: a world scale of 6 under a parent scaled by 3
    // becomes a local scale of 2.
    const Vec3 ps = newParent ? newParent->transform_.LossyScale() : Vec3(1);
    transform_.localScale = scale / ps;
  }
  const bool now = ActiveInHierarchy();
  if (scene_ && wasActive != now) {
    if (now)
      Engine::Current().ObjectActivated(*this);
    else
      Engine::Current().ObjectDeactivated(*this);
  }
}

void Object::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The component is linked and owned before Bring, so that code run from there can already reach
  // its object. In a detached or inactive object nothing is brought here.
  raw->object_ = this;
  components_.push_back(std::move(c));
  if (scene_ && ActiveInHierarchy()) Engine::Current().Bring(*raw);
}

Component* Object::AddComponent(const TypeInfo& type) {
  assert(type.create && "type cannot be created from content");
  auto c = type.create();
  Component* raw = c.get();
  // In an active object of a scene, Bring has already been called by the time the pointer is
  // returned.
  Attach(std::move(c));
  return raw;
}

std::unique_ptr<Object> Object::CopyDetached(const Object& original) {
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  // Pass 1: the objects and components, unattached to any moment.
  std::function<std::unique_ptr<Object>(const Object&, Object*)> copy = [&](const Object& src, Object* into) {
    std::unique_ptr<Object> o(new Object());
    o->name = src.name;
    o->tag = src.tag;
    o->layer = src.layer;
    // Set directly instead of through SetActive, as the copy is in no scene yet.
    o->activeSelf_ = src.activeSelf_;
    o->transform_.localPosition = src.transform_.localPosition;
    o->transform_.localRotation = src.transform_.localRotation;
    o->transform_.localScale = src.transform_.localScale;
    o->parent_ = into;
    // Records which copy stands for which original; the field pass needs this to redirect
    // references.
    ctx.map[&src] = o.get();
    for (const auto& sc : src.components_) {
      assert(sc->Type().create && "component type cannot be copied");
      auto c = sc->Type().create();
      // Linked by hand rather than through Attach, so copying never calls the engine.
      c->object_ = o.get();
      c->enabled_ = sc->enabled_;
      ctx.map[sc.get()] = c.get();
      pairs.emplace_back(sc.get(), c.get());
      o->components_.push_back(std::move(c));
    }
    for (const auto& ch : src.children_) o->children_.push_back(copy(*ch, o.get()));
    return o;
  };
  // The whole tree must exist before fields are copied, since a component near the top may refer
  // to an object further down.
  std::unique_ptr<Object> root = copy(original, nullptr);
  // Pass 2: authored fields, with references into the original redirected into the copy.
  for (auto& [src, dst] : pairs) src->Type().CopyFields(src, dst, ctx);
  return root;
}

Object* Object::Adopt(std::unique_ptr<Object> tree, Object* parent, Scene* scene) {
  Object* raw = tree.get();
  // With a parent given, its scene wins and the scene argument is ignored. This only links the
  // tree in; running the creation moments is left to the caller.
  raw->parent_ = parent;
  raw->SetSceneRecursive(parent ? parent->scene_ : scene);
  if (parent)
    parent->children_.push_back(std::move(tree));
  else
    scene->roots_.push_back(std::move(tree));
  return raw;
}

static Object* InstantiateAt(const Object& original, const Vec3* pos, const Quat* rot, Object* parent,
                             const Vec3* scale = nullptr) {
  Engine& e = Engine::Current();
  std::unique_ptr<Object> tree = Object::CopyDetached(original);
  // Scale is local, while position and rotation are in world space and so can be set only after
  // Adopt has linked the parent. BringTree comes last, so creation moments see the final pose.
  if (scale) tree->transform().localScale = *scale;
  Object* copy = Object::Adopt(std::move(tree), parent, &e.ActiveScene());
  if (pos) copy->transform().SetPosition(*pos);
  if (rot) copy->transform().SetRotation(*rot);
  e.BringTree(*copy);
  return copy;
}

Object* Object::Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  return InstantiateAt(original, &position, &rotation, parent);
}
Object* Object::Instantiate(const Template& original, Vec3 position, Quat rotation, Object* parent) {
  return InstantiateAt(original.Prototype(), &position, &rotation, parent);
}
Object* Object::Instantiate(const Template& original, Vec3 position, Quat rotation, Vec3 localScale,
                            Object* parent) {
  return InstantiateAt(original.Prototype(), &position, &rotation, parent, &localScale);
}
// With no pose given, the copy keeps the original's local pose, now relative to the new parent.
Object* Object::Instantiate(const Object& original, Object* parent) {
  return InstantiateAt(original, nullptr, nullptr, parent);
}
Object* Object::Instantiate(const Template& original, Object* parent) {
  return InstantiateAt(original.Prototype(), nullptr, nullptr, parent);
}

void Object::Destroy(Object* object, float delaySeconds) {
  if (!object || !object->scene_) return;
  // An immediate destroy is only queued, so the object is marked at once; a delayed one stays
  // unmarked here. Objects outside a scene are ignored.
  if (delaySeconds <= 0) object->destroying_ = true;
  Engine::Current().QueueDestroy(*object, delaySeconds);
}

void Object::Destroy(Component* component) {
  if (component) Engine::Current().QueueDestroy(*component);
}

void Object::DontDestroyOnLoad(Object* object) {
  if (!object) return;
  // Scenes list only roots, so passing a child moves its entire tree, siblings included.
  Object* root = object->Root();
  Engine& e = Engine::Current();
  Scene* from = root->scene_;
  Scene* to = &e.PersistentScene();
  if (!from || from == to) return;
  for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it)
    if (it->get() == root) {
      // The move leaves an empty slot behind, so the erase destroys nothing.
      to->roots_.push_back(std::move(*it));
      from->roots_.erase(it);
      break;
    }
  root->SetSceneRecursive(to);
}

namespace {
// Depth first over active objects: the first for which `pred` holds, or, given `all`, every
// one of them into it (then nothing is returned). A plain recursion, so a lookup allocates
// nothing.
template <class Pred>
Object* Walk(Object& o, const Pred& pred, std::vector<Object*>* all) {
  // An inactive object hides its whole subtree, even children whose own flag is on.
  if (!o.activeSelf()) return nullptr;
  if (pred(o)) {
    if (!all) return &o;
    // The walk goes on below a match, so a tagged child of a tagged parent is collected as well,
    // after its parent.
    all->push_back(&o);
  }
  for (size_t i = 0; i < o.ChildCount(); ++i)
    if (Object* found = Walk(*o.GetChild(i), pred, all)) return found;
  return nullptr;
}
template <class Pred>
Object* FindIn(Scene& s, const Pred& pred, std::vector<Object*>* all) {
  for (size_t i = 0; i < s.RootCount(); ++i)
    if (Object* found = Walk(*s.GetRoot(i), pred, all)) return found;
  return nullptr;
}
// The active scene first, then the persistent one.
template <class Pred>
Object* FindFirst(const Pred& pred) {
  Engine& e = Engine::Current();
  // With the same name in both scenes, the active scene's object is returned.
  if (Object* found = FindIn(e.ActiveScene(), pred, nullptr)) return found;
  return FindIn(e.PersistentScene(), pred, nullptr);
}
template <class Pred>
std::vector<Object*> FindAll(const Pred& pred) {
  std::vector<Object*> out;
  Engine& e = Engine::Current();
  FindIn(e.ActiveScene(), pred, &out);
  FindIn(e.PersistentScene(), pred, &out);
  return out;
}
}  // namespace

Object* Object::Find(std::string_view name) {
  return FindFirst([&](Object& o) { return o.name == name; });
}

Object* Object::FindWithTag(std::string_view tag) {
  return FindFirst([&](Object& o) { return o.tag == tag; });
}

std::vector<Object*> Object::FindAllWithTag(std::string_view tag) {
  return FindAll([&](Object& o) { return o.tag == tag; });
}

// ---- Scene ----------------------------------------------------------------------------------
Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

Object* Scene::FindRoot(std::string_view name) const {
  // Looks at roots only but, unlike Object::Find, includes inactive ones; among duplicates the
  // first in the list is returned.
  for (const auto& r : roots_)
    if (r->name == name) return r.get();
  return nullptr;
}

}  // namespace rf
