#pragma once
// The math of an on-screen joystick that stays where it is placed: the handle follows the
// finger within a radius of the centre, and its offset gives horizontal and vertical values
// in −1..1 (right and up positive). The widget draws it and feeds the values on.
#include "runtime/core/Math.h"

namespace rf {

// Which directions a joystick reports.
enum class JoystickAxes { Both, Horizontal, Vertical };

// How a joystick turns an offset into values.
struct JoystickSettings {
  float radius = 100;     // screen pixels from the centre to full deflection
  float deadZone = 0.1f;  // fraction of the radius within which it reads 0
  JoystickAxes axes = JoystickAxes::Both;
  bool snapX = false;  // horizontal reads only −1, 0 or 1
  bool snapY = false;  // vertical reads only −1, 0 or 1
};

class FixedJoystickModel {
 public:
  // The values for a handle offset from the centre (screen pixels, y down): the offset is cut
  // to the radius and the vector scaled to length ≤ 1 with y turned upward; inside the dead
  // zone both read 0; a snapped axis reads its sign once past the dead zone, else 0.
  static Vec2 Values(Vec2 offset, const JoystickSettings& settings);

  JoystickSettings settings;
  // The joystick's centre on the screen (pixels, top-left origin).
  Vec2 centre{0, 0};

  // A finger took the handle / moved it / let it go (the handle then returns to the centre).
  void Press(Vec2 screenPosition);
  void Drag(Vec2 screenPosition);
  void Release();
  bool IsHeld() const { return held_; }

  // The current values, −1..1.
  float Horizontal() const { return values_.x; }
  float Vertical() const { return values_.y; }
  Vec2 Direction() const { return values_; }
  // Where to draw the handle: its offset from the centre in screen pixels (y down), within the
  // radius and along the reported axes only.
  Vec2 HandleOffset() const { return handle_; }

 private:
  void Place(Vec2 screenPosition);

  bool held_ = false;
  Vec2 values_{0, 0};
  Vec2 handle_{0, 0};
};

}  // namespace rf
