#pragma once
// Muscle control of a duel fighter's puppet: gives every muscle its authored weights at start,
// loosens the hands, hips and head when the fighter is hit and pins them back over a second,
// and unpins everything when the fighter is beaten.
#include <array>
#include <memory>
#include <vector>

#include "runtime/anim/HumanBone.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/tween/TweenHandle.h"

namespace rf {

class MuscleSetting;
class PuppetController;

class MusclesControl : public Component {
  RF_COMPONENT(MusclesControl)
 public:
  bool debug = false;      // applies the weights again in the next frame (live tuning)
  bool continues = false;  // keeps applying them every frame while `debug` is set
  std::vector<std::shared_ptr<const MuscleSetting>> muscleSettings;  // element i: muscle i

  // Seconds a loosened muscle takes to pin back.
  static constexpr float kRecoverTime = 1;

  static void Describe(TypeBuilder<MusclesControl>& t);

  // Unpins the hands and hips and almost unpins the head, at once. A recovery still running
  // on one of these muscles stops, so the new flinch shows.
  void Loose();
  // Pins the same four muscles back to their authored pin weights over 1 s (ease-in). A new
  // recovery of a muscle replaces the one running on it.
  void Recover();
  // Stops every running tween of the game without completing it, then unpins every muscle.
  void Dead();
  // Brings a beaten fighter's puppet back: alive, with the spring and damper it started with
  // and every muscle pinned to its authored weight (a continue after a rewarded video).
  void Revive();

  // Takes the puppet from the fighter's controller and applies the weights.
  void OnStart() override;
  // Applies the weights again while `debug` is set.
  void OnFrame() override;

 private:
  void SetMuscles();
  void PinMuscle(HumanBone bodyBones, float pin);
  void PinMuscle(HumanBone bodyBones);

  Ref<PuppetController> pm;
  float aliveSpring_ = 0;  // the puppet's muscle spring and damper on the first frame
  float aliveDamper_ = 0;
  std::array<TweenHandle, kHumanBoneCount> pinTweens_;
};

}  // namespace rf
