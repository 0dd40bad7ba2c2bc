#pragma once
// The tutorial's training dummy: notes when the player's fighter touches it and sways and
// flashes when it does (only its look moves; its collider stays put).
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class MeshRenderer;

class TutorialTarget : public Component {
  RF_COMPONENT(TutorialTarget)
 public:
  Ref<MeshRenderer> body;   // the dummy's look (a child), swayed and flashed on a touch
  Color flashColor{1, 0.85f, 0.3f, 1};
  float sway = 12;          // degrees it leans away from a touch

  static void Describe(TypeBuilder<TutorialTarget>& t);

  // Game seconds (since start) of the player's last touch; negative before the first.
  double LastTouch() const { return lastTouch_; }
  // Counts a touch now (also what a contact does).
  void Touch();

  void OnStart() override;
  // Eases the sway and the flash back.
  void OnFrame() override;
  // A touch by any part of the player's fighter.
  void OnContactBegin(const Collision& collision) override;

 private:
  double lastTouch_ = -1;
  float react_ = 0;  // 1 right after a touch, easing to 0
  Color restColor_{1, 1, 1, 1};
  Quat restRotation_{1, 0, 0, 0};
};

}  // namespace rf
