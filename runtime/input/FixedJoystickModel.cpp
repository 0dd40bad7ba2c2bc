/*
 * Turns a finger position into joystick values and a handle offset. Press and Drag both go through
 * Place, which stores the two results together, and Release zeroes them.
 */
#include "runtime/input/FixedJoystickModel.h"

#include <cmath>

namespace rf {
namespace {

// Cuts an offset to the radius and to the reported axes.
Vec2 Limit(Vec2 offset, const JoystickSettings& s) {
  // The unused axis is dropped before the length is measured. With radius 100, a horizontal stick
  // turns (300, 400) into (100, 0); cutting first would leave 60.
  if (s.axes == JoystickAxes::Horizontal) offset.y = 0;
  if (s.axes == JoystickAxes::Vertical) offset.x = 0;
  const float length = glm::length(offset);
  if (s.radius > 0 && length > s.radius) offset *= s.radius / length;
  return offset;
}

float Snap(float v, float deadZone) {
  if (std::fabs(v) < deadZone || v == 0) return 0;
  return v > 0 ? 1.0f : -1.0f;
}

}  // namespace

Vec2 FixedJoystickModel::Values(Vec2 offset, const JoystickSettings& s) {
  // Written as a negation so that a NaN radius is refused along with zero and negative ones.
  if (!(s.radius > 0) || !std::isfinite(offset.x) || !std::isfinite(offset.y)) return {0, 0};
  const Vec2 limited = Limit(offset, s);
  Vec2 v(limited.x / s.radius, -limited.y / s.radius);
  if (glm::length(v) < s.deadZone) return {0, 0};
  // Snapping comes after the test on the whole vector and judges each axis alone: with dead zone
  // 0.1, (0.8, 0.05) becomes (1, 0).
  if (s.snapX) v.x = Snap(v.x, s.deadZone);
  if (s.snapY) v.y = Snap(v.y, s.deadZone);
  return v;
}

void FixedJoystickModel::Press(Vec2 p) {
  held_ = true;
  Place(p);
}

void FixedJoystickModel::Drag(Vec2 p) {
  if (held_) Place(p);
}

void FixedJoystickModel::Release() {
  held_ = false;
  values_ = {0, 0};
  handle_ = {0, 0};
}

void FixedJoystickModel::Place(Vec2 p) {
  const Vec2 offset = p - centre;
  values_ = Values(offset, settings);
  handle_ = std::isfinite(offset.x) && std::isfinite(offset.y) ? Limit(offset, settings) : Vec2(0, 0);
}

}  // namespace rf
