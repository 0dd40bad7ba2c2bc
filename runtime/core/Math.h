#pragma once
// Vector and rotation types shared by the runtime and the game.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <limits>

namespace rf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Colour as RGBA in 0..1, as authored (display colours; the renderer linearises for lighting).
using Color = glm::vec4;

// `value` held at the int range: sums of balances (gems) are worked out in long long and
// saturate here instead of wrapping.
inline int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last).
inline Quat EulerDegrees(Vec3 deg) {
  const Vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
         glm::angleAxis(r.z, Vec3(0, 0, 1));
}

}  // namespace rf
