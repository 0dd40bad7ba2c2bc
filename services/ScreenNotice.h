#pragma once
// A short line to the player near the top of the screen ("not enough gems"), above every
// panel of the scene, gone after a few seconds of real time. A new notice replaces the one
// still showing.
#include <string>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ScreenNotice : public Component {
  RF_COMPONENT(ScreenNotice)
 public:
  // How long a notice stays, in real seconds (a pause or slow motion does not hold it).
  static constexpr float kSeconds = 3;

  static void Describe(TypeBuilder<ScreenNotice>&) {}

  // Shows `text` in the active scene, logged and traced as shown; returns the notice's root
  // object, named `name`.
  static Object* Show(const std::string& text, Color color = {1, 0.45f, 0.35f, 1},
                      const std::string& name = "Notice");

  void OnFrame() override;
  void OnDestroy() override;

 private:
  float left_ = kSeconds;
};

}  // namespace rf
