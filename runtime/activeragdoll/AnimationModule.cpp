/*
 * Drives the physical body toward the pose of its animated copy. Each frame the copy is moved over
 * the torso and turned to its heading; each physics step reads the copy's bone rotations, adds the
 * aim's bend and hands them to the joints as targets. The aim is stored when set and takes effect
 * at the next physics step.
 */
#include "runtime/activeragdoll/AnimationModule.h"

#include <algorithm>
#include <cmath>

#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/anim/Animator.h"
#include "runtime/physics/ConfigurableJoint.h"

namespace rf {

void AnimationModule::Describe(TypeBuilder<AnimationModule>& t) {
  t.Field("animator", &AnimationModule::animator)
      .Field("chest", &AnimationModule::chest)
      .Field("head", &AnimationModule::head)
      .Field("aimPitchLimit", &AnimationModule::aimPitchLimit, Range{0, 90})
      .Field("crossFade", &AnimationModule::crossFade, Range{0, 10});
}

// Without an ActiveRagdoll on the same object, both update methods do nothing.
void AnimationModule::OnCreate() { ragdoll_ = object().GetComponent<ActiveRagdoll>(); }

Animator* AnimationModule::GetAnimator() const { return animator.Get(); }

void AnimationModule::SetAimDirection(Vec3 direction) {
  if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) return;
  // Squared length: anything shorter than 0.00001 has no usable direction to normalise.
  if (glm::dot(direction, direction) < 1e-10f) return;
  aim_ = glm::normalize(direction);
}

void AnimationModule::PlayAnimation(std::string_view name, float speed) {
  Animator* a = animator.Get();
  if (!a) return;
  // A negative speed becomes 0; one that is not finite becomes 1.
  a->speed = std::isfinite(speed) ? std::max(speed, 0.0f) : 1.0f;
  a->CrossFade(name, crossFade);
}

void AnimationModule::OnFrame() {
  // The copy stands where the body stands, facing as the torso faces, so anything that reads
  // its bones in the world (a camera, a debug view) finds them by the body.
  if (!ragdoll_ || !animator) return;
  Object* torso = ragdoll_->physicalRoot.Get();
  if (!torso) return;
  Transform& copy = animator->transform();
  Vec3 f = torso->transform().Forward();
  f.y = 0;
  const Vec3 at = torso->transform().Position();
  copy.SetPosition(Vec3(at.x, copy.Position().y, at.z));
  // A torso facing straight up or down has no heading, so the copy keeps its last one.
  if (glm::dot(f, f) > 1e-6f) copy.SetRotation(glm::angleAxis(std::atan2(f.x, f.z), Vec3(0, 1, 0)));
}

void AnimationModule::OnFixedStep() {
  if (!ragdoll_) return;
  const auto& parts = ragdoll_->Parts();
  // The aim's pitch, shared between the chest and the head: looking down bends forward.
  const float pitch = std::clamp(-std::asin(std::clamp(aim_.y, -1.0f, 1.0f)), -glm::radians(aimPitchLimit),
                                 glm::radians(aimPitchLimit));
  // Half each for chest and head: aiming straight down gives 90 degrees, clamped to 35 by default,
  // so 17.5 apiece.
  const Quat bend = glm::angleAxis(pitch * 0.5f, Vec3(1, 0, 0));
  for (const ActiveRagdoll::Part& p : parts) {
    ConfigurableJoint* j = p.joint.Get();
    const Object* bone = p.bone.Get();
    if (!j || !bone || p.parent < 0) continue;
    const Object* parentBone = parts[static_cast<size_t>(p.parent)].bone.Get();
    // The local rotation serves only when the bones are direct parent and child; otherwise nodes
    // between them count, so world rotations are compared.
    Quat rel = parentBone && bone->parent() == parentBone
                   ? bone->transform().localRotation
                   : glm::inverse(parentBone ? parentBone->transform().Rotation() : Identity()) *
                         bone->transform().Rotation();
    if (p.object.Get() == chest.Get() || p.object.Get() == head.Get()) rel = rel * bend;
    // In the pose held at binding, this product reduces to the joint's own rotation at that
    // moment.
    const Quat goal = p.restInverse * rel;
    j->SetTargetRotation(glm::normalize(glm::inverse(goal)));
  }
}

}  // namespace rf
