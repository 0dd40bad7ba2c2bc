#include "services/CameraFollow.h"

#include <algorithm>

#include "runtime/core/Time.h"

namespace rf {

void CameraFollow::OnFrame() {
  Object* target = cameraTarget.Get();
  if (!target) return;
  Transform& self = transform();
  const Vec3 p = self.Position();
  const Vec3 x = target->transform().Position();
  // Only the target's x is followed; y and z start from the camera's own.
  const Vec3 desired{x.x + offset.x, p.y + offset.y, p.z + offset.z};
  const float t = std::clamp(Time::DeltaTime(), 0.0f, 1.0f);
  self.SetPosition(p + (desired - p) * t);
}

}  // namespace rf
