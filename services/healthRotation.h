#pragma once
// On a floating bar: keeps it turned the way the main camera looks, so it faces the screen.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class healthRotation : public Component {
  RF_COMPONENT(healthRotation)
 public:
  static void Describe(TypeBuilder<healthRotation>&) {}

  // Finds the camera: the object tagged "MainCamera".
  void OnStart() override;
  // Turns the object's forward parallel to the camera's line of sight, world up as up.
  void OnFrame() override;

 private:
  Ref<Object> cam;
};

}  // namespace rf
