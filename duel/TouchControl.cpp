/*
 * Turns finger events into requests to the fighter's controller. A finger going down stamps its
 * half's touch time and starts a walk at once, updates renew the walk after a long enough hold,
 * and the release measures the same stamp to tell a tap from a hold. Stamps belong to a half, not
 * to a finger.
 */
#include "duel/TouchControl.h"

#include "duel/ActorControl.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputSystem.h"

namespace rf {

void TouchControl::Describe(TypeBuilder<TouchControl>& t) {
  t.Field("touchLeftTime", &TouchControl::touchLeftTime);
  t.Field("touchRightTime", &TouchControl::touchRightTime);
  t.Field("tapRightTime", &TouchControl::tapRightTime);
  t.Field("tapLeftTime", &TouchControl::tapLeftTime);
}

void TouchControl::OnStart() { pc = object().GetComponent<ActorControl>(); }

void TouchControl::OnEnable() {
  TouchInput& touch = Input().Touch();
  downId_ = touch.Subscribe(TouchInput::Event::Down, [this](const TouchFinger& f) { HandleFingerDown(f); });
  updateId_ = touch.Subscribe(TouchInput::Event::Update, [this](const TouchFinger& f) { HandleFingerUpdate(f); });
  upId_ = touch.Subscribe(TouchInput::Event::Up, [this](const TouchFinger& f) { HandleFingerUp(f); });
}

void TouchControl::OnDisable() {
  TouchInput& touch = Input().Touch();
  // An id of 0 means no subscription, so disabling twice unsubscribes once.
  for (int* id : {&downId_, &updateId_, &upId_}) {
    if (*id) touch.Unsubscribe(*id);
    *id = 0;
  }
}

bool TouchControl::IsLeft(const TouchFinger& f) {
  const int half = Input().ScreenWidth() / 2;
  // The middle pixel counts as right: at width 1280, x = 640 is not left.
  return f.screenPosition.x < static_cast<float>(half);
}

float TouchControl::Now() { return static_cast<float>(Time::TimeSinceStart()); }

void TouchControl::HandleFingerDown(const TouchFinger& f) {
  // Events may arrive before the first frame has found the controller.
  if (f.isOverGui || !pc) return;
  if (IsLeft(f)) {
    touchLeftTime = Now();
    pc->MoveBackward();
  } else {
    touchRightTime = Now();
    pc->MoveForward();
  }
}

void TouchControl::HandleFingerUpdate(const TouchFinger& f) {
  if (f.isOverGui || !pc) return;
  if (IsLeft(f)) {
    if (Now() - touchLeftTime > kHoldLeft) pc->MoveBackward();
  } else {
    // A right touch of 0.2 s is too long for a tap, yet too short to renew the walk.
    if (Now() - touchRightTime > kHoldRight) pc->MoveForward();
  }
}

void TouchControl::HandleFingerUp(const TouchFinger& f) {
  if (f.isOverGui || !pc) return;
  if (IsLeft(f)) {
    pc->Idle();
    Tap(touchLeftTime, tapLeftTime, "kickLeft", true);
  } else {
    Tap(touchRightTime, tapRightTime, "kickRight", false);
  }
}

void TouchControl::Tap(float touchTime, float& tapTime, std::string_view kick, bool left) {
  const float now = Now();
  if (now - touchTime >= kTapTime) return;
  // A kick keeps the punching tap's time, so every further quick tap also kicks.
  if (now - tapTime < kDoubleTapTime) {
    pc->Kick(kick);
    return;
  }
  // Only a punch gets here. Taps at 1.0, 1.2 and 1.35 s punch, kick, then punch again, since 1.35
  // is 0.35 s after the stored 1.0.
  tapTime = now;
  if (left)
    pc->TapLeft();
  else
    pc->TapRight();
}

}  // namespace rf
