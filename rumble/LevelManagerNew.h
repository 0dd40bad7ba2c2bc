#pragma once
// The rumble's levels: which enemy template to spawn and how many copies, and which level is
// played. Published in `levelManager` on creation, before any first frame. A level reached
// with the "next" control is kept in the store and played from then on.
#include <vector>

#include "data/Level.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class LevelManagerNew : public Component {
  RF_COMPONENT(LevelManagerNew)
 public:
  // The scene's levels: set on creation (the last one created wins), cleared when it goes.
  inline static LevelManagerNew* levelManager = nullptr;
  // The store's key of the level to play, written when the player goes on to the next one.
  static constexpr const char* kLevelKey = "rumbleLevel";

  std::vector<Level> levels;  // the rumble levels; a level's identity is its position
  int curLevel = 0;           // index of the level to play: authored, or the stored level reached

  static void Describe(TypeBuilder<LevelManagerNew>& t);

  // The level to play, or null (with a content error naming the scene and field) when
  // curLevel is not one of the levels.
  const Level* GetCurLevel() const;

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace rf
