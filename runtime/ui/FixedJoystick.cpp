/*
 * Turns one finger's touches into stick values, a knob position and virtual axis input. Press,
 * Drag and Release update the model and then call Publish, which reads the result back from it.
 * The finger that pressed owns the stick until it lets go or the component is disabled.
 */
#include "runtime/ui/FixedJoystick.h"

#include <algorithm>

#include "runtime/input/InputSystem.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"

namespace rf {

void FixedJoystick::Describe(TypeBuilder<FixedJoystick>& t) {
  t.Field("handle", &FixedJoystick::handle)
      .Field("handleRange", &FixedJoystick::handleRange)
      .Field("deadZone", &FixedJoystick::deadZone)
      .Field("axisOptions", &FixedJoystick::axisOptions)
      .Field("snapX", &FixedJoystick::snapX)
      .Field("snapY", &FixedJoystick::snapY)
      .Field("horizontalAxis", &FixedJoystick::horizontalAxis)
      .Field("verticalAxis", &FixedJoystick::verticalAxis);
}

bool FixedJoystick::IsInteractable() const {
  return IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(object());
}

// Runs before each press or drag reaches the model, so changed settings or a moved background
// count at once. The shorter side sets the radius: 200x160 pixels gives 80.
void FixedJoystick::Configure(const UiRect& area, Vec2 pixelsPerUnit) {
  model_.centre = area.Center();
  model_.settings.radius = std::max(1.0f, std::min(area.size.x, area.size.y) * 0.5f);
  model_.settings.deadZone = deadZone;
  model_.settings.axes = axisOptions;
  model_.settings.snapX = snapX;
  model_.settings.snapY = snapY;
  // Publish divides by this, so it is kept above zero.
  pixelsPerUnit_ = glm::max(pixelsPerUnit, Vec2(1e-6f));
}

void FixedJoystick::Press(int finger, Vec2 p, const UiRect& area, Vec2 pixelsPerUnit) {
  // A second finger cannot take over a held stick.
  if (model_.IsHeld()) return;
  finger_ = finger;
  Configure(area, pixelsPerUnit);
  model_.Press(p);
  Publish();
}

void FixedJoystick::Drag(int finger, Vec2 p, const UiRect& area, Vec2 pixelsPerUnit) {
  if (finger != finger_ || !model_.IsHeld()) return;
  Configure(area, pixelsPerUnit);
  model_.Drag(p);
  Publish();
}

void FixedJoystick::Release(int finger) {
  if (finger != finger_ || !model_.IsHeld()) return;
  finger_ = -100;
  // Must come before Publish, which sends whatever the model then holds.
  model_.Release();
  Publish();
}

void FixedJoystick::Publish() {
  if (Object* h = handle.Get())
    if (auto* rt = h->GetComponent<RectTransform>()) {
      // The model gives screen pixels, y down; the knob is placed in canvas units, y up.
      const Vec2 off = model_.HandleOffset() * handleRange;
      // At 2 pixels per unit, an offset of 40 right and 20 down becomes (20, -10).
      rt->anchoredPosition = {off.x / pixelsPerUnit_.x, -off.y / pixelsPerUnit_.y};
    }
  VirtualInput& v = Input().Virtual();
  if (!horizontalAxis.empty()) v.SetAxis(horizontalAxis, model_.Horizontal(), InputFeed::Controls);
  if (!verticalAxis.empty()) v.SetAxis(verticalAxis, model_.Vertical(), InputFeed::Controls);
}

void FixedJoystick::OnDisable() {
  // Hiding the stick mid-drag lets go, so the fighter does not keep walking on its own.
  if (model_.IsHeld()) {
    model_.Release();
    finger_ = -100;
    Publish();
  }
}

}  // namespace rf
