// Hit resolution: the receivers' rolls and windows, pushes, bookings, the flinch's dip of game
// speed and the defeats' slow motion. Strikes reach the receivers through their contact
// handler, with the fighters' limb objects as the other side.
#include <algorithm>
#include <map>
#include <string>

#include "data/EnemyData.h"
#include "runtime/core/Trace.h"
#include "runtime/tween/Tween.h"
#include "duel/tests/DuelWorld.h"

namespace rf::test {
namespace {

struct HitRig {
  HitRig() {
    duel = world.MakeDuel();
    gm = &world.Manager();
    // An enemy that holds its ground and never attacks on its own.
    EnemyData rung;
    // Far more than a test's strikes can take away, so nobody is beaten by accident. Whole and
    // half points are still exact in a float of this size.
    rung.maxHP = 1e6f;
    // The enemy is built 1.5 from the player, which is the near edge of its idle band, so it
    // starts out neither walking nor backing away.
    rung.attackRange = 1.5f;
    rung.attackRate = 1e9f;
    duel.enemy.enemy->CalibrateEnemy(rung);
    // Set after the duel is made, because the player's first frame writes its own maximum into
    // plHP.
    gm->plHP = 1e6f;
    world.RunFor(1.1);  // past the receivers' first second
  }
  // An armed limb of `attacker` touching `target`'s receiver.
  void Strike(Fighter& attacker, const char* limb, Fighter& target) {
    // Arms the marker directly, without a punch or a move, so a strike here costs no stamina and
    // adds no push to the striker.
    attacker.Marker(limb)->active = true;
    DuelWorld::Touch(*target.receiver, *attacker.Limb(limb));
  }
  std::map<std::string, int> Outcomes() const {
    // An outcome that never happened has no entry. Tests read it with [], which inserts a 0, so
    // they keep the returned map in a variable that is not const.
    std::map<std::string, int> n;
    for (const auto& e : trace.OfType("strike")) ++n[e["outcome"].get<std::string>()];
    return n;
  }

