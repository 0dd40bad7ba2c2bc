/*
 * Drains a time budget frame by frame: enabling refills it, each frame that counts lowers it and
 * redraws the label, and running out calls the UI manager once.
 */
#include "match/ContinueCountdown.h"

#include <cmath>
#include <string>

#include "match/UIManager.h"
#include "runtime/core/Time.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Text.h"

namespace rf {

void ContinueCountdown::Describe(TypeBuilder<ContinueCountdown>& t) {
  t.Field("seconds", &ContinueCountdown::seconds).Field("label", &ContinueCountdown::label);
}

void ContinueCountdown::OnEnable() {
  left_ = seconds;
  declined_ = false;
  Show();
}

void ContinueCountdown::Show() {
  // Rounds up, so 4.2 reads 5 and 0 shows only when time is up.
  if (Text* t = label.Get()) t->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0f, left_))));
}

void ContinueCountdown::OnFrame() {
  if (declined_ || Time::Paused()) return;
  // Only while the offer can be taken: not while it fades in or out.
  const CanvasGroup* group = object().GetComponentInParent<CanvasGroup>();
  if (group && (!group->interactable || group->alpha < 1)) return;
  left_ -= Time::UnscaledDeltaTime();
  Show();
  if (left_ > 0) return;
  // Holds until the next enable; without it each later counted frame would decline again.
  declined_ = true;
  if (UIManager* ui = UIManager::uiManager) ui->RestartGame();
}

}  // namespace rf
