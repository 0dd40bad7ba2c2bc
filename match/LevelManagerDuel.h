#pragma once
// The duel's ladder of enemies: spawns and calibrates the enemy of the current rung next to
// the player, shows the level's title, and brings in the next rung after a won level.
//
// Past the last rung the run goes on as an endless climb: the ladder's last rungs come round
// again, each time tougher (more health, harder blows), under a title that says so. The best
// level a player has ever reached is stored ("bestLevel").
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class EnemyData;
class Text;

class LevelManagerDuel : public Component {
  RF_COMPONENT(LevelManagerDuel)
 public:
  // The scene's ladder: set on creation (the last one created wins), cleared when it goes.
  inline static LevelManagerDuel* levelManager = nullptr;

  // The stored best level ever reached (an int, 0 before the first duel).
  static constexpr const char* kBestLevelKey = "bestLevel";
  // The highest curLevel, whose shown number is the largest int.
  static constexpr int kTopLevel = std::numeric_limits<int>::max() - 1;

  int curLevel = 0;   // index of the current rung; the level shown is curLevel + 1
  int levelSum = 0;   // number of rungs, set by Init
  std::vector<std::shared_ptr<const EnemyData>> levels;  // the ladder, first rung first
  Ref<Text> textLevel;  // the HUD's title label
  Ref<Object> player;   // the player's fighter root
  Ref<Object> en;       // the enemy spawned last

  static void Describe(TypeBuilder<LevelManagerDuel>& t);

  // Starts the ladder for the player's fighter g: spawns the current rung and shows its title.
  void Init(Object* g);
  // After a 1 s timer, removes the beaten enemy and brings in the next rung.
  void NextLevel();
  // The title of level n (1-based) on a ladder of levelSum rungs.
  static std::string Title(int n, int levelSum);
  // True while the current level is the ladder's last rung.
  bool OnLastRung() const { return levelSum > 0 && curLevel + 1 == levelSum; }
  // The rung (index into levels) that level n (1-based) brings, and how much tougher than
  // authored it is (1 on the ladder itself).
  static int RungOf(int n, int levelSum);
  static float Toughness(int n, int levelSum);

  // Rungs of the endless climb: the last this many come round in turn.
  static constexpr int kClimbRungs = 5;
  // Each level of the climb adds this share of the authored health and damage.
  static constexpr float kClimbStep = 0.12f;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void PrepareLevel();
  void DisplayLevel();
  void CleanLevel();
  // The rung to spawn for curLevel: past the last rung, the last one again.
  const EnemyData* CurrentRung() const;

  Ref<Object> target;  // the player root's child 2: the spawn reference
  float timer_ = 0;    // the scratch value of the advance timer
};

}  // namespace rf