  LogCapture log;
  TraceCapture trace;
  DuelWorld world;
  DuelWorld::Duel duel;
  GameManager* gm = nullptr;
};

TEST(TargetHit, EnemyStrikesSplitIntoDodgesBlocksAndHits) {
  HitRig rig;
  // The dodge is rolled first and the block only for what was not dodged: 0.2 dodge, then 0.8 *
  // 0.5 = 0.4 block, and the remaining 0.4 hit.
  rig.duel.player.control->evasionRate = 0.2f;
  rig.duel.player.control->blockRate = 0.5f;
  constexpr int kStrikes = 2000;
  for (int i = 0; i < kStrikes; ++i) {
    rig.Strike(rig.duel.enemy, kFootR, rig.duel.player);
    ASSERT_FALSE(rig.duel.enemy.Marker(kFootR)->active) << "every accepted strike disarms";
    // At the slowest flinch speed 1.2 s of real time is still 1.2 * 0.85 = 1.02 s of game time,
    // just over the receiver's one second.
    rig.world.engine.Frame(1.2);  // past the window even at a flinch's 0.85
  }
  auto n = rig.Outcomes();
  ASSERT_EQ(n["dodge"] + n["block"] + n["hit"], kStrikes);
  // For a share of 0.4 over 2000 strikes the standard deviation is about 0.011, so 0.03 is a
  // little under three of them. The world's fixed seed keeps the rolls the same from run to run.
  EXPECT_NEAR(n["dodge"] / double(kStrikes), 0.2, 0.03);
  EXPECT_NEAR(n["block"] / double(kStrikes), 0.4, 0.03);
  EXPECT_NEAR(n["hit"] / double(kStrikes), 0.4, 0.03);
  EXPECT_EQ(n["crit"], 0);
}

TEST(TargetHit, CounterRateDecidesCriticalHits) {
  // Rates of 0 and 1 take chance out of the roll, so the counts can be compared exactly.
  for (float rate : {0.0f, 1.0f}) {
    SCOPED_TRACE(testing::Message() << "counterRate " << rate);
    HitRig rig;
    rig.duel.player.control->counterRate = rate;
    rig.duel.player.control->attackDamage = 3;
    const float before = rig.gm->enHP;
    for (int i = 0; i < 50; ++i) {
      rig.Strike(rig.duel.player, kHandL, rig.duel.enemy);
      rig.world.engine.Frame(1.2);
    }
    auto n = rig.Outcomes();
    EXPECT_EQ(n["crit"], rate == 0 ? 0 : 50);
    EXPECT_EQ(n["hit"], rate == 0 ? 50 : 0);
    // A critical hit does double damage: 50 strikes of 3 cost 150, or 300 when all are critical.
    EXPECT_FLOAT_EQ(before - rig.gm->enHP, 50 * 3 * (rate == 0 ? 1 : 2));
    EXPECT_EQ(rig.log.Count("Enemy is hit"), 50u);
    EXPECT_EQ(rig.duel.enemy.enemy->HPbar->Value(), rig.gm->enHP) << "the bar follows enHP";
  }
}

TEST(TargetHit, ARealContactOfAnArmedHandLands) {
  HitRig rig;
  // The enemy's torso takes a collider well above the bodies; the player's left hand becomes a
  // small body flying into it.
  rig.duel.enemy.torso->transform().SetPosition({1.5f, 3, 0});
  rig.duel.enemy.torso->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
  Object* hand = rig.duel.player.Limb(kHandL);
  // The hand's surface starts at x = 1.0 and the torso's near face is at 1.35. At speed 4 the gap
  // of 0.35 closes in about 0.09 s, well within the half second run below.
  hand->transform().SetPosition({0.9f, 3, 0});
  auto* body = hand->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  hand->AddComponent<SphereCollider>()->radius = 0.1f;
  rig.world.Frames(1);
  body->SetVelocity({4, 0, 0});
  rig.duel.player.Marker(kHandL)->active = true;
  rig.world.RunFor(0.5);
  // The hand is disarmed by the first contact, so further contacts while the two touch do not
  // count again.
  EXPECT_EQ(rig.log.Count("Enemy is hit"), 1u);
  EXPECT_FALSE(rig.duel.player.Marker(kHandL)->active);
}

TEST(TargetHit, OnlyTheOtherSidesArmedLimbsCount) {
  HitRig rig;
  // Its own side's limb, an unarmed limb, and an object without a marker: all ignored.
  rig.duel.player.Marker(kHandL)->active = true;
  // A receiver's _tag names the side whose limbs it accepts. The player's is "Enemy", so the
  // player's own armed hand fails on the tag alone.
  DuelWorld::Touch(*rig.duel.player.receiver, *rig.duel.player.Limb(kHandL));
  DuelWorld::Touch(*rig.duel.enemy.receiver, *rig.duel.enemy.Limb(kHandL));
  Object* stick = Object::Create("Stick");
  // The stick carries the accepted tag, so the missing marker is the only thing left to refuse it.
  stick->tag = "Enemy";
  DuelWorld::Touch(*rig.duel.player.receiver, *stick);
  EXPECT_TRUE(rig.trace.OfType("strike").empty());
  EXPECT_TRUE(rig.duel.player.Marker(kHandL)->active);
}

TEST(TargetHit, AReceiverAcceptsOneStrikePerSecond) {
  HitRig rig;
  // A dodge would leave the receiver open and let the second strike through, so dodging is ruled
  // out.
  rig.duel.player.control->evasionRate = 0;
  rig.Strike(rig.duel.enemy, kHandL, rig.duel.player);
  ASSERT_EQ(rig.trace.OfType("strike").size(), 1u);
  rig.world.RunFor(0.4);
  // 0.4 s later an armed limb is ignored and stays armed...
  rig.Strike(rig.duel.enemy, kHandR, rig.duel.player);
  EXPECT_EQ(rig.trace.OfType("strike").size(), 1u);
  EXPECT_TRUE(rig.duel.enemy.Marker(kHandR)->active);
  // ...and its next contact once the second has passed is resolved.
  rig.world.RunFor(0.8);
  // Touches without arming again: the hand is still armed from the ignored strike, which shows
  // that such a strike is postponed, not used up.
  DuelWorld::Touch(*rig.duel.player.receiver, *rig.duel.enemy.Limb(kHandR));
  EXPECT_EQ(rig.trace.OfType("strike").size(), 2u);
  EXPECT_FALSE(rig.duel.enemy.Marker(kHandR)->active);

  // The player's hand twice, 0.5 s apart, on a rested enemy: the first disarms it.
  rig.world.RunFor(1.2);
  rig.Strike(rig.duel.player, kHandL, rig.duel.enemy);
  rig.world.RunFor(0.5);
  DuelWorld::Touch(*rig.duel.enemy.receiver, *rig.duel.player.Limb(kHandL));
  EXPECT_EQ(rig.log.Count("Enemy is hit"), 1u);
}

TEST(TargetHit, ANewReceiverWaitsItsFirstSecond) {
  // HitRig waits out the first second in its constructor, so this test builds its duel directly.
  // The one frame of MakeDuel plus 0.9 s stays under that second.
  DuelWorld world;
  TraceCapture trace;
  auto duel = world.MakeDuel();
  world.RunFor(0.9);
  duel.enemy.Marker(kHandL)->active = true;
  DuelWorld::Touch(*duel.player.receiver, *duel.enemy.Limb(kHandL));
  EXPECT_TRUE(trace.OfType("strike").empty());
  EXPECT_TRUE(duel.enemy.Marker(kHandL)->active);
}

TEST(TargetHit, ADodgeLeavesTheWindowOpen) {
  HitRig rig;
  rig.duel.player.control->evasionRate = 1;
  // Less than a dodge costs. The dodge still happens and takes stamina below zero, which then
  // delays the player's next punch.
  rig.duel.player.control->curStamina = 0.5f;
  rig.Strike(rig.duel.enemy, kHandL, rig.duel.player);
  EXPECT_FALSE(rig.duel.enemy.Marker(kHandL)->active) << "a dodge consumes the strike";
  EXPECT_NEAR(rig.duel.player.control->curStamina, -0.5f, 1e-5f) << "a dodge costs 1 stamina";
  EXPECT_EQ(rig.gm->plHP, 1e6f);
  rig.world.RunFor(0.1);
  rig.duel.player.control->evasionRate = 0;
  rig.Strike(rig.duel.enemy, kHandR, rig.duel.player);
  auto n = rig.Outcomes();
  EXPECT_EQ(n["dodge"], 1);
  // The block rate is left as it was built, so either result proves that the strike was accepted.
  EXPECT_EQ(n["hit"] + n["block"], 1) << "0.1 s after a dodge, a strike lands";
}

TEST(TargetHit, HitsPushTheStruckBodyAndBook) {
  HitRig rig;
  rig.duel.player.control->attackDamage = 4;
  rig.duel.enemy.control->attackDamage = 10;
  rig.duel.player.control->evasionRate = 0;
  rig.duel.player.control->blockRate = 1;
  rig.duel.enemy.body->SetVelocity({0, 0, 0});
  rig.duel.player.body->SetVelocity({0, 0, 0});
  const float en = rig.gm->enHP, pl = rig.gm->plHP;
  rig.Strike(rig.duel.player, kHandL, rig.duel.enemy);
  // Each receiver keeps its own one-second window, so both strikes are accepted although no time
  // passes between them.
  rig.Strike(rig.duel.enemy, kFootR, rig.duel.player);
  rig.world.engine.Frame(1.0 / 50);
  // Both fighters are pushed away from their striker, and the blocked strike moves the player as
  // fast as the plain hit moves the enemy.
  EXPECT_NEAR(rig.duel.enemy.body->velocity().x, 3, 0.05f);
  EXPECT_NEAR(rig.duel.enemy.body->velocity().y, 1, 0.05f);
  EXPECT_NEAR(rig.duel.player.body->velocity().x, -3, 0.05f);
  EXPECT_NEAR(rig.duel.player.body->velocity().y, 1, 0.05f);
  EXPECT_EQ(rig.gm->enHP, en - 4);
  EXPECT_EQ(rig.gm->plHP, pl - 5) << "a block costs half";
  auto n = rig.Outcomes();
  EXPECT_EQ(n["hit"], 1);
  EXPECT_EQ(n["block"], 1);
}

// The time scale over the next `seconds` of game time, sampled every frame.
struct Curve {
  // Starting at 1 means that a run without any slowdown reports a low of 1.
  float low = 1, last = 1;
  double lowAt = 0;
};
// The duration is game time, while each frame is 1/60 s of real time. At a time scale of 0.25 a
// frame advances only 1/240 s, so slow motion takes more frames, and a scale held at 0 would never
// end the loop.
Curve Watch(DuelWorld& world, double seconds) {
  Curve c;
  const double start = Time::TimeSinceStart();
  while (Time::TimeSinceStart() - start < seconds) {
    world.Frames(1);
    const float s = Time::TimeScale();
    // Strictly less, so lowAt keeps the first moment the lowest value was reached.
    if (s < c.low) {
      c.low = s;
      c.lowAt = Time::TimeSinceStart() - start;
    }
    c.last = s;
  }
  return c;
}

TEST(TargetHit, AFlinchDipsTheGameSpeedAndLoosensTheMuscles) {
  HitRig rig;
  PuppetController& puppet = *rig.duel.enemy.puppet;
  rig.Strike(rig.duel.player, kHandL, rig.duel.enemy);
  const int hand = puppet.GetMuscleIndex(HumanBone::LeftHand);
  const int head = puppet.GetMuscleIndex(HumanBone::Head);
  // No frame has run since the strike: the muscles loosen inside the contact call, and by how much
  // depends on the bone.
  EXPECT_EQ(puppet.muscles[hand].pinWeightMlp, 0);
  EXPECT_FLOAT_EQ(puppet.muscles[head].pinWeightMlp, 0.05f);
  Curve dip = Watch(rig.world, 0.1);
  EXPECT_FLOAT_EQ(dip.low, 0.85f) << "down to 0.85 in 0.1 s";
  Curve back = Watch(rig.world, 0.7);
  EXPECT_EQ(back.last, 1) << "back to normal speed in 0.5 s";
  EXPECT_GE(back.low, 0.85f);
  // The recovery started when the dip reached its depth and is done 1 s later.
  rig.world.RunFor(0.4);
  // The 0.7 s and 0.4 s run since the dip add up to 1.1 s, just past the recovery's one second.
  // The weights return to those of the muscle settings, not to 1.
  EXPECT_FLOAT_EQ(puppet.muscles[hand].pinWeightMlp, kAuthoredPins[2]);
  EXPECT_FLOAT_EQ(puppet.muscles[head].pinWeightMlp, kAuthoredPins[1]);
}

TEST(TargetHit, OverlappingFlinchesDoNotFightOverTheGameSpeed) {
  HitRig rig;
  rig.duel.player.control->evasionRate = 0;
  rig.Strike(rig.duel.player, kHandL, rig.duel.enemy);
  // Half of the 0.1 s dip, so the second flinch begins while the first is still lowering the game
  // speed.
  rig.world.RunFor(0.05);
  rig.Strike(rig.duel.enemy, kHandL, rig.duel.player);
  // Long enough for both flinches to finish: the later one needs 0.1 s to dip and about 1 s more
  // for its muscles.
  Curve c = Watch(rig.world, 1.5);
  // One writer at a time: the game speed changes at most once per frame.
  std::map<long long, int> writes;
  for (const auto& e : rig.trace.OfType("timeScale")) ++writes[e["frame"].get<long long>()];
  // Guards the loop below, which would pass without checking anything if no change of speed had
  // been traced.
  ASSERT_GT(writes.size(), 10u);
  for (const auto& [frame, n] : writes) EXPECT_EQ(n, 1) << "frame " << frame;
  EXPECT_GE(c.low, 0.85f - 1e-6f);
  EXPECT_EQ(c.last, 1);
  EXPECT_EQ(Tween::RunningCount(), 0u) << "nothing left running, nothing stuck";
  // Both fighters' muscles pinned back.
  for (Fighter* f : {&rig.duel.player, &rig.duel.enemy})
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f->puppet->muscles[i].pinWeightMlp, kAuthoredPins[i]);
}

TEST(TargetHit, TheEnemysDefeat) {
  HitRig rig;
  rig.gm->enHP = 5;
  rig.duel.player.control->attackDamage = 10;
  // Any tween still running, a limb timer say: the defeat stops it without completing it.
  bool timerFired = false;
  // Due at 0.3 s, while the test goes on for about 1.3 s, so a timer that survived the defeat
  // would certainly have fired by the last check.
  Tween::Delay(0.3f, [&] { timerFired = true; });

  rig.Strike(rig.duel.player, kHandL, rig.duel.enemy);
  PuppetController& puppet = *rig.duel.enemy.puppet;
  // These checks need no frame: the defeat is settled within the contact call. Only the slow
  // motion, the collider and the removal of the puppet come later.
  EXPECT_EQ(puppet.state, PuppetState::Dead);
  EXPECT_EQ(puppet.muscleSpring, 0);
  EXPECT_EQ(puppet.muscleDamper, 0);
  for (const Muscle& m : puppet.muscles) EXPECT_EQ(m.pinWeightMlp, 0);
  EXPECT_FALSE(rig.duel.enemy.enemy->healthBar->activeSelf());
  EXPECT_EQ(rig.gm->gem, 10) << "the level is complete";
  ASSERT_EQ(rig.trace.OfType("death").size(), 1u);
  EXPECT_EQ(rig.trace.OfType("death")[0]["who"], "Enemy");

  auto* box = rig.duel.enemy.animated->GetComponent<BoxCollider>();
  Curve slow = Watch(rig.world, 0.2);
  EXPECT_FLOAT_EQ(slow.low, 0.25f);
  EXPECT_FALSE(box->enabled()) << "the body stops colliding at the depth of the slow motion";
  EXPECT_TRUE(rig.duel.enemy.enemy->isDead);
  EXPECT_FALSE(timerFired) << "the defeat stopped the other tweens";
  Object* marionette = &puppet.object();
  // The puppet must outlive the slow motion's start; it is removed only after the further second
  // checked at the end.
  EXPECT_FALSE(marionette->IsDestroying());
  Curve back = Watch(rig.world, 0.6);
  EXPECT_EQ(back.last, 1);
  rig.world.RunFor(0.5);
  EXPECT_EQ(rig.duel.enemy.root->FindChild("Marionette"), nullptr) << "the puppet is gone 1 s later";
  EXPECT_FALSE(timerFired);
}

TEST(TargetHit, ABlockCanBeatThePlayer) {
  HitRig rig;
  rig.gm->plHP = 4;
  rig.duel.enemy.control->attackDamage = 10;
  rig.duel.player.control->evasionRate = 0;
  rig.duel.player.control->blockRate = 1;
  rig.Strike(rig.duel.enemy, kFootR, rig.duel.player);
  // The block halves 10 to 5, and 4 - 5 = -1: health is not stopped at 0.
  EXPECT_EQ(rig.gm->plHP, -1);
  EXPECT_TRUE(rig.gm->isOver);
  EXPECT_FALSE(rig.duel.enemy.enemy->playerNotDead);
  EXPECT_EQ(rig.duel.player.puppet->state, PuppetState::Dead);
  EXPECT_FALSE(rig.duel.player.control->healthBar->activeSelf());
  ASSERT_EQ(rig.trace.OfType("death").size(), 1u);
  EXPECT_EQ(rig.trace.OfType("death")[0]["who"], "Player");
  Curve slow = Watch(rig.world, 0.1);
  EXPECT_FLOAT_EQ(slow.low, 0.25f);
  Curve back = Watch(rig.world, 0.6);
  EXPECT_EQ(back.last, 1);
  EXPECT_NE(rig.duel.player.root->FindChild("Marionette"), nullptr) << "the player's puppet stays";

  // The enemy walks on into the fallen player with a limb still armed: the strike is booked,
  // but the player is not beaten a second time, and the screens' tweens keep running.
  bool fade = false;
  // Started after the defeat, so it tells a second defeat from a plain strike. A defeat would stop
  // this tween at 0.5 s; otherwise it fires at 0.8 s, within the 1.1 s that are run.
  Tween::Delay(0.8f, [&] { fade = true; });
  rig.world.RunFor(0.5);
  // More than a second has passed since the first strike (0.1 + 0.6 + 0.5 = 1.2 s), so the
  // receiver accepts this one.
  rig.Strike(rig.duel.enemy, kHandL, rig.duel.player);
  EXPECT_FALSE(fade);
  // Blocked again for 5: -1 - 5 = -6.
  EXPECT_EQ(rig.gm->plHP, -6);
  EXPECT_EQ(rig.trace.OfType("death").size(), 1u);
  rig.world.RunFor(0.6);
  EXPECT_TRUE(fade);
  EXPECT_EQ(Time::TimeScale(), 1);
}

// Whoever a strike leaves at or below 0 health is beaten; above 0 it only flinches.
TEST(TargetHit, AStrikeBeatsAFighterItLeavesAtOrBelowZero) {
  struct Case {
    const char* name;
    bool onEnemy;
    const char* outcome;  // "hit", "crit" or "block"
    float health, damage, after;
    bool beaten;
  };
  // A critical hit doubles the damage and a block halves it, so 20 - 2 * 10 and 5 - 10 / 2 both
  // end at exactly 0. The amounts are exact in binary, which lets the test compare health without
  // a tolerance.
  const Case cases[] = {
      {"a hit past 0 beats the enemy", true, "hit", 5, 10, -5, true},
      {"a hit to exactly 0 beats the enemy", true, "hit", 10, 10, 0, true},
      {"a critical hit to exactly 0 beats the enemy", true, "crit", 20, 10, 0, true},
      {"a hit just short of 0 leaves the enemy up", true, "hit", 10.5f, 10, 0.5f, false},
      {"a hit to exactly 0 beats the player", false, "hit", 10, 10, 0, true},
      {"a block to exactly 0 beats the player", false, "block", 5, 10, 0, true},
      {"a block just short of 0 leaves the player up", false, "block", 5.5f, 10, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitRig rig;
    Fighter& struck = c.onEnemy ? rig.duel.enemy : rig.duel.player;
    Fighter& striker = c.onEnemy ? rig.duel.player : rig.duel.enemy;
    // A reference into the match manager: writing it sets the starting health, and reading it
    // after the strike gives the result.
    float& health = c.onEnemy ? rig.gm->enHP : rig.gm->plHP;
    health = c.health;
    striker.control->attackDamage = c.damage;
    // Each rate is set to 0 or 1, which forces the outcome the case names. All three belong to the
    // player: its critical hits when it strikes, its dodges and blocks when it is struck.
    rig.duel.player.control->counterRate = std::string(c.outcome) == "crit" ? 1 : 0;
    rig.duel.player.control->evasionRate = 0;
    rig.duel.player.control->blockRate = std::string(c.outcome) == "block" ? 1 : 0;
    rig.Strike(striker, c.onEnemy ? kHandL : kFootR, struck);

    ASSERT_EQ(rig.trace.OfType("strike").size(), 1u);
    EXPECT_EQ(rig.trace.OfType("strike")[0]["outcome"], c.outcome);
    EXPECT_EQ(health, c.after);
    EXPECT_EQ(struck.puppet->state == PuppetState::Dead, c.beaten);
    const auto deaths = rig.trace.OfType("death");
    // Asserted before the element is read, since a missing entry would make deaths[0] invalid.
    ASSERT_EQ(deaths.size(), c.beaten ? 1u : 0u);
    if (c.beaten) {
      EXPECT_EQ(deaths[0]["who"], c.onEnemy ? "Enemy" : "Player");
    }
    if (c.onEnemy) {
      EXPECT_EQ(rig.gm->gem, c.beaten ? 10 : 0) << "a beaten enemy completes the level";
    } else {
      EXPECT_EQ(rig.gm->isOver, c.beaten) << "a beaten player ends the run";
    }
  }
}

}  // namespace
}  // namespace rf::test
