#pragma once
// The tutorial's lesson: walk with the stick, then land each of the four strikes (left and
// right punch, left and right kick) on the training dummy. Each step shows its instruction,
// pulses the control it teaches and lights a progress pip when done; after the last, the
// fight control appears (it calls the match manager's GoFight).
//
// A strike lands when its button goes down with the fighter within reach of the dummy, or when
// the fighter touches the dummy shortly after the press.
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class PictureWidget;
class Text;
class TutorialTarget;

class TutorialGuide : public Component {
  RF_COMPONENT(TutorialGuide)
 public:
  static constexpr int kSteps = 5;  // the stick, then the four strikes

  Ref<Text> instruction;                  // the current step's text
  Ref<Text> hint;                         // a nudge when a strike misses the dummy
  Ref<Text> stepLabel;                    // "STEP 2 / 5"
  std::vector<Ref<PictureWidget>> pips;   // one per step, lit when done
  std::vector<Ref<Object>> controls;      // the stick and the four buttons, pulsed in turn
  Ref<Object> fightPanel;                 // shown when the lesson is done
  Ref<TutorialTarget> target;             // the dummy
  std::vector<std::string> texts = {
      "Push the stick to walk up to the dummy",
      "Tap LEFT PUNCH to hit the dummy",
      "Now a RIGHT PUNCH",
      "Time for a LEFT KICK",
      "And finish with a RIGHT KICK",
      "Well done! You are ready to fight"};  // one per step, then the closing line
  float stickSeconds = 0.6f;   // game seconds the stick must be pushed
  float reach = 1.4f;          // metres along x from the fighter's body to the dummy
  float strikeWindow = 0.8f;   // game seconds after a press in which a touch still counts
  Color pipDone{1, 0.75f, 0.15f, 1};

  static void Describe(TypeBuilder<TutorialGuide>& t);

  // The step being taught, 0..kSteps (kSteps: done).
  int Step() const { return step_; }
  // True once every step is done.
  bool Done() const { return step_ >= kSteps; }

  void OnStart() override;
  void OnFrame() override;

 private:
  void Advance();
  void Show();
  bool InReach() const;

  int step_ = 0;
  float pushed_ = 0;       // seconds the stick has been pushed
  double pressedAt_ = -1;  // game time of the current step's last press
  float pulse_ = 0;
  Ref<Object> player_;
};

}  // namespace rf
