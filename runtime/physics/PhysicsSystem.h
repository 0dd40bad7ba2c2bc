#pragma once
// Plugs the physics world into the engine: at each fixed step, after the components'
// OnFixedStep, it takes transforms moved by code, steps the world, writes the bodies' poses
// back to their objects and delivers contact-begin and trigger-entry moments.
#include <memory>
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
  void CreateCollider(Collider& c);
  void DropCollider(Collider& c);
  void Rehome(Object& root);
  void CreateJoint(ConfigurableJoint& j);
  void TakeMovedTransforms();
  void WriteBack();
  void Deliver();

  PhysicsWorld world_;
  int subSteps_ = 1;
  std::vector<Rigidbody*> bodies_;       // parents before children once sorted
  bool bodiesUnsorted_ = false;
  std::vector<Rigidbody*> bodyByIndex_;  // by BodyId.index
  std::vector<Collider*> colliders_;     // alive, in the order they came
  std::vector<Collider*> pendingColliders_;
  std::vector<ConfigurableJoint*> joints_;
  std::vector<ConfigurableJoint*> pendingJoints_;
  struct IgnoredPair {
    Ref<Collider> a, b;
  };
  std::vector<IgnoredPair> ignored_;
  std::vector<ContactEvent> contactScratch_;
  std::vector<TriggerEvent> triggerScratch_;
  std::vector<Ref<Component>> listeners_;
};

// Registers the physics components with the content.
void RegisterPhysicsTypes();
// Adds the physics system to the engine.
PhysicsSystem& InstallPhysics(Engine& engine, const PhysicsSettings& settings = {});

}  // namespace rf
