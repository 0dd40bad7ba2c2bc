#pragma once
// The movement input of an active-ragdoll character: every frame the virtual axes (fed by the
// keyboard's W/A/S/D and arrows, a gamepad's left stick and the on-screen stick) are read as
// a 2D input, right and up positive, and given to every MovementListener on the same object.
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

// What a movement input source tells.
class MovementListener {
 public:
  virtual ~MovementListener() = default;
  // The player's movement input now: x right, y forward, each in -1..1.
  virtual void MovementInput(Vec2 movement) = 0;
};

class MovementInputSource : public Component {
  RF_COMPONENT(MovementInputSource)
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";

  static void Describe(TypeBuilder<MovementInputSource>& t) {
    t.Field("horizontalAxis", &MovementInputSource::horizontalAxis)
        .Field("verticalAxis", &MovementInputSource::verticalAxis);
  }

  void OnStart() override;
  void OnFrame() override;

 private:
  std::vector<Ref<Component>> listeners_;
};

}  // namespace rf
