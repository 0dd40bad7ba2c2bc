#pragma once
// Pairs an animated skeleton with the body parts of an active-ragdoll fighter: on its first
// frame it finds the animated skeleton's fifteen bones in the order of the body-part list and
// records the ragdoll's pose as each part's local rotation. It drives nothing during play; the
// body holds its pose through its joint drives. Sits on the object of the fighter's hierarchy
// that carries the animated skeleton's own animation controller.
#include <array>
#include <vector>

#include "ragdoll/BodyPart.h"
#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Animator;

class AnimationSystem : public Component {
  RF_COMPONENT(AnimationSystem)
 public:
  // The animated skeleton's bone objects; entry i is paired with body part i (first frame).
  std::array<Ref<Object>, RagdollSystem::kPartCount> AnimatedParts;

  static void Describe(TypeBuilder<AnimationSystem>&) {}

  // The recorded rest pose: one local rotation per body part, taken on the first frame.
  const std::vector<Quat>& InitialJointsRotation() const { return _initialJointsRotation; }
  // The ragdoll's own body-part list (not a copy), or null before the first frame or without one.
  const std::vector<BodyPart>* Joints() const;

  // Sets the target rotations of the leg joints (parts 8 to 13) from the animated legs' local
  // rotations relative to the rest pose. Nothing calls it during play; it is there for tools.
  void SyncAnimaton();

  // Finds the ragdoll of the topmost object, the animated bones and the rest pose.
  void OnStart() override;

 private:
  void PopulateParts();
  void PreparePart(int i, HumanBone tipe);

  Ref<Animator> animator;
  std::vector<Quat> _initialJointsRotation;
  Ref<RagdollSystem> ragdollSystem;
};

}  // namespace rf
