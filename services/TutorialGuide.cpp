/*
 * Runs the lesson as a state machine on step_. OnFrame pulses the current control, watches the
 * virtual input and calls Advance when the step's condition is met; Advance clears the step's
 * timing and lets Show refresh the labels, pips and controls. Step 0 measures stick time, while
 * later steps accept a strike at once when in reach, or afterwards through the dummy's LastTouch.
 */
#include "services/TutorialGuide.h"

#include <cmath>

#include "runtime/core/Time.h"
#include "runtime/input/InputSystem.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/Text.h"
#include "services/TutorialTarget.h"

namespace rf {

namespace {

// In lesson order: step 3 waits for entry 2, LKick. The length must stay kSteps - 1, since OnFrame
// indexes it with step_ - 1.
constexpr const char* kStrikes[] = {"LPunch", "RPunch", "LKick", "RKick"};

void SetText(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.Get()) t->text = text;
}

}  // namespace

void TutorialGuide::Describe(TypeBuilder<TutorialGuide>& t) {
  t.Field("instruction", &TutorialGuide::instruction)
      .Field("hint", &TutorialGuide::hint)
      .Field("stepLabel", &TutorialGuide::stepLabel)
      .Field("pips", &TutorialGuide::pips)
      .Field("controls", &TutorialGuide::controls)
      .Field("fightPanel", &TutorialGuide::fightPanel)
      .Field("target", &TutorialGuide::target)
      .Field("texts", &TutorialGuide::texts)
      .Field("stickSeconds", &TutorialGuide::stickSeconds)
      .Field("reach", &TutorialGuide::reach)
      .Field("strikeWindow", &TutorialGuide::strikeWindow)
      .Field("pipDone", &TutorialGuide::pipDone);
}

void TutorialGuide::OnStart() {
  if (Object* panel = fightPanel.Get()) panel->SetActive(false);
  Show();
}

void TutorialGuide::Show() {
  // Once done, step_ is 5 and picks the sixth text, the closing line; a shorter list gives an
  // empty instruction.
  SetText(instruction, step_ < static_cast<int>(texts.size()) ? texts[step_] : std::string());
  SetText(stepLabel, Done() ? "COMPLETE" : "STEP " + std::to_string(step_ + 1) + " / " + std::to_string(kSteps));
  SetText(hint, "");
  for (int i = 0; i < static_cast<int>(pips.size()); ++i)
    if (PictureWidget* pip = pips[i].Get(); pip && i < step_) pip->color = pipDone;
  // The control just taught stopped at whatever size its pulse had reached, so the scales are put
  // back here.
  for (auto& c : controls)
    if (Object* o = c.Get()) o->transform().localScale = {1, 1, 1};
}

void TutorialGuide::Advance() {
  ++step_;
  pushed_ = 0;
  // Otherwise a press from the finished step could be paired with a touch during the next one.
  pressedAt_ = -1;
  Show();
  if (Done())
    if (Object* panel = fightPanel.Get()) panel->SetActive(true);
}

bool TutorialGuide::InReach() const {
  const Object* player = player_.Get();
  const TutorialTarget* dummy = target.Get();
  if (!player || !dummy) return false;
  // The body walks while the root may stay behind, so measure from the animated body.
  const Object* body = player->FindChild("Animated");
  const Vec3 from = (body ? body : player)->transform().Position();
  return std::abs(dummy->transform().Position().x - from.x) <= reach;
}

void TutorialGuide::OnFrame() {
  if (Done()) return;
  if (!player_) player_ = Object::FindWithTag("Player");

  // The control being taught breathes so the eye finds it.
  pulse_ += Time::UnscaledDeltaTime();
  if (step_ < static_cast<int>(controls.size()))
    if (Object* o = controls[step_].Get()) {
      const float s = 1 + 0.08f * std::sin(pulse_ * 6.0f);
      o->transform().localScale = {s, s, 1};
    }

  VirtualInput& input = Input().Virtual();
  if (step_ == 0) {
    // Time adds up over separate pushes: letting the stick go pauses the count without resetting
    // it.
    if (std::abs(input.GetAxis("Horizontal")) > 0.3f) pushed_ += Time::DeltaTime();
    if (pushed_ >= stickSeconds) Advance();
    return;
  }
  const char* strike = kStrikes[step_ - 1];
  const double now = Time::TimeSinceStart();
  if (input.GetButtonDown(strike)) {
    if (InReach()) {
      Advance();
      return;
    }
    // A further press out of reach restarts the window.
    pressedAt_ = now;
  }
  if (pressedAt_ < 0) return;
  const TutorialTarget* dummy = target.Get();
  // Both times come from Time::TimeSinceStart, so a touch before the press does not count. With a
  // press at 10.0, a touch at 10.5 advances; without one, the hint appears once the time passes
  // 10.8.
  if (dummy && dummy->LastTouch() >= pressedAt_) {
    Advance();
  } else if (now - pressedAt_ > strikeWindow) {
    pressedAt_ = -1;
    SetText(hint, "Too far! Walk closer to the dummy");
  }
}

}  // namespace rf
