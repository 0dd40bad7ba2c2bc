#pragma once
// The rumble's match: on its first frame it spawns the current level's enemies around the
// player's fighter and makes the player face the farthest of them, once.
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "rumble/ActorClass.h"

namespace rf {

class CameraFollow;
class Template;

class GameManagerNew : public Component {
  RF_COMPONENT(GameManagerNew)
 public:
  // Copies land within this radius (m) of the player's body, at its height.
  static constexpr float kSpawnRadius = 5;
  // No more copies than this are spawned, whatever a level asks for.
  static constexpr int kMaxEnemies = 32;
  // A spawn point closer than this (m) to the player or to an earlier copy is drawn again, so
  // bodies are not made inside one another.
  static constexpr float kBodyWidth = 1.0f;
  // Draws per copy before the roomiest of them is taken (a crowded disc has no free point).
  static constexpr int kSpawnDraws = 24;

  ActorClass player;                // the player's fighter, authored
  ActorClass activeEnemy;           // the enemy the player faces, chosen on the first frame
  std::vector<ActorClass> enemies;  // authored records, then the spawned ones in spawn order

  // The running instance: set on its first frame, cleared when it goes.
  inline static GameManagerNew* gameManager = nullptr;

  static void Describe(TypeBuilder<GameManagerNew>& t);

  // The enemy farthest from the player now; on a tie the earlier; never one at distance 0.
  // The empty record when there is none.
  ActorClass GetActiveEnemy() const;

  void OnStart() override;
  // Keeps the ground-following camera on the player, the enemy it fights (the faced one while it
  // stands, then the nearest standing one) and the other standing enemies near it.
  void OnFrame() override;
  void OnDestroy() override;

  // Standing enemies within this distance (m) of the player are framed after its opponent.
  static constexpr float kFrameRadius = 4;

 private:
  void PrepareLevel();
  // Spawns the smallest whole number of copies of e not below jumlah (at most kMaxEnemies).
  void SpawnEnemies(float jumlah, const Template& e);
  // A random point of the disc around b, clear of the player and the copies made so far.
  Vec3 SpawnPoint(Vec3 b) const;

  Ref<CameraFollow> camera_;  // the main camera's follow, when it follows across the ground
};

}  // namespace rf
