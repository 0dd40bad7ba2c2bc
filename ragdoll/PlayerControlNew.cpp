/*
 * Turns fingers into strikes of the RagdollSystem on the same object, and the stick into steps of
 * the carrier. A finger's Down records its side and time, Update compares the hold with
 * kWindUpTime, and Up picks the punch, so the three handlers share state only through the per-slot
 * arrays and the per-side times. Subscriptions come with OnEnable and references with OnStart, so
 * handlers test the body before using it and movement waits for `started`.
 */
#include "ragdoll/PlayerControlNew.h"

#include <cstdlib>

#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/FixedJoystick.h"

namespace rf {

void PlayerControlNew::Describe(TypeBuilder<PlayerControlNew>& t) {
  t.Field("movementSpeed", &PlayerControlNew::movementSpeed);
}

void PlayerControlNew::OnStart() {
  fingerPos.fill(0);
  fingerOnGui.fill(false);
  ragdollSystem = object().GetComponent<RagdollSystem>();
  Object* stick = Object::Find("Fixed Joystick");
  joystick = stick ? stick->GetComponent<FixedJoystick>() : nullptr;
  rigidBody = object().GetComponent<Rigidbody>();
  indicator = object().FindChild("Indicator");
  // A modded fighter or scene without a piece still runs; what it lacks does nothing.
  const std::string& me = object().name;
  if (!ragdollSystem) Log(me + ": player control has no ragdoll body on its root");
  if (!joystick) Log(me + ": player control finds no \"Fixed Joystick\" with a stick in the scene");
  if (!rigidBody) Log(me + ": player control has no rigid body on its root (the carrier)");
  if (!indicator) Log(me + ": player control has no child \"Indicator\"");
  if (!Camera::Main()) Log(me + ": player control finds no main camera to steer by");
  started = true;
}

void PlayerControlNew::OnEnable() {
  TouchInput& touch = Input().Touch();
  downId_ = touch.Subscribe(TouchInput::Event::Down, [this](const TouchFinger& f) { HandleFingerDown(f); });
  updateId_ = touch.Subscribe(TouchInput::Event::Update, [this](const TouchFinger& f) { HandleFingerUpdate(f); });
  upId_ = touch.Subscribe(TouchInput::Event::Up, [this](const TouchFinger& f) { HandleFingerUp(f); });
}

void PlayerControlNew::OnDisable() {
  TouchInput& touch = Input().Touch();
  // An id of zero means not subscribed; clearing each one here makes a second disable do nothing.
  for (int* id : {&downId_, &updateId_, &upId_}) {
    if (*id) touch.Unsubscribe(*id);
    *id = 0;
  }
}

// Indices -9 to 9 are accepted and the sign is dropped, so -3 and 3 share slot 3, while 10 gives
// -1.
int PlayerControlNew::Slot(const TouchFinger& f) {
  // Range-checked before taking the absolute value, which has none for the lowest int.
  if (f.index <= -kSlots || f.index >= kSlots) return -1;
  return std::abs(f.index);
}

float PlayerControlNew::Now() { return static_cast<float>(Time::TimeSinceStart()); }

namespace {
constexpr const char* kOverGui = "You just tapped the screen on top of the GUI!";
}

void PlayerControlNew::HandleFingerDown(const TouchFinger& f) {
  const int slot = Slot(f);
  if (slot < 0) return;
  // The mark stays until this finger lifts, so a drag that starts on a control and leaves it never
  // becomes a strike.
  if (f.isOverGui) {
    fingerOnGui[slot] = true;
    return;
  }
  const int half = Input().ScreenWidth() / 2;
  if (f.screenPosition.x < static_cast<float>(half)) {
    fingerPos[slot] = -1;
    touchLeftTime = Now();
  } else {
    fingerPos[slot] = 1;
    touchRightTime = Now();
  }
}

void PlayerControlNew::HandleFingerUpdate(const TouchFinger& f) {
  const int slot = Slot(f);
  if (slot < 0) return;
  if (fingerOnGui[slot]) {
    Log(kOverGui);
    return;
  }
  RagdollSystem* body = ragdollSystem.Get();
  // Fingers may arrive before the first frame has found the body.
  if (!body) return;
  if (fingerPos[slot] == -1) {
    // Runs again on every update past the limit; the body's own wind flag makes the repeats do
    // nothing.
    if (Now() - touchLeftTime > kWindUpTime) body->WindLeft();
  } else {
    if (Now() - touchRightTime > kWindUpTime) body->WindRight();
  }
}

void PlayerControlNew::HandleFingerUp(const TouchFinger& f) {
  const int slot = Slot(f);
  if (slot < 0) return;
  RagdollSystem* body = ragdollSystem.Get();
  if (fingerOnGui[slot]) {
    Log(kOverGui);
    fingerOnGui[slot] = false;
  } else if (!body) {
  } else if (fingerPos[slot] == -1) {
    // The wind-up starts before the tap time ends: a finger held 0.2 s has already wound the hand
    // up, yet still gives the straight punch.
    if (Now() - touchLeftTime < kTapTime) {
      waitForDoubleTapLeft = true;
      tapLeftTime = Now();
      body->LeftPunch();
    } else {
      body->BigLeftPunch();
    }
  } else {
    if (Now() - touchRightTime < kTapTime) {
      waitForDoubleTapRight = true;
      tapRightTime = Now();
      body->RightPunch();
    } else {
      body->BigRightPunch();
    }
  }
  fingerPos[slot] = 0;
}

void PlayerControlNew::OnFixedStep() {
  if (started) JoystickMove();
}

// Flattens the camera's forward to the ground and takes (z, 0, -x) of it as the right-hand
// direction. Forward (0, -0.6, 0.8) becomes (0, 0, 1) with right (1, 0, 0); h = v = 1 then gives
// (1, 0, 1), which is shortened to about (0.71, 0, 0.71).
Vec3 PlayerControlNew::StickMove(Vec3 cameraForward, float h, float v) {
  Vec3 forward(cameraForward.x, 0, cameraForward.z);
  const float length = glm::length(forward);
  // A camera looking straight down has no ground heading; the zero vector avoids dividing by
  // almost nothing and leaves the carrier still.
  forward = length > 1e-6f ? forward / length : Vec3(0);
  Vec3 move = h * Vec3(forward.z, 0, -forward.x) + v * forward;
  // Only shortens, so a half-pushed stick keeps its lower speed.
  if (glm::length(move) > 1) move = glm::normalize(move);
  return move;
}

void PlayerControlNew::JoystickMove() {
  const FixedJoystick* stick = joystick.Get();
  const Camera* camera = Camera::Main();
  Rigidbody* carrier = rigidBody.Get();
  if (!stick || !camera || !carrier) return;
  const Vec3 move = StickMove(camera->transform().Forward(), stick->Horizontal(), stick->Vertical());
  const Vec3 p = transform().Position();
  carrier->MovePosition(p + move * movementSpeed * Time::FixedDeltaTime());
  // Measured from the position read before the move and without movementSpeed, so a centred stick
  // puts the marker on the fighter itself.
  if (Object* marker = indicator.Get()) marker->transform().SetPosition(p + move * kIndicatorDistance);
}

}  // namespace rf
