#pragma once
// The on-screen stick and the four strike buttons, read through the virtual input service
// every frame and turned into requests to the fighter's controller.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActorControl;

class ButtonControl : public Component {
  RF_COMPONENT(ButtonControl)
 public:
  std::string horizontalAxis = "Horizontal";  // the virtual axis that walks the fighter
  std::string jumpButton = "Jump";            // a virtual button name; nothing reads it

  static void Describe(TypeBuilder<ButtonControl>& t);

  void OnStart() override;
  // Walks by the axis (0 leaves walking as it is), then each strike button that went down.
  void OnFrame() override;

 private:
  Ref<ActorControl> pc;
  float inputHorizontal = 0;
};

}  // namespace rf
