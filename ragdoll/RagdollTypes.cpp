/*
 * Hands the eight ragdoll component classes to the TypeRegistry as template arguments, which is
 * why their headers are included here; a further component needs both its include and its own
 * AddComponent line.
 */
#include "ragdoll/RagdollTypes.h"

#include "ragdoll/AnimationSystem.h"
#include "ragdoll/Effector.h"
#include "ragdoll/IKRigger.h"
#include "ragdoll/JointFollowAnimRot.h"
#include "ragdoll/PlayerControlNew.h"
#include "ragdoll/RagdollSystem.h"
#include "ragdoll/VelkinFabric.h"
#include "ragdoll/WeaponSetup.h"

namespace rf {

void RegisterRagdollTypes() {
  TypeRegistry::AddComponent<RagdollSystem>();
  TypeRegistry::AddComponent<Effector>();
  TypeRegistry::AddComponent<JointFollowAnimRot>();
  TypeRegistry::AddComponent<PlayerControlNew>();
  TypeRegistry::AddComponent<WeaponSetup>();
  TypeRegistry::AddComponent<VelkinFabric>();
  TypeRegistry::AddComponent<IKRigger>();
  TypeRegistry::AddComponent<AnimationSystem>();
}

}  // namespace rf
