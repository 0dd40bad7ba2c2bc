#pragma once
// The animated body's companion: the fighter's clips call its operations through animation
// events, for the extra pushes of the spinning kick, the high kick and walking, the "free"
// flag and the strike-trigger reset. Pushes are velocity changes (m/s, whatever the mass);
// an enemy gets the mirrored push.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActorControl;
class Animator;
class Rigidbody;

class CustomAnimation : public Component {
  RF_COMPONENT(CustomAnimation)
 public:
  static void Describe(TypeBuilder<CustomAnimation>& t);

  // Push (4, 1.5, 0); an enemy (−4, 1.5, 0).
  void KickSpin();
  // Push (1, 2, 0); an enemy (−3, 2, 0).
  void HighKick();
  // Push (mvSpeed / 17, 0, 0); an enemy (mvSpeed / −17, 0, 0).
  void Walking();
  // No effect.
  void Idle();
  // A foot set down while walking: one footstep sound.
  void Footstep();
  // Sets the bool "free".
  void FreeAnim();
  // Resets the four strike triggers; leaves the striking markers alone.
  void ClearTrigger();

  // Finds the body, the fighter's controller and the animator, and sets "free".
  void OnStart() override;

 private:
  void Push(Vec3 player, Vec3 enemy);

  Ref<Rigidbody> rb;
  Ref<ActorControl> pc;
  Ref<Animator> animator;
};

}  // namespace rf
