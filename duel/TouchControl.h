#pragma once
// Touch gestures on the two halves of the screen, turned into requests to the fighter's
// controller: the left half walks backward, punches left and kicks "kickLeft"; the right half
// walks forward, punches right and kicks "kickRight". A quick tap punches, a second tap soon
// after kicks, and a finger held down walks. Listens only while enabled.
#include <string_view>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActorControl;
struct TouchFinger;

class TouchControl : public Component {
  RF_COMPONENT(TouchControl)
 public:
  float touchLeftTime = 0;   // game time of the last finger down on the left half
  float touchRightTime = 0;  // game time of the last finger down on the right half
  float tapRightTime = 0;    // game time of the last right tap that punched
  float tapLeftTime = 0;     // game time of the last left tap that punched

  // A touch shorter than this is a tap (seconds of game time).
  static constexpr float kTapTime = 0.15f;
  // A tap this soon after the last punching tap of its half kicks.
  static constexpr float kDoubleTapTime = 0.3f;
  // A finger held longer than this keeps walking: the left half and the right half.
  static constexpr float kHoldLeft = 0.15f;
  static constexpr float kHoldRight = 0.25f;

  static void Describe(TypeBuilder<TouchControl>& t);

  // Finger events of the touch service.
  void HandleFingerDown(const TouchFinger& f);
  void HandleFingerUpdate(const TouchFinger& f);
  void HandleFingerUp(const TouchFinger& f);

  void OnStart() override;
  // Subscribes to the finger events.
  void OnEnable() override;
  // Unsubscribes.
  void OnDisable() override;

 private:
  // True when the finger is on the left half of the screen.
  static bool IsLeft(const TouchFinger& f);
  // Game time now.
  static float Now();
  // The tap rule on release: a hold does nothing, a quick second tap kicks, else a punch.
  void Tap(float touchTime, float& tapTime, std::string_view kick, bool left);

  Ref<ActorControl> pc;
  int downId_ = 0, updateId_ = 0, upId_ = 0;
};

}  // namespace rf
