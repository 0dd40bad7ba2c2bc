// The enemy's behaviour: calibration, distance keeping, idling, moves and their limb timer.
#include "data/EnemyData.h"
#include "duel/tests/DuelWorld.h"

namespace rf::test {
namespace {

// The values differ from those MakeFighter sets, so a test can tell a calibrated enemy from a
// freshly built one. By default the cooldown of 0 ends recovery at once, and the attack rate of
// 100 s keeps attacks out of these short tests.
std::shared_ptr<EnemyData> Rung(float attackRange = 1.5f, float attackCD = 0, float attackRate = 100) {
  auto data = std::make_shared<EnemyData>();
  data->maxHP = 60;
  data->maxSTM = 4;
  data->mvSpeed = 6;
  data->attackDamage = 7;
  data->attackRange = attackRange;
  data->attackCD = attackCD;
  data->attackRate = attackRate;
  return data;
}

std::shared_ptr<const SkillData> Move(const char* name) { return Content::Current().Load<SkillData>(name); }

// A duel whose enemy was calibrated from `data`; the enemy's body moves only when asked to.
struct EnemyRig {
  // `moves` are content paths of the enemy's moves.
  explicit EnemyRig(std::shared_ptr<EnemyData> rung = Rung(), std::vector<const char*> moves = {})
      : data(std::move(rung)) {
    // The moves must be in the record before CalibrateEnemy reads it, and loading them needs the
    // engine's content, which `world` has set up by now.
    for (const char* m : moves) data->skills.push_back(Move(m));
    duel = world.MakeDuel();
    enemy = duel.enemy.enemy;
    enemy->CalibrateEnemy(*data);
  }
  // Puts the enemy's body at distance d (along x) from the player's anchor and holds it there.
  void PlaceAt(float d) {
    // Freezing X as well keeps the walking force from changing the distance under test; a test
    // that wants the body to move must free X again.
    duel.enemy.body->SetFreeze(Axes::X | Axes::Z, Axes::All);
    Vec3 p = duel.enemy.animated->transform().Position();
    p.x = duel.player.anchor->transform().Position().x + d;
    duel.enemy.animated->transform().SetPosition(p);
    world.engine.Frame(1.0 / 50);  // the physics step takes the move
  }

