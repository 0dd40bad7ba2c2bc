#include "runtime/activeragdoll/CameraModule.h"

#include <algorithm>
#include <cmath>

#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"

namespace rf {

void CameraModule::Describe(TypeBuilder<CameraModule>& t) {
  t.Field("distance", &CameraModule::distance, Range{0.1, 1000})
      .Field("lookHeight", &CameraModule::lookHeight)
      .Field("yaw", &CameraModule::yaw)
      .Field("pitch", &CameraModule::pitch, Range{-89, 89})
      .Field("minPitch", &CameraModule::minPitch, Range{-89, 89})
      .Field("maxPitch", &CameraModule::maxPitch, Range{-89, 89})
      .Field("dragDegreesPerPixel", &CameraModule::dragDegreesPerPixel)
      .Field("stickDegreesPerSecond", &CameraModule::stickDegreesPerSecond)
      .Field("fieldOfView", &CameraModule::fieldOfView, Range{1, 179})
      .Field("lookHorizontalAxis", &CameraModule::lookHorizontalAxis)
      .Field("lookVerticalAxis", &CameraModule::lookVerticalAxis);
}

void CameraModule::OnCreate() {
  ragdoll_ = object().GetComponent<ActiveRagdoll>();
  // A root object of the scene, so it does not ride along with the character's transform.
  Object* o = Object::Create(object().name + " Camera");
  o->tag = "MainCamera";
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = fieldOfView;
  camera_ = o;
  // Behind the character as authored; the torso's facing is added on the first frame.
  yaw_ = yaw;
  pitch_ = std::clamp(pitch, minPitch, maxPitch);
}

void CameraModule::OnStart() {
  if (ragdoll_ && ragdoll_->physicalRoot) {
    const Vec3 f = ragdoll_->physicalRoot->transform().Forward();
    if (f.x * f.x + f.z * f.z > 1e-6f) yaw_ += glm::degrees(std::atan2(f.x, f.z));
  }
  Place();
}

void CameraModule::OnDestroy() {
  if (Object* o = camera_.Get()) Object::Destroy(o);
  camera_ = nullptr;
}

void CameraModule::Orbit(float yawDegrees, float pitchDegrees) {
  if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
  yaw_ = std::fmod(yaw_ + yawDegrees, 360.0f);
  pitch_ = std::clamp(pitch_ + pitchDegrees, minPitch, maxPitch);
}

void CameraModule::OnFrame() {
  // A drag that began away from the controls orbits; one that began on a control (the stick)
  // never does, even when it slides off it.
  const TouchInput& touch = Input().Touch();
  uint32_t present = 0;
  bool dragging = false;
  for (const TouchFinger& f : touch.Fingers()) {
    if (f.index < -10 || f.index > 21) continue;
    const uint32_t bit = 1u << (f.index + 10);
    present |= bit;
    if (!(knownFingers_ & bit)) {
      knownFingers_ |= bit;
      if (f.isOverGui) guiFingers_ |= bit;
    }
    if (guiFingers_ & bit) continue;
    if (dragFinger_ == -100) {
      dragFinger_ = f.index;
      dragLast_ = f.screenPosition;
    }
    if (f.index == dragFinger_) {
      const Vec2 d = f.screenPosition - dragLast_;
      dragLast_ = f.screenPosition;
      Orbit(d.x * dragDegreesPerPixel, d.y * dragDegreesPerPixel);
      dragging = true;
    }
  }
  knownFingers_ &= present;
  guiFingers_ &= present;
  if (!dragging) dragFinger_ = -100;

  const VirtualInput& v = Input().Virtual();
  const float dt = Time::UnscaledDeltaTime();
  Orbit(v.GetAxis(lookHorizontalAxis) * stickDegreesPerSecond * dt, -v.GetAxis(lookVerticalAxis) * stickDegreesPerSecond * dt);
  Place();
}

void CameraModule::Place() {
  Object* o = camera_.Get();
  if (!o) return;
  Vec3 focus = transform().Position();
  if (ragdoll_) {
    if (Rigidbody* torso = ragdoll_->Torso()) focus = torso->position();
  }
  focus.y += lookHeight;
  const float y = glm::radians(yaw_), p = glm::radians(pitch_);
  // From behind: the camera sits opposite the direction it looks in.
  const Vec3 look(std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p));
  o->transform().SetPosition(focus - look * distance);
  o->transform().LookAt(focus);
}

}  // namespace rf
