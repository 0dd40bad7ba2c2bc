#pragma once
// The sandbox character's behaviour: gives the camera's look direction to the animation as
// its aim, turns the movement input into the direction the character balances toward and
// walks, and switches the character between standing (the stabilizer, full strength, "Idle")
// and falling (manual torque, weak neck and legs, "InTheAir") as it gains and loses the floor.
// Each floor change is traced as "floorChanged".
#include "runtime/activeragdoll/FloorDetection.h"
#include "runtime/activeragdoll/MovementInputSource.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActiveRagdoll;
class AnimationModule;
class CameraModule;
class GripModule;
class PhysicsModule;

class DefaultBehaviour : public Component, public MovementListener, public FloorListener {
  RF_COMPONENT(DefaultBehaviour)
 public:
  // The character's modules; each left empty is found on the same object when it comes to life.
  Ref<ActiveRagdoll> _activeRagdoll;
  Ref<PhysicsModule> _physicsModule;
  Ref<AnimationModule> _animationModule;
  Ref<GripModule> _gripModule;     // not used by this behaviour
  Ref<CameraModule> _cameraModule;
  bool _enableMovement = true;     // movement input is applied only while set
  Vec2 _movement{0, 0};            // the last movement input
  Vec3 _aimDirection{0, 0, 0};     // the camera's forward, copied every frame

  static void Describe(TypeBuilder<DefaultBehaviour>& t);

  // Stores the movement input (x right, y forward); one that is not finite is ignored.
  void MovementInput(Vec2 movement) override;
  // Standing on gaining the floor, falling on losing it.
  void ProcessFloorChanged(bool onFloor) override;
  // The floor state last processed (true until the first change).
  bool OnFloor() const { return onFloor_; }

  void OnCreate() override;
  void OnFrame() override;

 private:
  void FindModules();
  void UpdateMovement();
  bool onFloor_ = true;
};

// The angle in degrees that turns `from` onto `to`, counter-clockwise positive (0 when either
// is zero; 180 for opposite vectors).
float SignedAngle(Vec2 from, Vec2 to);

}  // namespace rf
