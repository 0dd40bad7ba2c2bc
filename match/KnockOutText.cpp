/*
 * Runs the call from one clock, shown_: Show sets it to 0, and OnFrame turns it into scale and
 * alpha, then advances it by unscaled time until the fade ends and it goes back to -1.
 */
#include "match/KnockOutText.h"

#include <algorithm>

#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/ui/CanvasGroup.h"

namespace rf {

namespace {
constexpr float kSlamSeconds = 0.22f;
constexpr float kSlamScale = 2.4f;
}  // namespace

void KnockOutText::Describe(TypeBuilder<KnockOutText>& t) {
  t.Field("hold", &KnockOutText::hold, Range{.min = 0}).Field("fade", &KnockOutText::fade, Range{.min = 0.01f});
}

void KnockOutText::OnCreate() { knockOut = this; }

void KnockOutText::OnDestroy() {
  if (knockOut == this) knockOut = nullptr;
}

void KnockOutText::Show() {
  shown_ = 0;
  Trace::Emit("knockOut", {});
  // Applies the large scale at once instead of waiting for the next frame.
  OnFrame();
}

void KnockOutText::OnFrame() {
  if (shown_ < 0) return;
  CanvasGroup* group = object().GetComponent<CanvasGroup>();
  const float u = std::min(shown_ / kSlamSeconds, 1.0f);
  // From large down to its size, quickly at first.
  const float s = kSlamScale + (1 - kSlamScale) * (1 - (1 - u) * (1 - u));
  // Halfway through the slam u is 0.5, so the scale is 2.4 - 1.4 * 0.75 = 1.35.
  transform().localScale = {s, s, 1};
  // With hold 1.3 and fade 0.4, alpha is 0.5 at 1.5 s.
  const float alpha = shown_ < hold ? 1 : std::max(0.0f, 1 - (shown_ - hold) / fade);
  if (group) group->alpha = alpha;
  if (alpha <= 0) {
    shown_ = -1;
    return;
  }
  shown_ += Time::UnscaledDeltaTime();
}

}  // namespace rf
