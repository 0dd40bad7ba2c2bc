#pragma once
// The animation module of an active-ragdoll character: an animator poses the animated copy,
// and at every physics step each joint of the physical body gets the rotation its bone has
// relative to the parent bone as the drive's target. The aim direction bends the chest and the
// head toward where the player looks (up and down, within `aimPitchLimit`).
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActiveRagdoll;
class Animator;

class AnimationModule : public Component {
  RF_COMPONENT(AnimationModule)
 public:
  Ref<Animator> animator;         // on the animated copy
  Ref<Object> chest;              // the physical parts the aim bends; either may be none
  Ref<Object> head;
  float aimPitchLimit = 35;       // degrees the chest and head together bend at most
  float crossFade = 0.15f;        // fraction of the next state's length to blend over

  static void Describe(TypeBuilder<AnimationModule>& t);

  Animator* GetAnimator() const;
  // The direction the character looks; one that is not finite or is zero is ignored.
  void SetAimDirection(Vec3 direction);
  Vec3 AimDirection() const { return aim_; }
  // Blends into the animator's state of this name and plays it at `speed` times game time.
  void PlayAnimation(std::string_view name, float speed = 1);

  void OnCreate() override;
  void OnFrame() override;
  void OnFixedStep() override;

 private:
  ActiveRagdoll* ragdoll_ = nullptr;
  Vec3 aim_{0, 0, 1};
};

}  // namespace rf
