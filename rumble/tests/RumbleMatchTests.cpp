// The rumble's match on the real engine: the level's enemies spawned around the player's
// fighter, the choice of the one it faces, and the faults of authored levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ragdoll/IKRigger.h"
#include "rumble/ActorSetup.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"
#include "rumble/tests/RumbleWorld.h"

namespace rf::test {
namespace {

// Distance over the ground only, since spawning is judged on a flat disc: (3, 5, 4) lies 5 from
// the origin, whatever the height.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The "Arena" scene loaded with one of its levels chosen, run through its first frame.
struct Arena {
  // The level has to be chosen between loading the scene and the first frame, as the enemies
  // already stand when that frame ends. If loading fails, gm stays null, so the tests assert
  // `loaded` before they use it.
  explicit Arena(int level, unsigned long long seed = 7) : w(seed) {
    loaded = w.engine.LoadSceneNow("Arena");
    if (!loaded) return;
    LevelManagerNew::levelManager->curLevel = level;
    w.Frames(1);
    gm = GameManagerNew::gameManager;
  }
  RumbleWorld w;
  // A member, so it is already capturing when the constructor body loads the scene; lines told
  // during loading and the first frame are counted too.
  LogCapture log;
  bool loaded = false;
  GameManagerNew* gm = nullptr;
};

TEST(RumbleMatch, SpawnsTheLevelsCountOnTheDiscApartAndFacesTheFarthest) {
  // Several seeds give several placements, so the radius and spacing checks don't rest on one
  // draw.
  for (unsigned long long seed : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Arena a(0, seed);
    ASSERT_TRUE(a.loaded);
    ASSERT_NE(a.gm, nullptr);
    const Vec3 b = a.gm->player.ragdoll->object().transform().Position();
    const auto spawns = a.w.trace.OfType("rumbleSpawn");
    ASSERT_EQ(spawns.size(), 3u);
    ASSERT_EQ(a.gm->enemies.size(), 3u);
    std::vector<Vec3> at;
    // The traced spawn points are used instead of the enemies' transforms, so movement after
    // spawning can't blur the distance checks.
    for (const auto& e : spawns) at.push_back({e["x"].get<float>(), e["y"].get<float>(), e["z"].get<float>()});
    float farthest = 0;
    size_t far = 0;
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_LE(Flat(at[i], b), GameManagerNew::kSpawnRadius);
      EXPECT_FLOAT_EQ(at[i].y, b.y);
      EXPECT_GE(Flat(at[i], b), GameManagerNew::kBodyWidth);
      // Comparing only with earlier spawns tests each pair once.
      for (size_t j = 0; j < i; ++j) EXPECT_GE(Flat(at[i], at[j]), GameManagerNew::kBodyWidth);
      const ActorClass& e = a.gm->enemies[i];
      EXPECT_EQ(e.gameObject->name, "Grunt " + std::to_string(i + 1));
      EXPECT_EQ(e.ragdoll.Get(), e.gameObject->GetComponent<RagdollSystem>());
      EXPECT_EQ(e.actorSetup.Get(), e.gameObject->GetComponent<ActorSetup>());
      EXPECT_EQ(e.iKRigger.Get(), nullptr);  // a template without legs spawns with none
      // Strictly greater, so the first of equally far enemies is kept. This distance includes
      // height, unlike the disc check. The index found here is used on gm->enemies below, which
      // works only while the trace and that list share one order.
      if (glm::length(at[i] - b) > farthest) farthest = glm::length(at[i] - b), far = i;
    }
    EXPECT_EQ(a.gm->activeEnemy.gameObject.Get(), a.gm->enemies[far].gameObject.Get());
    EXPECT_EQ(a.gm->player.actorSetup->target.Get(), a.gm->enemies[far].gameObject.Get());
    // The streamed front() is evaluated only when the expectation fails, so an empty log never
    // reaches it.
    EXPECT_TRUE(a.log.Lines().empty()) << a.log.Lines().front();
  }
}

TEST(RumbleMatch, TheActiveEnemyIsStrictlyTheFarthestAndTheEarlierOnATie) {
  RumbleWorld w;
  Object* holder = Object::Create("Match");
  auto* gm = holder->AddComponent<GameManagerNew>();
  Object* player = Object::Create("Player");
  // Off the origin on purpose, so measuring from the origin would show. In "4 m and 3 m" the
  // enemies stand at (1, 0, -3) and (4, 0, 1): from the player the first is farther, 4 against 3,
  // but from the origin the second would be, 4.12 against 3.16.
  player->transform().localPosition = {1, 0, 1};
  gm->player.gameObject = player;
  struct Case {
    const char* name;
    std::vector<Vec3> offsets;  // of the enemies from the player, in list order
    int chosen;                 // -1: none
  } cases[] = {
      {"3 m and 4 m", {{3, 0, 0}, {0, 0, 4}}, 1},
      {"4 m and 3 m", {{0, 0, -4}, {3, 0, 0}}, 0},
      {"a tie", {{-4, 0, 0}, {0, 0, 4}, {2, 0, 0}}, 0},
      {"height counts", {{3, 0, 0}, {3, 1, 0}}, 1},
      {"one at the player", {{0, 0, 0}}, -1},
      {"no enemies", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gm->enemies.clear();
    std::vector<Object*> made;
    for (Vec3 off : c.offsets) {
      Object* e = Object::Create("Enemy");
      e->transform().localPosition = player->transform().localPosition + off;
      made.push_back(e);
      gm->enemies.push_back(ActorClass::Of(*e));
    }
    const ActorClass chosen = gm->GetActiveEnemy();
    // The conditional keeps -1 from indexing `made`; no choice is expected to come back as an
    // empty gameObject.
    EXPECT_EQ(chosen.gameObject.Get(), c.chosen < 0 ? nullptr : made[c.chosen]);
    for (Object* e : made) Object::Destroy(e);
    w.Frames(1);
  }
}

// Faulty levels leave a playable scene: the player stands, no one is faced, and one line says why.
TEST(RumbleMatch, FaultyLevelsAreToldOnceAndTheSceneGoesOn) {
  // `line` may be just a fragment of the logged text, as in the -1 case. Valid indices run from 0
  // to 4, so 7 and -1 fall outside at either end.
  struct Case {
    const char* name;
    int level;
    size_t spawned;
    const char* line;
  } cases[] = {
      {"no copies", 1, 0, "The rumble has no enemy to face"},
      {"no template", 2, 0, "Content error in scene \"Arena\" at LevelManagerNew.levels/2/enemy"},
      {"past the last level", 7, 0, "Content error in scene \"Arena\" at LevelManagerNew.curLevel: 7 is not one of the 5 levels"},
      {"below the first", -1, 0, "at LevelManagerNew.curLevel: -1 is not one"},
      {"forty copies", 3, GameManagerNew::kMaxEnemies, "The rumble level asks for 40 enemies; 32 are spawned"},
      {"a modded million", 4, GameManagerNew::kMaxEnemies, "The rumble level asks for 1000000 enemies; 32 are spawned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(c.level);
    ASSERT_TRUE(a.loaded);
    EXPECT_EQ(a.gm->enemies.size(), c.spawned);
    EXPECT_EQ(a.log.Count(c.line), 1u);
    const bool faced = c.spawned > 0;
    EXPECT_EQ(a.gm->player.actorSetup->target.Get() != nullptr, faced);
    // A capped level logs only its cap, and level 1 only that there is no one to face. Levels 2, 7
    // and -1 expect two lines, the content error being one of them.
    EXPECT_EQ(a.log.Lines().size(), faced ? 1u : c.level == 1 ? 1u : 2u);
    a.w.RunFor(0.5);
    EXPECT_FALSE(a.gm->player.ragdoll->isDead);
  }
}

}  // namespace
}  // namespace rf::test
