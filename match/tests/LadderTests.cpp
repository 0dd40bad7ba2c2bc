// The level ladder: titles, where and how an enemy spawns, the advance after a choice, and
// what follows the last rung.
#include "MatchWorld.h"

#include "runtime/core/Trace.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Text.h"

namespace rf::test {
namespace {

// Levels count from 0 in curLevel and from 1 in titles. A test that needs another rung or ladder
// sets levels or curLevel between Load and the first Frame, because that frame spawns the enemy,
// sets its health and writes the title. Later rungs are reached through ChooseStats, whose timer
// needs frames to run out, while the gem payment is driven directly through CompleteLevel. Results
// are read back from the managers and from captured log lines and trace events.
const char* const kLast = "LAST LEVEL \n(for now)";

TEST(Ladder, TitlesByLevelAndLadderLength) {
  struct Case {
    int rungs;
    int level;
    const char* title;
  };
  // Each fifth level takes a boss title numbered level / 5, so 5 gives 1 and 10 gives 2. Being
  // last outranks that: 10 of 15 is a boss fight, but 10 of 10 and 15 of 15 show the last-level
  // title, and so does a ladder of one rung.
  const Case cases[] = {
      {15, 1, "LEVEL 1"},       {15, 5, "BOSS FIGHT 1"}, {15, 12, "LEVEL 12"}, {15, 10, "BOSS FIGHT 2"},
      {15, 15, kLast},          {10, 10, kLast},         {1, 1, kLast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " of " << c.rungs);
    MatchWorld w;
    w.Load();
    // The same rung fills the whole ladder, since the title depends on the ladder's length and the
    // position alone.
    w.Ladder().levels.assign(c.rungs, Resources::Load<EnemyData>("Enemies/Rung1"));
    w.Ladder().curLevel = c.level - 1;
    // Capturing starts after Load, so the single title event expected below is the one of the
    // first frame.
    TraceCapture trace;
    w.Frame();
    EXPECT_EQ(w.Ladder().levelSum, c.rungs);
    EXPECT_EQ(w.Ladder().textLevel->text, c.title);
    const auto titles = trace.OfType("title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]["text"], c.title);
  }
}

TEST(Ladder, SpawnsTheRungTwoMetresAheadOfThePlayersAnchorFacingIt) {
  MatchWorld w;
  w.Load();
  LogCapture log;
  w.Frame();
  Object* player = w.Gm().player.Get();
  ASSERT_NE(player, nullptr);
  Object* enemy = w.Gm().enemy.Get();
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(w.Ladder().en.Get(), enemy);
  EXPECT_EQ(w.Ladder().player.Get(), player);
  // The spawn point is taken from the player's third child, not from its root: 2 along x and 0.05
  // up from there.
  const Vec3 expected = player->GetChild(2)->transform().Position() + Vec3(2, 0.05f, 0);
  const Vec3 at = enemy->transform().Position();
  EXPECT_NEAR(at.x, expected.x, 1e-4f);
  EXPECT_NEAR(at.y, expected.y, 1e-4f);
  EXPECT_NEAR(at.z, expected.z, 1e-4f);
  EXPECT_NEAR(enemy->transform().Forward().x, -1, 1e-4f) << "the enemy faces -x";
  EXPECT_EQ(w.Gm().enemyControl.Get(), enemy->GetComponent<EnemyControl>());
  EXPECT_EQ(w.Gm().enHP, 10) << "calibrated from the rung";
  EXPECT_EQ(enemy->transform().localScale, Vec3(1, 1, 1));
  EXPECT_EQ(enemy->GetComponent<MeshRenderer>()->mesh, MeshKind::Box) << "no model_mesh: the template's mesh stays";

  const std::vector<std::string> expectedLines = {"1st", "Loaded Data levels Rung1", "Instansiate Grunt",
                                                  "Loaded gameobject Grunt", "Ec gameobject Grunt"};
  std::vector<std::string> lines;
  // Keeps the expected lines in the order they were logged. Other lines in between don't matter,
  // but a missing, repeated or reordered one fails the comparison, as does a change in spelling.
  for (const std::string& l : log.Lines())
    for (const std::string& e : expectedLines)
      if (l == e) lines.push_back(l);
  EXPECT_EQ(lines, expectedLines);

  // The enemy's body collider ignores the barrier once both are in the simulation.
  w.Frames(3);
  // The third child of the enemy carries the body collider, so reordering the children of the
  // fighter breaks this lookup.
  Collider* body = enemy->GetChild(2)->GetComponent<Collider>();
  Collider* barrier = w.Gm().barrier.Get();
  ASSERT_TRUE(body && barrier);
  EXPECT_TRUE(PhysicsSystem::Current()->world().IsIgnoringCollision(body->Id(), barrier->Id()));
}

TEST(Ladder, ABossRungIsScaledAfterItsBarAndWearsItsOwnMeshAndMaterial) {
  MatchWorld w;
  w.Load();
  w.Ladder().curLevel = 2;  // "Boss": scale 1.5, a capsule in red
  w.Frame();
  Object* enemy = w.Gm().enemy.Get();
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->transform().localScale, Vec3(1.5f));
  auto* look = enemy->GetComponent<MeshRenderer>();
  EXPECT_EQ(look->mesh, MeshKind::Capsule);
  EXPECT_EQ(look->color, Color(0.7f, 0.1f, 0.1f, 1));
  EXPECT_FLOAT_EQ(look->specular, 0.6f);
  Object* bar = enemy->GetComponent<EnemyControl>()->healthBar.Get();
  ASSERT_NE(bar, nullptr);
  // 0.015 is 0.01 times the enemy's scale of 1.5, so the bar must already hang on the enemy when
  // the scale is applied.
  EXPECT_NEAR(bar->transform().LossyScale().x, 0.015f, 1e-6f) << "the bar grows with the enemy";
  // Index 2 shows the last-level title because the scene's own ladder has three rungs.
  EXPECT_EQ(w.Ladder().textLevel->text, kLast);
}

TEST(Ladder, AdvancesOneSecondAfterTheChoice) {
  MatchWorld w;
  w.Load();
  w.Frame();
  // The Ref is kept across the change of enemy: it turns false once its object is destroyed, which
  // a raw pointer could not tell.
  Ref<Object> first = w.Gm().enemy;
  w.Gm().enHP = 0;
  w.Gm().ChooseStats(3);
  // 0.95 s is 57 frames and the 0.1 s below adds 6, so the two checks stand on either side of the
  // one-second timer.
  w.RunFor(0.95);
  EXPECT_EQ(w.Gm().enemy.Get(), first.Get()) << "the beaten enemy stays until the timer ends";
  EXPECT_EQ(w.Ladder().textLevel->text, "LEVEL 1");
  w.RunFor(0.1);
  EXPECT_FALSE(first) << "the beaten enemy is destroyed";
  ASSERT_TRUE(w.Gm().enemy);
  EXPECT_EQ(w.Ladder().curLevel, 1);
  EXPECT_EQ(w.Ladder().textLevel->text, "LEVEL 2");
  EXPECT_EQ(w.Gm().enHP, 20) << "the next rung's health";
}

// Past the last rung the run climbs on: the last rungs come round again, each level tougher,
// under the climb's own title; the best level reached is stored.
TEST(Ladder, AWinOnTheLastRungStartsTheEndlessClimb) {
  MatchWorld w;
  w.Load();
  w.SetLadder({"Enemies/Rung1", "Enemies/Rung2"});
  w.Ladder().curLevel = 1;
  w.Frame();
  EXPECT_EQ(w.Ladder().textLevel->text, kLast);
  EXPECT_TRUE(w.Ladder().OnLastRung());
  LogCapture log;
  struct Climb {
    const char* title;
    float health, damage;  // the rung's own, times 1.12, 1.24, ..., in whole points
  };
  // Health is the rung's own times the factor, rounded to the nearest whole: Rung1 gives 10 * 1.12
  // = 11.2, so 11, then Rung2 gives 20 * 1.24 = 24.8, so 25, then Rung1 again 10 * 1.36 = 13.6, so
  // 14.
  const Climb climb[] = {{"ENDLESS CLIMB\nLEVEL 1", 11, 11}, {"ENDLESS CLIMB\nLEVEL 2", 25, 15},
                         {"ENDLESS CLIMB\nLEVEL 3", 14, 14}};
  for (const Climb& c : climb) {
    SCOPED_TRACE(c.title);
    w.Gm().ChooseStats(3);
    // 1.05 s is just enough for one advance, so each pass of the loop climbs one level.
    w.RunFor(1.05);
    EXPECT_FALSE(w.Ladder().OnLastRung());
    EXPECT_EQ(w.Ladder().textLevel->text, c.title);
    ASSERT_TRUE(w.Gm().enemy);
    EXPECT_FLOAT_EQ(w.Gm().enHP, c.health);
    EXPECT_FLOAT_EQ(w.Gm().enemyControl->maxHP, c.health);
    EXPECT_FLOAT_EQ(w.Gm().enemyControl->attackDamage, c.damage);
  }
  // Three choices from index 1 end at index 4. The stored best level counts from 1 and is
  // therefore 5, and the log line's level 4 is index 3, the second level of the climb.
  EXPECT_EQ(w.Ladder().curLevel, 4);
  EXPECT_TRUE(log.Contains("Level 4 is past the last rung: Rung2 again"));
  EXPECT_EQ(Prefs().GetInt("bestLevel"), 5) << "the best level reached is stored";
}

TEST(Ladder, BeatingTheLastRungCompletesTheLadderWithABonus) {
  // With two rungs, index 1 is the last and alone pays the bonus. Index 2 is already in the climb,
  // so it pays the plain 10 again and must not report the ladder complete a second time.
  const struct {
    int curLevel;
    int paid;
    bool complete;
  } cases[] = {{0, 10, false}, {1, 10 + GameManager::kLadderBonus, true}, {2, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curLevel);
    MatchWorld w;
    w.Load();
    w.SetLadder({"Enemies/Rung1", "Enemies/Rung2"});
    w.Ladder().curLevel = c.curLevel;
    w.Frame();
    TraceCapture trace;
    const int before = w.Gm().gem;
    w.Gm().CompleteLevel();
    EXPECT_EQ(w.Gm().gem - before, c.paid);
    EXPECT_EQ(w.Gm().gemsThisRun, c.paid);
    EXPECT_EQ(trace.OfType("ladderComplete").size(), c.complete ? 1u : 0u);
  }
}

TEST(Ladder, AWinAtTheTopOfTheNumbersStaysThere) {
  MatchWorld w;
  w.Load();
  w.SetLadder({"Enemies/Rung1", "Enemies/Rung2"});
  w.Ladder().curLevel = LevelManagerDuel::kTopLevel;
  w.Frame();
  // The climb's number is curLevel + 1 less the two rungs. 2147483645 therefore puts kTopLevel at
  // 2147483646, the highest index whose level number, one more, still fits an int.
  EXPECT_EQ(w.Ladder().textLevel->text, "ENDLESS CLIMB\nLEVEL 2147483645");
  w.Gm().ChooseStats(3);
  w.RunFor(1.05);
  EXPECT_EQ(w.Ladder().curLevel, LevelManagerDuel::kTopLevel) << "the level number never wraps";
  EXPECT_EQ(w.Ladder().textLevel->text, "ENDLESS CLIMB\nLEVEL 2147483645");
  EXPECT_TRUE(w.Gm().enemy) << "the last rung again";
}

}  // namespace
}  // namespace rf::test
