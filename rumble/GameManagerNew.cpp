/*
 * Runs a match from spawn to camera framing. The first frame reads the current level, adds copies
 * of its enemy template to the enemies list, picks the one to face from that list and hands it to
 * the player's set-up. Each later frame rebuilds the camera's list of framed fighters from the
 * same records, skipping the dead and the destroyed. The level manager must already be published
 * when the first frame runs.
 */
#include "rumble/GameManagerNew.h"

#include <cmath>
#include <limits>
#include <string>

#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Trace.h"
#include "runtime/render/Camera.h"
#include "rumble/ActorSetup.h"
#include "rumble/LevelManagerNew.h"
#include "services/CameraFollow.h"

namespace rf {

void GameManagerNew::Describe(TypeBuilder<GameManagerNew>& t) {
  t.Field("player", &GameManagerNew::player)
      .Field("activeEnemy", &GameManagerNew::activeEnemy)
      .Field("enemies", &GameManagerNew::enemies);
}

void GameManagerNew::OnStart() {
  gameManager = this;
  if (Camera* camera = Camera::Main())
    if (auto* follow = camera->object().GetComponent<CameraFollow>(); follow && follow->followGround)
      camera_ = follow;
  // Spawning comes first, because the choice of the active enemy searches the list it fills.
  PrepareLevel();
  activeEnemy = GetActiveEnemy();
  Object* target = activeEnemy.gameObject.Get();
  if (!target) {
    Log("The rumble has no enemy to face");
    return;
  }
  Trace::Emit("rumbleActive", {{"who", target->name}});
  if (ActorSetup* setup = player.actorSetup.Get()) setup->target = target;
}

void GameManagerNew::OnFrame() {
  CameraFollow* follow = camera_.Get();
  if (!follow) return;
  // Rebuilt from nothing each frame, so fighters that died or moved away drop out; the player goes
  // in first, then the opponent, then the others.
  follow->framed.clear();
  const Object* me = player.gameObject.Get();
  if (!me) return;
  follow->framed.emplace_back(player.gameObject);
  const Vec3 at = me->transform().Position();
  auto standing = [](const ActorClass& e) {
    const RagdollSystem* body = e.ragdoll.Get();
    return e.gameObject && body && !body->isDead;
  };
  auto distance = [&](const ActorClass& e) {
    const Vec3 p = e.gameObject->transform().Position();
    return std::hypot(p.x - at.x, p.z - at.z);
  };
  const ActorClass* opponent = standing(activeEnemy) ? &activeEnemy : nullptr;
  // The faced enemy keeps its place while it stands, even if another is nearer. Once it is down,
  // the nearest standing enemy is taken, and on equal distances the earlier in the list.
  if (!opponent)
    for (const ActorClass& e : enemies)
      if (standing(e) && (!opponent || distance(e) < distance(*opponent))) opponent = &e;
  if (!opponent) return;
  follow->framed.emplace_back(opponent->gameObject);
  for (const ActorClass& e : enemies)
    if (standing(e) && e.gameObject != opponent->gameObject && distance(e) <= kFrameRadius)
      follow->framed.emplace_back(e.gameObject);
}

void GameManagerNew::OnDestroy() {
  // A newer instance may have taken the pointer over; only the current holder clears it.
  if (gameManager == this) gameManager = nullptr;
}

void GameManagerNew::PrepareLevel() {
  LevelManagerNew* levels = LevelManagerNew::levelManager;
  if (!levels) {
    Log("The rumble scene \"" + SceneManager::ActiveSceneName() + "\" has no LevelManagerNew: no enemies");
    return;
  }
  const Level* level = levels->GetCurLevel();
  if (!level) return;
  if (!level->enemy) {
    Log("Content error in scene \"" + SceneManager::ActiveSceneName() + "\" at LevelManagerNew.levels/" +
        std::to_string(levels->curLevel) + "/enemy: the level has no enemy template");
    return;
  }
  SpawnEnemies(static_cast<float>(level->jumlah), *level->enemy);
}

// Draws points in the disc and returns the first with kBodyWidth of room. If all draws fail, the
// one with the most room wins: with rooms of 0.4, 0.7 and 0.6 m among the failures, the 0.7 m
// point is used.
Vec3 GameManagerNew::SpawnPoint(Vec3 b) const {
  // The distance from p to the nearest body already standing, horizontally.
  auto room = [&](Vec3 p) {
    float nearest = std::hypot(p.x - b.x, p.z - b.z);
    for (const ActorClass& e : enemies)
      if (const Object* g = e.gameObject.Get()) {
        const Vec3 q = g->transform().Position();
        nearest = std::min(nearest, std::hypot(p.x - q.x, p.z - q.z));
      }
    return nearest;
  };
  Vec3 best = b;
  // Below any real distance, so the first failed draw already replaces the centre, where the
  // player stands.
  float bestRoom = -1;
  for (int draw = 0; draw < kSpawnDraws; ++draw) {
    const Vec2 c = Random::InsideUnitCircle();
    const Vec3 p{b.x + kSpawnRadius * c.x, b.y, b.z + kSpawnRadius * c.y};
    const float r = room(p);
    if (r >= kBodyWidth) return p;
    if (r > bestRoom) bestRoom = r, best = p;
  }
  return best;
}

void GameManagerNew::SpawnEnemies(float jumlah, const Template& e) {
  // Written as a negated comparison so that a NaN is turned away along with zero and negative
  // counts.
  if (!(jumlah > 0)) return;  // the first frame tells that there is no one to face
  const float whole = std::ceil(jumlah);
  // The cap is tested while the count is still a float, so a huge value never reaches the int
  // conversion. A jumlah of 2.3 gives 3 copies, 40 gives 32.
  int count = whole > kMaxEnemies ? kMaxEnemies : static_cast<int>(whole);
  if (whole > kMaxEnemies)
    Log("The rumble level asks for " + std::to_string(static_cast<long long>(whole)) + " enemies; " +
        std::to_string(kMaxEnemies) + " are spawned");
  const Object* body = player.ragdoll ? &player.ragdoll->object() : player.gameObject.Get();
  if (!body) Log("The rumble's player record has no body: enemies spawn around the origin");
  const Vec3 b = body ? body->transform().Position() : Vec3{0, 0, 0};
  enemies.reserve(enemies.size() + count);
  for (int k = 1; k <= count; ++k) {
    Object* copy = Object::Instantiate(e, SpawnPoint(b), Identity());
    copy->name = e.Prototype().name + " " + std::to_string(k);
    // Recorded before the next pass, since SpawnPoint keeps clear only of bodies already in the
    // list.
    enemies.push_back(ActorClass::Of(*copy));
    const Vec3 at = copy->transform().Position();
    Trace::Emit("rumbleSpawn", {{"who", copy->name}, {"x", at.x}, {"y", at.y}, {"z", at.z}});
  }
}

ActorClass GameManagerNew::GetActiveEnemy() const {
  // Starting from 0 with a strict comparison passes over an enemy exactly at the player's position
  // and keeps the earlier of equals: distances 3, 5, 5 choose the second. Height counts here,
  // unlike in the framing distances.
  float best = 0;
  ActorClass result;
  const Object* p = player.gameObject.Get();
  if (!p) return result;
  const Vec3 from = p->transform().Position();
  for (const ActorClass& e : enemies) {
    const Object* g = e.gameObject.Get();
    if (!g) continue;
    const float d = glm::length(g->transform().Position() - from);
    if (d > best) {
      best = d;
      result = e;
    }
  }
  return result;
}

}  // namespace rf
