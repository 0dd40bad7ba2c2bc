#pragma once
// The player's input for a rumble fighter, on its root beside the body. Every fixed step the
// on-screen stick, read relative to the main camera's view, moves the carrier over the ground
// and places the heading marker "Indicator". Fingers outside the controls work the hands: a
// finger on the left half of the screen the left hand, on the right half the right hand.
// Holding winds the hand up; lifting punches, straight after a short touch, strong after a
// long one. Listens to the touch service only while enabled.
#include <array>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class FixedJoystick;
class RagdollSystem;
class Rigidbody;
struct TouchFinger;

class PlayerControlNew : public Component {
  RF_COMPONENT(PlayerControlNew)
 public:
  // Finger slots: a finger's slot is the absolute value of its index; others are ignored.
  static constexpr int kSlots = 10;
  // A finger held longer than this winds its hand up (game seconds).
  static constexpr float kWindUpTime = 0.15f;
  // A finger lifted sooner than this after the last finger down on its side punches straight;
  // later, strong.
  static constexpr float kTapTime = 0.25f;
  // The heading marker sits this far along the movement vector.
  static constexpr float kIndicatorDistance = 0.5f;

  float movementSpeed = 0;  // m/s of the carrier at full stick
  Ref<Object> indicator;    // the own child "Indicator", found on the first frame

  static void Describe(TypeBuilder<PlayerControlNew>& t);

  // Finger events of the touch service.
  void HandleFingerDown(const TouchFinger& f);
  void HandleFingerUpdate(const TouchFinger& f);
  void HandleFingerUp(const TouchFinger& f);

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  // The stick: moves the carrier and the marker.
  void OnFixedStep() override;

  // The stick's move for a camera forward and stick values: the ground vector, at most 1 long.
  static Vec3 StickMove(Vec3 cameraForward, float h, float v);

 private:
  // The finger's slot, or -1 when its index is outside the ten slots.
  static int Slot(const TouchFinger& f);
  static float Now();
  void JoystickMove();

  Ref<RagdollSystem> ragdollSystem;
  Ref<FixedJoystick> joystick;
  Ref<Rigidbody> rigidBody;
  std::array<int, kSlots> fingerPos{};     // -1 left half, 1 right half, 0 none
  std::array<bool, kSlots> fingerOnGui{};  // the finger began over a control
  float touchLeftTime = 0;   // game time of the last finger down on the left half
  float touchRightTime = 0;  // game time of the last finger down on the right half
  float tapRightTime = 0;    // game time of the last quick tap on the right
  float tapLeftTime = 0;     // game time of the last quick tap on the left
  bool waitForDoubleTapRight = false;  // recorded; no gesture reads it
  bool waitForDoubleTapLeft = false;
  bool started = false;      // the first frame has found the pieces
  int downId_ = 0, updateId_ = 0, upId_ = 0;
};

}  // namespace rf
