#pragma once
// The components of one rumble fighter, bundled: its body, legs, set-up and root. The player's
// record is authored in the scene; the enemies' are made when they spawn. Any reference may be
// empty (a template without that kind, or a fighter that has been destroyed).
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActorSetup;
class IKRigger;
class RagdollSystem;

struct ActorClass {
  RF_TYPE(ActorClass)
 public:
  Ref<RagdollSystem> ragdoll;   // the fighter's body
  Ref<IKRigger> iKRigger;       // the fighter's procedural legs, when it has them
  Ref<ActorSetup> actorSetup;   // the fighter's rumble set-up
  Ref<Object> gameObject;       // the fighter's root object

  // The record of the fighter rooted at g: its components of each kind (missing kinds empty).
  static ActorClass Of(Object& g);

  static void Describe(TypeBuilder<ActorClass>& t);
};

}  // namespace rf
