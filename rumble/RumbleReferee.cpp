/*
 * Counts the dead enemy bodies of the current GameManagerNew on each frame of the fight and
 * settles the rumble once. A non-empty outcome is the latch: after it, the counting stops and
 * frames only add up time until the panel delay has passed. Gems are paid and saved at the moment
 * of decision, so the panel later just reports figures already held. The panel controls work by
 * loading a scene, and Next stores the following level before it does so.
 */
#include "rumble/RumbleReferee.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Text.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"
#include "services/SaveNotice.h"

namespace rf {

void RumbleReferee::Describe(TypeBuilder<RumbleReferee>& t) {
  t.Field("clearedPanel", &RumbleReferee::clearedPanel)
      .Field("defeatPanel", &RumbleReferee::defeatPanel)
      .Field("clearedText", &RumbleReferee::clearedText)
      .Field("defeatText", &RumbleReferee::defeatText)
      .Field("nextControl", &RumbleReferee::nextControl)
      .Field("fight", &RumbleReferee::fight)
      .Field("panelDelay", &RumbleReferee::panelDelay, Range{.min = 0, .max = 60});
  t.Method("Again", &RumbleReferee::Again).Method("Next", &RumbleReferee::Next).Method("Menu", &RumbleReferee::Menu);
}

// Rounds down to whole seconds, so 125.9 gives "2:05". Minutes are not carried into hours: 3600
// seconds read "60:00".
std::string RumbleReferee::ClearedLine(double seconds, int beaten, int gems) {
  const long long whole = static_cast<long long>(std::floor(seconds));
  char time[48];
  std::snprintf(time, sizeof time, "%lld:%02lld", whole / 60, whole % 60);
  return std::string("Time ") + time + "   Enemies beaten " + std::to_string(beaten) + "   Gems +" + std::to_string(gems);
}

void RumbleReferee::OnStart() { startedAt = Time::TimeSinceStart(); }

void RumbleReferee::OnFrame() {
  if (!outcome.empty()) {
    sinceEnd += Time::DeltaTime();
    if (!shown && sinceEnd >= panelDelay) ShowPanel();
    return;
  }
  const GameManagerNew* gm = GameManagerNew::gameManager;
  if (!gm) return;
  int dead = 0;
  for (const ActorClass& e : gm->enemies) {
    const RagdollSystem* body = e.ragdoll.Get();
    // A body that no longer resolves counts as beaten, so a destroyed enemy cannot keep the level
    // from ending.
    dead += !body || body->isDead;
  }
  beaten = dead;
  const RagdollSystem* player = gm->player.ragdoll.Get();
  // The player is tested first, so if both sides die within one frame it is a defeat. An empty
  // enemy list must not clear the level, though 0 dead equals its size of 0.
  if (player && player->isDead)
    Decide("defeat");
  else if (!gm->enemies.empty() && dead == static_cast<int>(gm->enemies.size()))
    Decide("cleared");
}

void RumbleReferee::Decide(const char* how) {
  outcome = how;
  endedAt = Time::TimeSinceStart();
  sinceEnd = 0;
  const int level = LevelManagerNew::levelManager ? LevelManagerNew::levelManager->curLevel : 0;
  // curLevel counts from 0 and the trace from 1.
  Trace::Emit("rumbleEnd", {{"outcome", outcome}, {"level", level + 1}, {"beaten", beaten},
                            {"seconds", endedAt - startedAt}});
  if (outcome != "cleared") return;
  // A balance at the top of the int range stays there instead of wrapping.
  const int before = Prefs().GetInt("gem", 0);
  const int gem = static_cast<int>(
      std::min<long long>(static_cast<long long>(before) + kGemsPerLevel, std::numeric_limits<int>::max()));
  Prefs().SetInt("gem", gem);
  // What the balance really gained: from 4 below the int maximum it is 4, not 10, and the panel
  // shows that figure.
  paid = gem - before;
  const bool saved = Prefs().Save();
  Trace::Emit("gems", {{"amount", gem - before}, {"balance", gem}, {"saved", saved}});
  SaveNotice::ShowIfPending();
}

void RumbleReferee::ShowPanel() {
  // Set before the panel is looked up, so a missing one is logged once and not on every later
  // frame.
  shown = true;
  const bool cleared = outcome == "cleared";
  Object* panel = (cleared ? clearedPanel : defeatPanel).Get();
  if (!panel) {
    Log(std::string("The rumble has no ") + (cleared ? "cleared" : "defeat") + " panel to show");
    return;
  }
  if (cleared) {
    if (Text* line = clearedText.Get()) line->text = ClearedLine(endedAt - startedAt, beaten, paid);
    const LevelManagerNew* levels = LevelManagerNew::levelManager;
    // With two levels, curLevel 1 is the last, since 1 + 1 >= 2. Without a level manager there is
    // nothing to go on to either.
    const bool last = !levels || levels->curLevel + 1 >= static_cast<int>(levels->levels.size());
    if (Object* next = nextControl.Get()) next->SetActive(!last);
  } else if (Text* line = defeatText.Get()) {
    line->text = "Enemies beaten " + std::to_string(beaten);
  }
  if (Object* f = fight.Get()) f->SetActive(false);
  panel->SetActive(true);
  Trace::Emit("panel", {{"name", panel->name}, {"alpha", 1}});
}

void RumbleReferee::Again() { SceneManager::LoadScene(SceneManager::ActiveSceneIndex()); }

// On the last level nothing is stored, and the active scene is simply loaded again.
void RumbleReferee::Next() {
  const LevelManagerNew* levels = LevelManagerNew::levelManager;
  if (levels && levels->curLevel + 1 < static_cast<int>(levels->levels.size())) {
    Prefs().SetInt(LevelManagerNew::kLevelKey, levels->curLevel + 1);
    Prefs().Save();
  }
  Again();
}

void RumbleReferee::Menu() { SceneManager::LoadScene("Menu"); }

}  // namespace rf
