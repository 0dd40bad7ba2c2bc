/*
 * Publishes the scene's level list and settles which entry is played, preferring the stored index
 * over the authored one when it fits the list. Readers get the level through a range check made at
 * each call.
 */
#include "rumble/LevelManagerNew.h"

#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {

void LevelManagerNew::Describe(TypeBuilder<LevelManagerNew>& t) {
  t.Field("levels", &LevelManagerNew::levels).Field("curLevel", &LevelManagerNew::curLevel);
}

void LevelManagerNew::OnCreate() {
  levelManager = this;
  // A stored level that this scene does not have (a mod with fewer levels) is left unused.
  const int stored = Prefs().GetInt(kLevelKey, -1);
  // With three levels a stored 2 is taken, while 3 or the default of -1 keeps the authored index.
  // The sign is tested first because a negative value would wrap to a huge size_t.
  if (stored >= 0 && static_cast<size_t>(stored) < levels.size()) curLevel = stored;
}

void LevelManagerNew::OnDestroy() {
  if (levelManager == this) levelManager = nullptr;
}

const Level* LevelManagerNew::GetCurLevel() const {
  if (curLevel >= 0 && static_cast<size_t>(curLevel) < levels.size()) return &levels[curLevel];
  Log("Content error in scene \"" + SceneManager::ActiveSceneName() + "\" at LevelManagerNew.curLevel: " +
      std::to_string(curLevel) + " is not one of the " + std::to_string(levels.size()) + " levels");
  return nullptr;
}

}  // namespace rf
