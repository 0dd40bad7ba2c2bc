#pragma once
// The rumble set-up of an active-ragdoll fighter, on its root beside the body. On its first
// frame it gives the fighter its side: every body part is tagged with the own side's tag, the
// hands get striking Effectors and the head a NewTargetHit, both aimed at the opposing side.
// During play it can spend punches on its own (auto punch) and keeps the carrier turned toward
// its target.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class RagdollSystem;
class Rigidbody;

class ActorSetup : public Component {
  RF_COMPONENT(ActorSetup)
 public:
  Ref<Object> target;      // what the carrier faces; empty: no facing
  bool isPlayer = false;   // the player's fighter ("Player" side), else an enemy ("Enemy")
  bool autoPunch = false;  // spend punches on its own
  float punchRate = 0;     // seconds between auto punches

  static void Describe(TypeBuilder<ActorSetup>& t);

  void OnStart() override;
  // The auto punch: the cost of a punch every punchRate game seconds.
  void OnFrame() override;
  // The facing: the carrier looks along the full difference to the target, world up as up.
  // A target at the carrier's own position leaves the facing as it was.
  void OnFixedStep() override;

 private:
  void PrepareEffector();
  void PrepareTag();
  void AddEffector(int p);
  void AddTargetHit(int p);
  // The object of body part p, or null when a modded fighter lacks it (the body logs that).
  Object* PartObject(int p);

  Ref<RagdollSystem> ragdollSystem;
  Ref<Rigidbody> rb;
  float punchCounter = 0;  // game seconds since the last auto punch
  std::string player;  // own side's tag
  std::string enemy;   // opposing side's tag
};

}  // namespace rf
