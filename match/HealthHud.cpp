/*
 * Each frame copies the match manager's two health totals onto the sliders, with each bar's
 * maximum taken from the fighter's controller. Names take a separate path and are written only
 * when the fighter object changes. A side without a controller is skipped, so its bar and label
 * keep what they last showed.
 */
#include "match/HealthHud.h"

#include <algorithm>
#include <cctype>

#include "duel/ActorControl.h"
#include "duel/EnemyControl.h"
#include "match/GameManager.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace rf {

namespace {
// A bar at `health` of `maxHP`; health above the maximum (a heal) fills it, below 0 empties it.
void Show(Slider* bar, float health, float maxHP) {
  if (!bar) return;
  bar->SetMinValue(0);
  // At least 1, so the range is never empty and the clamp below gets ordered bounds.
  bar->SetMaxValue(std::max(maxHP, 1.0f));
  bar->SetValue(std::clamp(health, 0.0f, bar->MaxValue()));
}

void Name(Text* label, const Object& fighter) {
  if (!label) return;
  std::string name = fighter.name;
  // toupper is undefined for a negative char, hence the cast to unsigned first.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  label->text = name;
}
}  // namespace

void HealthHud::Describe(TypeBuilder<HealthHud>& t) {
  t.Field("playerBar", &HealthHud::playerBar)
      .Field("enemyBar", &HealthHud::enemyBar)
      .Field("playerName", &HealthHud::playerName)
      .Field("enemyName", &HealthHud::enemyName);
}

void HealthHud::OnFrame() {
  GameManager* gm = GameManager::gameManager;
  if (!gm) return;
  if (ActorControl* pc = gm->playerControl.Get()) {
    Show(playerBar.Get(), gm->plHP, pc->maxHP);
    if (shownPlayer_.Get() != &pc->object()) {
      shownPlayer_ = &pc->object();
      Name(playerName.Get(), pc->object());
    }
  }
  if (EnemyControl* ec = gm->enemyControl.Get()) {
    Show(enemyBar.Get(), gm->enHP, ec->maxHP);
    if (shownEnemy_.Get() != &ec->object()) {
      shownEnemy_ = &ec->object();
      Name(enemyName.Get(), ec->object());
    }
  }
}

}  // namespace rf
