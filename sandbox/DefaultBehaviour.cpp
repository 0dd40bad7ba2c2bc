/*
 * Each frame the camera's forward becomes the aim, the aim goes to the animation, and the aim and
 * the stored input together give a world heading for the physics. Input arrives between frames and
 * is only stored, so it acts at the next OnFrame. Floor changes come in separately and meet the
 * frame path through _enableMovement, which stops steering while the character is off the floor. A
 * missing module skips just its own part.
 */
#include "sandbox/DefaultBehaviour.h"

#include <cmath>

#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/activeragdoll/AnimationModule.h"
#include "runtime/activeragdoll/CameraModule.h"
#include "runtime/activeragdoll/GripModule.h"
#include "runtime/activeragdoll/PhysicsModule.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Trace.h"

namespace rf {

namespace {
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

float SignedAngle(Vec2 from, Vec2 to) {
  const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  // Written as a negation so that a NaN length also returns 0.
  if (!(denominator >= 1e-15f)) return 0;
  // Rounding can put the cosine of parallel vectors just past 1, where acos gives NaN.
  const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
  const float angle = glm::degrees(std::acos(cosine));
  // The sign comes from the 2D cross product: (1, 0) to (0, 1) gives 1, so +90. Opposite vectors
  // give 0 and stay at +180.
  return from.x * to.y - from.y * to.x < 0 ? -angle : angle;
}

void DefaultBehaviour::Describe(TypeBuilder<DefaultBehaviour>& t) {
  t.Field("_activeRagdoll", &DefaultBehaviour::_activeRagdoll)
      .Field("_physicsModule", &DefaultBehaviour::_physicsModule)
      .Field("_animationModule", &DefaultBehaviour::_animationModule)
      .Field("_gripModule", &DefaultBehaviour::_gripModule)
      .Field("_cameraModule", &DefaultBehaviour::_cameraModule)
      .Field("_enableMovement", &DefaultBehaviour::_enableMovement)
      .Field("_movement", &DefaultBehaviour::_movement)
      .Field("_aimDirection", &DefaultBehaviour::_aimDirection);
}

void DefaultBehaviour::FindModules() {
  // A reference that is already set is kept; the lookup only fills gaps.
  if (!_activeRagdoll) _activeRagdoll = object().GetComponent<ActiveRagdoll>();
  if (!_physicsModule) _physicsModule = object().GetComponent<PhysicsModule>();
  if (!_animationModule) _animationModule = object().GetComponent<AnimationModule>();
  if (!_gripModule) _gripModule = object().GetComponent<GripModule>();
  if (!_cameraModule) _cameraModule = object().GetComponent<CameraModule>();
}

void DefaultBehaviour::OnCreate() { FindModules(); }

void DefaultBehaviour::MovementInput(Vec2 movement) {
  if (!std::isfinite(movement.x) || !std::isfinite(movement.y)) return;
  _movement = movement;
}

void DefaultBehaviour::OnFrame() {
  if (CameraModule* camera = _cameraModule.Get()) {
    if (Object* o = camera->CameraObject()) _aimDirection = o->transform().Forward();
  }
  if (AnimationModule* animation = _animationModule.Get()) animation->SetAimDirection(_aimDirection);
  UpdateMovement();
}

void DefaultBehaviour::UpdateMovement() {
  AnimationModule* animation = _animationModule.Get();
  Animator* animator = animation ? animation->GetAnimator() : nullptr;
  // The squared length is compared, so input shorter than 1e-5 counts as none. The physics keeps
  // its last target direction, and the character goes on facing that way.
  if (glm::dot(_movement, _movement) < 1e-10f || !_enableMovement) {
    if (animator) animator->SetBool("moving", false);
    return;
  }
  if (animator) {
    animator->SetBool("moving", true);
    animator->SetFloat("speed", glm::length(_movement));
  }
  // Measured from the input to forward, because a positive turn about +y takes +z to +x. Input (1,
  // 0) gives +90, so a look along +z becomes a heading along +x, to the right.
  const float angle = SignedAngle(_movement, Vec2(0, 1));
  // The look direction on the floor; looking straight up or down has none, and then the
  // character keeps heading where it was.
  Vec3 flat(_aimDirection.x, 0, _aimDirection.z);
  const float length = glm::length(flat);
  if (!Finite(flat) || !(length > 1e-5f)) return;
  flat /= length;
  const Vec3 direction = glm::angleAxis(glm::radians(angle), Vec3(0, 1, 0)) * flat;
  if (PhysicsModule* physics = _physicsModule.Get(); physics && Finite(direction)) physics->SetTargetDirection(direction);
}

void DefaultBehaviour::ProcessFloorChanged(bool onFloor) {
  onFloor_ = onFloor;
  PhysicsModule* physics = _physicsModule.Get();
  AnimationModule* animation = _animationModule.Get();
  if (Trace::Enabled()) Trace::Emit("floorChanged", {{"object", object().name}, {"onFloor", onFloor}});
  // Overwrites a value set from elsewhere, which therefore lasts only until the next floor change.
  _enableMovement = onFloor;
  if (onFloor) {
    if (physics) {
      physics->SetBalanceMode(BalanceMode::StabilizerJoint);
      for (const char* group : {"Head Neck", "Right Leg", "Left Leg"}) physics->SetStrengthScale(group, 1);
    }
    if (animation) animation->PlayAnimation("Idle", 1);
  } else {
    if (physics) {
      physics->SetBalanceMode(BalanceMode::ManualTorque);
      physics->SetStrengthScale("Head Neck", 0.1f);
      physics->SetStrengthScale("Right Leg", 0.05f);
      physics->SetStrengthScale("Left Leg", 0.05f);
    }
    if (animation) animation->PlayAnimation("InTheAir", 1);
  }
}

}  // namespace rf
