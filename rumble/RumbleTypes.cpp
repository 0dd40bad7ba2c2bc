#include "rumble/RumbleTypes.h"

#include "rumble/ActorSetup.h"
#include "rumble/Effector.h"
#include "rumble/NewTargetHit.h"

namespace rf {

void RegisterRumbleTypes() {
  TypeRegistry::AddComponent<ActorSetup>();
  TypeRegistry::AddComponent<Effector>();
  TypeRegistry::AddComponent<NewTargetHit>();
}

}  // namespace rf
