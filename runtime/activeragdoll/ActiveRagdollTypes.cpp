/*
 * Puts the character root, its physics, animation, grip and camera modules, floor detection and
 * movement input into the shared type registry with a single call.
 */
#include "runtime/activeragdoll/ActiveRagdollTypes.h"

#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/activeragdoll/AnimationModule.h"
#include "runtime/activeragdoll/CameraModule.h"
#include "runtime/activeragdoll/FloorDetection.h"
#include "runtime/activeragdoll/GripModule.h"
#include "runtime/activeragdoll/MovementInputSource.h"
#include "runtime/activeragdoll/PhysicsModule.h"

namespace rf {

// A component added to this folder needs its own line here as well as its Describe.
void RegisterActiveRagdollTypes() {
  TypeRegistry::AddComponent<ActiveRagdoll>();
  TypeRegistry::AddComponent<PhysicsModule>();
  TypeRegistry::AddComponent<AnimationModule>();
  TypeRegistry::AddComponent<GripModule>();
  TypeRegistry::AddComponent<GripHand>();
  TypeRegistry::AddComponent<CameraModule>();
  TypeRegistry::AddComponent<FloorDetection>();
  TypeRegistry::AddComponent<MovementInputSource>();
}

}  // namespace rf
