#pragma once
// The on-screen stick that stays where it is placed: a background (this widget's rectangle)
// and a handle (a child widget). A finger that goes down on the background drags the handle
// within the background's radius; the stick reads horizontal and vertical values in −1..1
// (right and up positive) and feeds them to the virtual axes by name.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/input/FixedJoystickModel.h"
#include "runtime/ui/UiRect.h"

namespace rf {

template <>
struct EnumNames<JoystickAxes> {
  static constexpr std::pair<const char*, JoystickAxes> values[] = {
      {"Both", JoystickAxes::Both}, {"Horizontal", JoystickAxes::Horizontal}, {"Vertical", JoystickAxes::Vertical}};
};

class FixedJoystick : public Component {
  RF_COMPONENT(FixedJoystick)
 public:
  Ref<Object> handle;           // the knob, a widget anchored at the background's centre
  float handleRange = 1;        // how far the knob travels, in background radii
  float deadZone = 0.1f;        // fraction of the radius that reads 0
  JoystickAxes axisOptions = JoystickAxes::Both;
  bool snapX = false;           // horizontal reads only −1, 0 or 1
  bool snapY = false;
  std::string horizontalAxis = "Horizontal";  // empty: not fed
  std::string verticalAxis = "Vertical";

  static void Describe(TypeBuilder<FixedJoystick>& t);

  float Horizontal() const { return model_.Horizontal(); }
  float Vertical() const { return model_.Vertical(); }
  Vec2 Direction() const { return model_.Direction(); }
  bool IsHeld() const { return model_.IsHeld(); }
  // True when a finger may take it: enabled, active and allowed by its groups.
  bool IsInteractable() const;

  void OnDisable() override;

 private:
  friend class UiSystem;
  // A finger took the stick at a screen point; `area` is the background on the screen and
  // `pixelsPerUnit` the screen pixels per canvas unit there.
  void Press(int finger, Vec2 screenPosition, const UiRect& area, Vec2 pixelsPerUnit);
  void Drag(int finger, Vec2 screenPosition, const UiRect& area, Vec2 pixelsPerUnit);
  void Release(int finger);
  void Configure(const UiRect& area, Vec2 pixelsPerUnit);
  void Publish();

  FixedJoystickModel model_;
  int finger_ = -100;  // none
  Vec2 pixelsPerUnit_{1, 1};
};

}  // namespace rf
