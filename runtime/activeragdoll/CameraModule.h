#pragma once
// The camera module of an active-ragdoll character: a third-person camera that orbits the
// character's torso at a distance and looks at it. It owns its camera object: made (tagged
// "MainCamera") when the module comes to life and destroyed with it. The orbit turns with a
// drag of a finger or the mouse that did not start on an on-screen control, and with the
// virtual look axes (a gamepad's right stick).
#include <cstdint>
#include <string>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActiveRagdoll;

class CameraModule : public Component {
  RF_COMPONENT(CameraModule)
 public:
  float distance = 4.5f;          // metres from the point looked at
  float lookHeight = 0.5f;        // metres above the torso that the camera looks at
  float yaw = 0;                  // degrees about the up axis from behind the character, at start
  float pitch = 15;               // degrees above the horizon, at start
  float minPitch = -10, maxPitch = 70;
  float dragDegreesPerPixel = 0.25f;
  float stickDegreesPerSecond = 120;
  float fieldOfView = 55;
  std::string lookHorizontalAxis = "LookHorizontal";
  std::string lookVerticalAxis = "LookVertical";

  static void Describe(TypeBuilder<CameraModule>& t);

  // The camera object this module owns; null before it came to life or after it was destroyed.
  Object* CameraObject() const { return camera_.Get(); }
  // Turns the orbit by degrees (a drag or the stick do this).
  void Orbit(float yawDegrees, float pitchDegrees);
  float Yaw() const { return yaw_; }
  float Pitch() const { return pitch_; }

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void Place();
  ActiveRagdoll* ragdoll_ = nullptr;
  Ref<Object> camera_;
  float yaw_ = 0, pitch_ = 15;
  int dragFinger_ = -100;       // the finger that orbits, or none
  Vec2 dragLast_{0, 0};
  uint32_t knownFingers_ = 0;   // fingers seen, by index + 10
  uint32_t guiFingers_ = 0;     // those that came down on a control
};

}  // namespace rf
