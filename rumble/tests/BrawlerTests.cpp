// The enemies that fight back: closing in, punching through the body's own operations at the
// level's pace, and standing down when either side is dead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "rumble/ActorSetup.h"
#include "rumble/LevelManagerNew.h"
#include "rumble/RumbleBrawler.h"
#include "rumble/tests/RumbleWorld.h"
#include "runtime/physics/Rigidbody.h"

namespace rf::test {
namespace {

float Flat(const Object* a, const Object* b) {
  Vec3 d = a->transform().Position() - b->transform().Position();
  return std::hypot(d.x, d.z);
}

// A player's fighter held in place and one brawler a few metres off, aimed at it.
struct Bout {
  explicit Bout(float apart, int level = 0) : Bout(Vec3{apart, 0, 0}, level) {}
  explicit Bout(Vec3 at, int level) {
    Object* levels = Object::Create("Levels");
    levels->AddComponent<LevelManagerNew>()->curLevel = level;
    player = w.Spawn("Fighters/Hero", {0, 0, 0});
    player->GetComponent<Rigidbody>()->SetFreeze(Axes::All, Axes::All);
    enemy = w.Spawn("Fighters/Brawler", at);
    brawler = enemy->GetComponent<RumbleBrawler>();
    brawler->target = player;
    // The player faces it, as it faces the enemy it fights.
    player->GetComponent<ActorSetup>()->target = enemy;
  }
  // Punches thrown by the brawler so far, by kind.
  size_t Punches(const char* kind) const {
    size_t n = 0;
    for (const auto& e : w.trace.OfType("ragdollPunch")) n += e["who"] == enemy->name && e["kind"] == kind;
    return n;
  }
  RumbleWorld w;
  Object* player = nullptr;
  Object* enemy = nullptr;
  RumbleBrawler* brawler = nullptr;
};

TEST(RumbleBrawler, ClosesInToItsReachAndAimsItsSetUpAtTheTarget) {
  Bout b(4);
  b.w.Frames(1);
  EXPECT_EQ(b.enemy->GetComponent<ActorSetup>()->target.Get(), b.player);
  b.w.RunFor(1);
  const float midway = Flat(b.enemy, b.player);
  EXPECT_LT(midway, 3.0f);  // 2 m/s
  b.w.RunFor(3);
  EXPECT_NEAR(Flat(b.enemy, b.player), b.brawler->reach, 0.15f);
}

// A player that faces another enemy is taken from its side, past its guard.
TEST(RumbleBrawler, TakesAPlayerThatFacesAnotherFromTheSide) {
  Bout b(3);
  Object* other = Object::Create("Other");
  other->transform().localPosition = {0, 0, 3};
  b.player->GetComponent<ActorSetup>()->target = other;  // the player looks along +z
  b.w.RunFor(4);
  const Vec3 to = b.enemy->transform().Position() - b.player->transform().Position();
  EXPECT_NEAR(Flat(b.enemy, b.player), b.brawler->reach, RumbleBrawler::kPlaceBand);  // its punches push it about
  const float angle = glm::degrees(std::acos(glm::normalize(Vec3{to.x, 0, to.z}).z));
  EXPECT_NEAR(angle, b.brawler->flankAngle, 15);
  EXPECT_GT(to.x, 0);  // round to the side it came from
}

// From behind a player that faces another, the flank post lies far round: the brawler walks
// round at its reach instead of cutting across, where it would run into the player's body.
TEST(RumbleBrawler, WalksRoundAPlayerToItsFlankAtItsReach) {
  Bout b(Vec3{0, 0, -1}, 0);
  Object* other = Object::Create("Other");
  other->transform().localPosition = {0, 0, 3};
  b.player->GetComponent<ActorSetup>()->target = other;  // the player looks along +z
  b.brawler->punchInterval = 100;  // no punch pushes it about on the way
  float nearest = 10;
  for (int i = 0; i < 8 * 60; ++i) {
    b.w.Frames(1);
    nearest = std::min(nearest, Flat(b.enemy, b.player));
  }
  EXPECT_GT(nearest, 0.85f * b.brawler->reach);  // cutting across passes 0.64 of its reach away
  const Vec3 to = b.enemy->transform().Position() - b.player->transform().Position();
  const float angle = glm::degrees(std::acos(glm::normalize(Vec3{to.x, 0, to.z}).z));
  EXPECT_NEAR(angle, b.brawler->flankAngle, 15);
  EXPECT_NEAR(Flat(b.enemy, b.player), b.brawler->reach, RumbleBrawler::kPlaceBand);
}

// An accurate brawler punches only within its reach; held closer in than its post, as in a
// clinch that bars its way back, it is within reach and punches from there.
TEST(RumbleBrawler, PunchesFromAClinchButNotFromOutOfReach) {
  struct Case {
    float apart;
    bool punches;
  } cases[] = {{0.4f, true}, {1.6f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apart);
    Bout b(c.apart);
    b.enemy->GetComponent<Rigidbody>()->SetFreeze(Axes::All, Axes::All);  // it cannot step to its post
    b.w.RunFor(4);
    EXPECT_NEAR(Flat(b.enemy, b.player), c.apart, 0.02f);
    EXPECT_EQ(b.Punches("straight") + b.Punches("strong") > 0, c.punches);
  }
}

TEST(RumbleBrawler, PunchesFasterOnLaterLevelsAndWindsUpBeforeEveryStrongPunch) {
  size_t thrown[2] = {};
  for (int level : {0, 3}) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    Bout b(1.0f, level);
    // Punches that never wait for the brawler's post show its pace alone, not how soon it walks
    // back there after each punch's push.
    b.brawler->accuracy = b.brawler->accuracyPerLevel = 0;
    b.w.RunFor(12);
    thrown[level ? 1 : 0] = b.Punches("straight") + b.Punches("strong");
    EXPECT_GT(b.Punches("strong"), 0u);
    EXPECT_GT(b.Punches("straight"), 0u);
    // Each strong punch follows a wind-up of its hand held for the brawler's wind-up time.
    double woundAt[2] = {-1, -1};
    for (const auto& e : b.w.trace.Events()) {
      if (e.value("who", "") != b.enemy->name) continue;
      const int hand = e.value("hand", "") == "left" ? 0 : 1;
      if (e["event"] == "ragdollWindUp") woundAt[hand] = e["time"].get<double>();
      if (e["event"] == "ragdollPunch" && e["kind"] == "strong") {
        ASSERT_GE(woundAt[hand], 0);
        EXPECT_GE(e["time"].get<double>() - woundAt[hand], b.brawler->windUp - 1e-6);
        woundAt[hand] = -1;
      }
    }
  }
  // 1.2 s apart on the first level, 1.2 / 1.75 s on the fourth, and half of them strong ones
  // held 0.4 s first: over 12 s about 8.5 against 13.5.
  EXPECT_GE(thrown[0], 7u);
  EXPECT_LE(thrown[0], 11u);
  EXPECT_GE(thrown[1] * 10, thrown[0] * 14) << thrown[0] << " against " << thrown[1];
}

TEST(RumbleBrawler, StandsDownWhenEitherSideIsDeadOrItIsSwitchedOff) {
  struct Case {
    const char* name;
    bool ownDead, targetDead, disabled;
  } cases[] = {
      {"itself dead", true, false, false},
      {"its target dead", false, true, false},
      {"switched off", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bout b(3);
    b.brawler->SetEnabled(!c.disabled);
    b.w.Frames(1);
    b.enemy->GetComponent<RagdollSystem>()->isDead = c.ownDead;
    b.player->GetComponent<RagdollSystem>()->isDead = c.targetDead;
    b.w.RunFor(3);
    EXPECT_EQ(b.Punches("straight") + b.Punches("strong"), 0u);
    EXPECT_NEAR(Flat(b.enemy, b.player), 3, 0.1f);
  }
}

}  // namespace
}  // namespace rf::test
