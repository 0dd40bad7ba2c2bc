/*
 * Takes the first character and the first cannon found in root order, then fills a JSON object
 * from the character's modules. Keys of an absent module or cannon are left out, so a reader must
 * check for them.
 */
#include "sandbox/SandboxReport.h"

#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/activeragdoll/CameraModule.h"
#include "runtime/activeragdoll/PhysicsModule.h"
#include "runtime/core/Engine.h"
#include "runtime/physics/Rigidbody.h"
#include "sandbox/Cannon.h"
#include "sandbox/DefaultBehaviour.h"

namespace rf {

nlohmann::json SandboxReport() {
  // Checked before Engine::Current() is used; nullptr becomes a JSON null.
  if (!Engine::Exists()) return nullptr;
  Scene& scene = Engine::Current().ActiveScene();
  DefaultBehaviour* character = nullptr;
  Cannon* cannon = nullptr;
  for (size_t i = 0; i < scene.RootCount(); ++i) {
    if (!character) character = scene.GetRoot(i)->GetComponentInChildren<DefaultBehaviour>();
    if (!cannon) cannon = scene.GetRoot(i)->GetComponentInChildren<Cannon>();
  }
  if (!character) return nullptr;
  // The same threshold as UpdateMovement, but _enableMovement is not consulted, so "moving" can be
  // true in the air.
  nlohmann::json out = {{"onFloor", character->OnFloor()}, {"moving", glm::dot(character->_movement, character->_movement) >= 1e-10f}};
  if (ActiveRagdoll* ragdoll = character->_activeRagdoll.Get()) {
    // Without a torso the ragdoll object's own position stands in.
    const Vec3 p = ragdoll->Torso() ? ragdoll->Torso()->position() : ragdoll->transform().Position();
    out["position"] = {p.x, p.y, p.z};
    out["headHeight"] = ragdoll->PartPosition("Head").y;
  }
  if (PhysicsModule* physics = character->_physicsModule.Get()) {
    out["balanceMode"] = BalanceModeName(physics->GetBalanceMode());
    const Vec3 d = physics->TargetDirection();
    out["targetDirection"] = {d.x, d.y, d.z};
  }
  if (CameraModule* camera = character->_cameraModule.Get()) out["cameraYaw"] = camera->Yaw();
  if (cannon) out["shots"] = cannon->Shots();
  return out;
}

}  // namespace rf
