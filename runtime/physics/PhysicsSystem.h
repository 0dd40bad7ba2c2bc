#pragma once
// Plugs the physics world into the engine: at each fixed step, after the components'
// OnFixedStep, it takes transforms moved by code, steps the world, writes the bodies' poses
// back to their objects and delivers contact-begin and trigger-entry moments.
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Handle.h"
#include "runtime/physics/PhysicsWorld.h"

namespace rf {

class Collider;
class ConfigurableJoint;
class Rigidbody;

class PhysicsSystem final : public EngineSystem {
 public:
  explicit PhysicsSystem(const PhysicsSettings& settings = {});
  ~PhysicsSystem() override;

  // The system of the running engine, or null when physics is not installed.
  static PhysicsSystem* Current();
  PhysicsWorld& world() { return world_; }
  // Sub-steps of each fixed step (1 by default).
  void SetSubSteps(int n) { subSteps_ = n < 1 ? 1 : n; }

  void FixedStep(float dt) override;
  // A scene that leaves the world empty lets the next start from a new world, so a fight
  // steps the same whatever was played before it.
  void SceneUnloaded(std::string_view next) override;
  // Creates the colliders and joints that came alive since the last step (queries call it).
  void Flush();

  // The component behind a simulation handle, or null.
  Collider* ColliderOf(ColliderId id) const;
  Rigidbody* RigidbodyOf(BodyId id) const;
  void Ignore(Collider& a, Collider& b, bool ignore);

  // Bookkeeping, called by the components.
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddCollider(Collider& collider);
  void DisableCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddJoint(ConfigurableJoint& joint);
  void RemoveJoint(ConfigurableJoint& joint);

 private:
  // Drops the gaps of a component list and tells each member its new place.
  template <class T>
  static void CloseGaps(std::vector<T*>& list);
  void CreateCollider(Collider& c);
  // Puts a collider in the queue of those to make at the next flush (once).
  void Queue(Collider& c);
  // The rigid body a collider on this object moves with: the nearest enabled one upward,
  // remembered per object while owners cannot change (one flush, one rehoming).
  Rigidbody* OwningBody(const Object& o);
  void DropCollider(Collider& c);
  void Rehome(Object& root);
  void CreateJoint(ConfigurableJoint& j);
  void TakeMovedTransforms();
  void WriteBack();
  void Deliver();
  // Collects the listening components of every object in the step's reports.
  void GatherListeners();
  // Calls fn on every live, enabled listener of the objects, each object once.
  template <class Fn>
  void ForListeners(Object* first, Object* second, Fn&& fn);

  PhysicsWorld world_;
  int subSteps_ = 1;
  std::vector<Rigidbody*> bodies_;       // parents before children once sorted; null: a gap
  bool bodiesUnsorted_ = false;
  bool bodyGaps_ = false;                // closed at the next flush
  std::vector<Rigidbody*> bodyByIndex_;  // by BodyId.index
  std::vector<Collider*> colliders_;     // alive, in the order they came; null: a gap
  bool colliderGaps_ = false;            // closed at the next flush
  std::vector<Ref<Collider>> pendingColliders_;
  std::unordered_map<const Object*, Rigidbody*> owners_;
  std::vector<ConfigurableJoint*> joints_;
  std::vector<ConfigurableJoint*> pendingJoints_;
  struct IgnoredPair {
    Ref<Collider> a, b;
  };
  std::vector<IgnoredPair> ignored_;
  std::vector<ContactEvent> contactScratch_;
  std::vector<TriggerEvent> triggerScratch_;
  std::vector<Ref<Component>> listeners_;
  struct Listeners {
    const Object* object;
    size_t components;      // its component count when gathered
    uint32_t first, count;  // its range in listenerPool_
  };
  std::vector<Listeners> listenerIndex_;  // sorted by object
  std::vector<Ref<Component>> listenerPool_;
};

// Registers the physics components with the content.
void RegisterPhysicsTypes();
// Adds the physics system to the engine.
PhysicsSystem& InstallPhysics(Engine& engine, const PhysicsSettings& settings = {});

}  // namespace rf
