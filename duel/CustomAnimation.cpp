/*
 * Turns calls from animation clips into body pushes, a footstep sound and animator changes.
 * OnStart caches the references first; until then, or when the body or controller isn't found,
 * Push does nothing. The controller comes from the topmost object, while the body and animator sit
 * beside this component.
 */
#include "duel/CustomAnimation.h"

#include "duel/ActorControl.h"
#include "runtime/anim/Animator.h"
#include "runtime/physics/Rigidbody.h"
#include "services/AudioManager.h"

namespace rf {

void CustomAnimation::Describe(TypeBuilder<CustomAnimation>& t) {
  t.Method("KickSpin", &CustomAnimation::KickSpin);
  t.Method("HighKick", &CustomAnimation::HighKick);
  t.Method("Walking", &CustomAnimation::Walking);
  t.Method("Idle", &CustomAnimation::Idle);
  t.Method("FreeAnim", &CustomAnimation::FreeAnim);
  t.Method("ClearTrigger", &CustomAnimation::ClearTrigger);
  t.Method("Footstep", &CustomAnimation::Footstep);
}

void CustomAnimation::OnStart() {
  rb = object().GetComponent<Rigidbody>();
  pc = object().Root()->GetComponent<ActorControl>();
  animator = object().GetComponent<Animator>();
  if (Animator* a = animator.Get()) a->SetBool("free", true);
}

// The controller's isEnemy picks the vector. It is read at push time, so it counts even when
// EnemyControl's calibration sets it after OnStart.
void CustomAnimation::Push(Vec3 player, Vec3 enemy) {
  Rigidbody* body = rb.Get();
  ActorControl* control = pc.Get();
  if (!body || !control) return;
  body->AddForce(control->isEnemy ? enemy : player, ForceMode::VelocityChange);
}

void CustomAnimation::KickSpin() { Push({4, 1.5f, 0}, {-4, 1.5f, 0}); }

// The enemy's high kick carries further forward than the player's.
void CustomAnimation::HighKick() { Push({1, 2, 0}, {-3, 2, 0}); }

// With mvSpeed 34 a player gains 2 m/s along +x per call, an enemy 2 m/s along −x.
void CustomAnimation::Walking() {
  const float speed = pc ? pc->mvSpeed : 0;
  Push({speed / 17, 0, 0}, {speed / -17, 0, 0});
}

void CustomAnimation::Idle() {}

void CustomAnimation::Footstep() {
  if (AudioManager* audio = AudioManager::audioManager) audio->PlayFootstep();
}

void CustomAnimation::FreeAnim() {
  if (Animator* a = animator.Get()) a->SetBool("free", true);
}

void CustomAnimation::ClearTrigger() {
  Animator* a = animator.Get();
  if (!a) return;
  a->ResetTrigger("punchLeft");
  a->ResetTrigger("kickLeft");
  a->ResetTrigger("punchRight");
  a->ResetTrigger("kickRight");
}

}  // namespace rf
