/*
 * Adds the active ragdoll's types first, then the cannon and the character's behaviour, to the
 * type registry.
 */
#include "sandbox/SandboxTypes.h"

#include "runtime/activeragdoll/ActiveRagdollTypes.h"
#include "sandbox/Cannon.h"
#include "sandbox/DefaultBehaviour.h"

namespace rf {

void RegisterSandboxTypes() {
  RegisterActiveRagdollTypes();
  TypeRegistry::AddComponent<Cannon>();
  TypeRegistry::AddComponent<DefaultBehaviour>();
}

}  // namespace rf
