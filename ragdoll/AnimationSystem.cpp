/*
 * Ties an animated skeleton to a ragdoll by index. The first frame looks up the ragdoll and the
 * animator, then fills the bone table and the rest pose in body-part order, so one number selects
 * the same limb in all three lists. SyncAnimaton relies on that match to turn a leg bone's
 * departure from rest into a joint target.
 */
#include "ragdoll/AnimationSystem.h"

#include <string>

#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/physics/ConfigurableJoint.h"

namespace rf {

const std::vector<BodyPart>* AnimationSystem::Joints() const {
  const RagdollSystem* body = ragdollSystem.Get();
  return body ? &body->bodyParts : nullptr;
}

void AnimationSystem::OnStart() {
  Object* top = object().Root();
  ragdollSystem = top->GetComponent<RagdollSystem>();
  animator = object().GetComponent<Animator>();
  if (!ragdollSystem) Log(top->name + ": AnimationSystem finds no RagdollSystem on the fighter's root");
  if (!animator) Log(top->name + ": AnimationSystem has no animation controller on " + object().name);
  PopulateParts();
  _initialJointsRotation.clear();
  if (const std::vector<BodyPart>* joints = Joints()) {
    _initialJointsRotation.reserve(joints->size());
    for (const BodyPart& part : *joints) {
      const Object* bone = part.t.Get();
      // A missing bone still takes an entry, because skipping it would shift every later rotation
      // onto the wrong part.
      _initialJointsRotation.push_back(bone ? bone->transform().localRotation : Identity());
    }
  }
}

void AnimationSystem::PopulateParts() {
  AnimatedParts = {};
  for (int i = 0; i < RagdollSystem::kPartCount; ++i) PreparePart(i, RagdollSystem::kPartBones[i]);
}

void AnimationSystem::PreparePart(int i, HumanBone tipe) {
  const Animator* a = animator.Get();
  AnimatedParts[i] = a ? a->BoneObject(tipe) : nullptr;
}

void AnimationSystem::SyncAnimaton() {
  const std::vector<BodyPart>* joints = Joints();
  if (!joints) return;
  for (int i = 8; i <= 13; ++i) {
    // Indices only grow, so the first one out of range ends the loop.
    if (size_t(i) >= joints->size() || size_t(i) >= _initialJointsRotation.size()) return;
    ConfigurableJoint* joint = (*joints)[i].j.Get();
    const Object* animated = AnimatedParts[i].Get();
    if (!joint || !animated) continue;
    // The joint's own frame: forward along axis × secondary axis, up along forward × axis.
    const Vec3 cross = glm::cross(joint->axis, joint->secondaryAxis);
    const Vec3 up0 = glm::cross(cross, joint->axis);
    if (glm::dot(cross, cross) < 1e-12f || glm::dot(up0, up0) < 1e-12f) continue;  // parallel axes: no frame
    const Vec3 forward = glm::normalize(cross), up = glm::normalize(up0);
    const Quat j = glm::quatLookAtLH(forward, up);
    const Quat a = animated->transform().localRotation, s = _initialJointsRotation[i];
    // An animated bone at its rest rotation makes inverse(a) * s the identity, the j terms then
    // cancel, and the joint's target is the identity too.
    joint->SetTargetRotation(glm::normalize(glm::inverse(j) * glm::inverse(a) * s * j));
  }
}

}  // namespace rf
