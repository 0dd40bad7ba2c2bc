#pragma once
// Scene objects: a hierarchy of named, tagged, layered objects that carry components and a
// transform. A scene owns its root objects; an object owns its children and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Handle.h"
#include "runtime/core/Math.h"

namespace rf {

class Object;
class Scene;
class Template;

// Position, rotation and scale relative to the parent, with world-space views.
class Transform {
 public:
  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  // The product of the scales down the hierarchy (exact without skew).
  Vec3 LossyScale() const;
  // Local-to-world matrix.
  Mat4 LocalToWorld() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 Forward() const { return TransformDirection({0, 0, 1}); }
  Vec3 Right() const { return TransformDirection({1, 0, 0}); }
  Vec3 Up() const { return TransformDirection({0, 1, 0}); }
  // Turns so that Forward() points at a world point.
  void LookAt(Vec3 worldTarget, Vec3 up = {0, 1, 0});

  Object& object() const { return *owner_; }

 private:
  friend class Object;
  Object* owner_ = nullptr;
};

class Object final : public Tracked {
 public:
  // Creates an empty object in the active scene (or under a parent); it is alive at once.
  static Object* Create(std::string name, Object* parent = nullptr);
  // Copies an object or a template's prototype with its children, components and authored
  // fields; references inside the copy point into the copy. Creation moments run at once.
  static Object* Instantiate(const Object& original, Vec3 position, Quat rotation,
                             Object* parent = nullptr);
  static Object* Instantiate(const Template& original, Vec3 position, Quat rotation,
                             Object* parent = nullptr);
  static Object* Instantiate(const Object& original, Object* parent = nullptr);
  static Object* Instantiate(const Template& original, Object* parent = nullptr);
  // The same with the copy's local scale set before it comes alive, so physics shapes and
  // joints are built at that size (a scale changed later does not resize them).
  static Object* Instantiate(const Template& original, Vec3 position, Quat rotation, Vec3 localScale,
                             Object* parent = nullptr);
  // Destroys at the next safe point of the frame, or after a delay in game seconds.
  static void Destroy(Object* object, float delaySeconds = 0);
  static void Destroy(Component* component);
  // Keeps a root object (and its children) when scenes change.
  static void DontDestroyOnLoad(Object* object);
  // The first active object with this name / tag in the loaded scenes, or null.
  static Object* Find(std::string_view name);
  static Object* FindWithTag(std::string_view tag);
  static std::vector<Object*> FindAllWithTag(std::string_view tag);

  ~Object() override;

  // Runtime use: a copy of a tree that belongs to nothing yet (no moments run), and handing
  // such a tree to a parent or a scene (moments are the caller's business).
  static std::unique_ptr<Object> CopyDetached(const Object& original);
  static Object* Adopt(std::unique_ptr<Object> tree, Object* parent, Scene* scene);
  // Runtime use: a fresh object that belongs to nothing yet.
  static std::unique_ptr<Object> CreateDetached(std::string name);

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Hierarchy.
  Object* parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  Object* GetChild(size_t index) const;
  // Follows a slash-separated path of child names ("Marionette/Hips/Chest"); null if absent.
  Object* FindChild(std::string_view path) const;
  // The topmost ancestor (itself when it has no parent).
  Object* Root();
  // Moves under another parent (null: a root of its scene), keeping the world pose.
  void SetParent(Object* newParent, bool keepWorldPose = true);
  Scene* scene() const { return scene_; }

  // Activation.
  bool activeSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  // True once Destroy has been asked for.
  bool IsDestroying() const { return destroying_; }

  // Components.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Searches this object, then its children depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // Searches this object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // Adds a component; its creation moments run at once when the object is alive and active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Adds a component of a reflected type (the content loader's way in).
  Component* AddComponent(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Calls fn on this object and each descendant, parents first.
  template <class Fn>
  void Walk(Fn&& fn) {
    fn(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(fn);
  }

 private:
  friend class Engine;
  friend class Scene;
  friend class ContentLoader;
  friend class Template;
  friend class TreeBuilder;
  Object();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& ch : children_) ch->template CollectInChildren<T>(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  void SetSceneRecursive(Scene* s);

  Transform transform_;
  Object* parent_ = nullptr;
  Scene* scene_ = nullptr;  // null for template prototypes, which never get moments
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroying_ = false;
};

}  // namespace rf
