/*
 * Enters the rumble's two component types, fighter set-up and head receiver, in the registry.
 */
#include "rumble/RumbleTypes.h"

#include "rumble/ActorSetup.h"
#include "rumble/NewTargetHit.h"

namespace rf {

void RegisterRumbleTypes() {
  TypeRegistry::AddComponent<ActorSetup>();
  TypeRegistry::AddComponent<NewTargetHit>();
}

}  // namespace rf