  // Declared before the world, so it is already capturing when the engine and the fighters start
  // to log, and it outlives them.
  LogCapture log;
  DuelWorld world;
  std::shared_ptr<EnemyData> data;
  DuelWorld::Duel duel;
  EnemyControl* enemy = nullptr;
};

TEST(EnemyControl, CalibrationTakesTheRung) {
  auto rung = Rung(1.2f, 0.7f, 0.9f);
  EnemyRig rig(rung, {"Moves/Jab"});
  EnemyControl& e = *rig.enemy;
  GameManager& gm = rig.world.Manager();
  EXPECT_EQ(gm.enHP, 60);
  EXPECT_EQ(e.maxHP, 60);
  EXPECT_EQ(e.maxSTM, 4);
  EXPECT_EQ(e.curStamina, 4) << "starts full";
  EXPECT_EQ(e.mvSpeed, 6);
  EXPECT_EQ(e.attackDamage, 7);
  EXPECT_EQ(e.attackRange, 1.2f);
  EXPECT_EQ(e.attackCD, 0.7f);
  EXPECT_EQ(e.attackRate, 0.9f);
  ASSERT_EQ(e.skills.size(), 1u);
  EXPECT_EQ(e.skills[0], rung->skills[0]) << "the records are shared";
  EXPECT_TRUE(e.isEnemy);
  EXPECT_EQ(e.player.Get(), rig.duel.player.root);
  EXPECT_EQ(e.bodyPos.Get(), rig.duel.enemy.animated);
  EXPECT_TRUE(rig.log.Contains("Calibrate Bar"));
  ASSERT_TRUE(e.HPbar && e.STMbar);
  EXPECT_EQ(e.HPbar->MaxValue(), 60);
  EXPECT_EQ(e.HPbar->Value(), 60);
  EXPECT_EQ(e.STMbar->MaxValue(), 4);
  EXPECT_EQ(e.STMbar->Value(), 0) << "empty right after calibration";
  EXPECT_EQ(e.abLegL.Get(), rig.duel.enemy.Marker(kFootL));
  rig.world.Frames(1);
  EXPECT_EQ(e.STMbar->Value(), 4) << "full on the next frame";
}

TEST(EnemyControl, DistanceBand) {
  struct Case {
    float d;
    const char* status;
    bool moving, backing, idle;
  };
  // With an attack range of 1.5 the enemy idles from 1.5 to 1.8, both ends included. The cases
  // 1.81 and 1.49 sit just outside the two edges.
  const Case cases[] = {
      {1.9f, "Forward", true, false, false}, {1.81f, "Forward", true, false, false},
      {1.8f, "Idle", false, false, true},    {1.6f, "Idle", false, false, true},
      {1.5f, "Idle", false, false, true},    {1.49f, "Backward", false, true, false},
      {0.2f, "Backward", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d = " << c.d);
    EnemyRig rig;
    rig.PlaceAt(c.d);
    rig.world.Frames(2);  // recovers one frame (attackCD 0), then is ready
    EXPECT_NEAR(rig.enemy->d, c.d, 1e-6f);
    EXPECT_EQ(rig.enemy->status, c.status);
    EXPECT_EQ(rig.enemy->_moving, c.moving);
    EXPECT_EQ(rig.enemy->_backing, c.backing);
    EXPECT_EQ(rig.enemy->_idle, c.idle);
    EXPECT_EQ(rig.duel.enemy.animator->GetBool("moving"), c.moving);
    EXPECT_EQ(rig.duel.enemy.animator->GetBool("backing"), c.backing);
  }
}

TEST(EnemyControl, RegainsHalfTheRate) {
  EnemyRig rig;
  rig.enemy->curStamina = 0;
  // Ten frames of 0.1 s make one second, which gives 0.5 stamina. A player regains 0.1 in a single
  // such frame, twice as much.
  rig.world.engine.RunFrames(10, 0.1);
  EXPECT_NEAR(rig.enemy->curStamina, 0.5f, 1e-4f);
}

TEST(EnemyControl, AMoveCostsPushesArmsAndDisarmsAfter085s) {
  // The cooldown of 5 s outlasts the test, so the enemy is still recovering throughout and does
  // not walk; the rate of 0.1 s lets it strike early in the 30 frames allowed below.
  EnemyRig rig(Rung(1.5f, 5, 0.1f), {"Moves/Jab"});
  rig.duel.enemy.body->SetVelocity({0, 0, 0});
  AttackingBody* hand = rig.duel.enemy.Marker(kHandR);
  // Idles past the attack rate, then strikes once.
  double struckAt = -1;
  for (int i = 0; i < 30 && struckAt < 0; ++i) {
    rig.world.Frames(1);
    if (hand->active) struckAt = Time::TimeSinceStart();
  }
  ASSERT_GT(struckAt, 0);
  EXPECT_EQ(rig.log.Count("Jab"), 1u) << "logs the move's name";
  // 4 less the move's cost of 1. The tolerance leaves room for the little stamina regained around
  // the strike.
  EXPECT_NEAR(rig.enemy->curStamina, 3, 0.05f);
  EXPECT_EQ(rig.enemy->timer, 0);
  EXPECT_NEAR(rig.enemy->actTimer, kDt, 1e-6) << "counted after the attack in the same frame";
  rig.world.Frames(1);
  Animator& animator = *rig.duel.enemy.animator;
  // The fade may still be running or already be over after one frame, so either state is accepted.
  EXPECT_TRUE(animator.CurrentState().IsName("Jab") || animator.NextState().IsName("Jab"))
      << "cross-fades into the state named after the move";
  // The push shows in the velocity only after a physics step, and a frame as long as the fixed
  // step is sure to contain one.
  rig.world.engine.Frame(1.0 / 50);
  const Vec3 v = rig.duel.enemy.body->velocity();
  EXPECT_NEAR(v.x, -2, 1e-4f) << "the move's push is mirrored toward the player";
  EXPECT_NEAR(v.y, 1, 1e-4f);

  // The time already spent since the strike is taken off, so the two checks fall about 0.8 s and
  // 0.9 s after it, on either side of the timer's 0.85 s.
  rig.world.RunFor(0.8 - (Time::TimeSinceStart() - struckAt));
  EXPECT_TRUE(hand->active);
  rig.world.RunFor(0.1);
  EXPECT_FALSE(hand->active);
}

TEST(EnemyControl, AttacksBeforeItFirstWalksWhenTheRateBeatsTheCooldown) {
  // Every attack restarts the recovery. With attacks 0.3 s apart the cooldown of 1 s is never
  // reached, so the enemy never becomes ready to walk. The large stamina keeps the attacks coming:
  // 240 frames are 4 s, room for about 13, and the test asks for 10.
  auto rung = Rung(0.1f, 1.0f, 0.3f);
  rung->maxSTM = 100;
  EnemyRig rig(rung, {"Moves/Jab"});
  rig.PlaceAt(3);  // far away: a ready enemy would walk
  bool walked = false;
  for (int i = 0; i < 240; ++i) {
    rig.world.Frames(1);
    walked = walked || rig.enemy->_moving;
  }
  EXPECT_FALSE(walked);
  EXPECT_GE(rig.log.Count("Jab"), 10u);
}

TEST(EnemyControl, TheLimbTimerOfOneMoveDisarmsTheNext) {
  auto rung = Rung(1.5f, 5, 0.5f);
  rung->maxSTM = 100;
  EnemyRig rig(rung, {"Moves/Jab"});
  AttackingBody* hand = rig.duel.enemy.Marker(kHandR);
  // First move, then a second one 0.5 s later; the first move's timer fires 0.35 s after the
  // second started, and disarms the second move's (same) limb.
  while (rig.log.Count("Jab") < 2) rig.world.Frames(1);
  EXPECT_TRUE(hand->active);
  // 0.4 s ends between the first move's timer, due at 0.35 s, and a third move at 0.5 s, which
  // would arm the hand again.
  rig.world.RunFor(0.4);
  EXPECT_FALSE(hand->active);
}

TEST(EnemyControl, NoMovesNoAttack) {
  // The rate of 0.1 s is passed many times in 2 s, so only the empty list of moves can be what
  // holds the attack back.
  EnemyRig rig(Rung(1.5f, 0, 0.1f));
  rig.world.RunFor(2);
  EXPECT_GT(rig.enemy->timer, 1.5f) << "never reset by an attack";
  EXPECT_LT(rig.enemy->actTimer, 0.05f) << "never recovering after the first frame";
}

TEST(EnemyControl, AHaltedEnemyKeepsWalking) {
  EnemyRig rig;
  rig.PlaceAt(3);
  rig.world.Frames(2);
  ASSERT_TRUE(rig.enemy->_moving);
  rig.enemy->playerNotDead = false;
  // PlaceAt froze X; without freeing it the body could not gain the speed checked below.
  rig.duel.enemy.body->SetFreeze(Axes::Z, Axes::All);
  rig.world.RunFor(0.5);
  EXPECT_TRUE(rig.enemy->_moving);
  EXPECT_LT(rig.duel.enemy.body->velocity().x, -0.5f) << "still pushed toward the player";
  EXPECT_EQ(rig.enemy->status, "Forward");
}

}  // namespace
}  // namespace rf::test
