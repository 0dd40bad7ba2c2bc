// The fighter controller: its first frame, stamina, strikes, walking forces and the
// animation events' pushes, on real rigid bodies.
#include "duel/tests/DuelWorld.h"
#include "runtime/ui/RectTransform.h"
#include "services/CameraFollow.h"

namespace rf::test {
namespace {

// One player fighter after its first frame, with no finger on the screen.
struct FighterRig {
  // The frame lets the controller start and find its parts before a test touches it. This rig
  // creates no match manager; tests that need one build their own world.
  FighterRig() {
    f = world.MakeFighter(false);
    world.Frames(1);
  }
  // Runs exactly one physics step (a frame as long as the step).
  void Step() { world.engine.Frame(1.0 / 50); }
  Vec3 Velocity() const { return f.body->velocity(); }

  LogCapture log;
  DuelWorld world;
  Fighter f;
};

TEST(ActorControl, FirstFrameSetsUpThePlayer) {
  // Built by hand instead of with FighterRig, because the manager, the tagged camera and the
  // changed maxima must all be in place before the fighter's first frame reads them.
  DuelWorld world;
  GameManager& gm = world.Manager();
  Object* camera = Object::Create("Main Camera");
  camera->tag = "MainCamera";
  auto* follow = camera->AddComponent<CameraFollow>();
  Fighter f = world.MakeFighter(false);
  f.control->maxHP = 80;
  f.control->maxSTM = 6;
  world.Frames(1);

  EXPECT_EQ(gm.plHP, 80);
  EXPECT_EQ(f.control->bodyPos.Get(), f.animated);
  EXPECT_EQ(follow->cameraTarget.Get(), f.animated);
  Object* bar = f.control->healthBar.Get();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parent(), f.animated);
  EXPECT_NEAR(glm::length(bar->transform().localPosition - Vec3(0, 1.1f, 0)), 0, 1e-5f);
  Slider* hp = f.control->HPbar.Get();
  Slider* stm = f.control->STMbar.Get();
  ASSERT_TRUE(hp && stm);
  EXPECT_EQ(stm, bar->GetChild(2)->GetComponent<Slider>());
  EXPECT_EQ(hp->MaxValue(), 80);
  EXPECT_EQ(hp->Value(), 80);
  EXPECT_EQ(stm->MaxValue(), 6);
  EXPECT_EQ(f.control->abHandL.Get(), f.Marker(kHandL));
  EXPECT_EQ(f.control->abHandR.Get(), f.Marker(kHandR));
  EXPECT_EQ(f.control->abLegL.Get(), f.Marker(kFootL));
  EXPECT_EQ(f.control->abLegR.Get(), f.Marker(kFootR));
}

TEST(ActorControl, StaminaAlternatesAroundAFullBar) {
  FighterRig rig;
  rig.f.control->curStamina = 4.99f;
  // Stamina grows by 1 per second while it is not above the maximum, and a value above it is cut
  // back on the next frame. So 4.99 goes to 5.09, is cut to 5, grows to 5.1 and is cut again.
  const float expected[] = {5.09f, 5, 5.1f, 5, 5.1f};
  for (float e : expected) {
    rig.world.engine.Frame(0.1);
    EXPECT_NEAR(rig.f.control->curStamina, e, 1e-4f);
    // The bar cannot show more than its maximum of 5, hence the smaller of the two.
    EXPECT_NEAR(rig.f.control->STMbar->Value(), std::min(e, 5.0f), 1e-4f);
  }
}

TEST(ActorControl, APunchNeedsOneStamina) {
  FighterRig rig;
  // Exactly 1 is enough for a punch and leaves 0, so the second tap has nothing to pay with.
  rig.f.control->curStamina = 1;
  rig.f.control->TapLeft();
  rig.f.control->TapRight();  // same frame: refused
  EXPECT_EQ(rig.f.control->curStamina, 0);
  EXPECT_EQ(rig.log.Count("Punching."), 1u);
  EXPECT_TRUE(rig.f.Marker(kHandL)->active);
  EXPECT_FALSE(rig.f.Marker(kHandR)->active);
  EXPECT_FALSE(rig.f.animator->GetBool("punchRight")) << "a refused punch sets no trigger";

  // After a dodge took stamina to −0.5, punches wait until it is back to 1.
  rig.f.control->curStamina = -0.5f;
  int refused = 0;
  // From -0.5 to 1 takes 1.5 s, or 30 frames of 0.05 s. Rounding may shift that by a frame, so the
  // loop allows 40 and the final check asks for at least 25.
  for (int i = 0; i < 40; ++i) {
    rig.world.engine.Frame(0.05);
    // Read before the tap, since an accepted punch takes 1 away at once.
    const float before = rig.f.control->curStamina;
    const size_t lines = rig.log.Count("Punching.");
    rig.f.control->TapRight();
    if (before < 1) {
      ++refused;
      EXPECT_EQ(rig.log.Count("Punching."), lines) << "at " << before;
    } else {
      EXPECT_EQ(rig.log.Count("Punching."), lines + 1) << "at " << before;
      break;
    }
  }
  EXPECT_GE(refused, 25);
}

TEST(ActorControl, StrikesPushAndArm) {
  struct Case {
    const char* name;
    void (*strike)(ActorControl&);
    Vec3 push;
    const char* armed;
  };
  // Both kicks arm the right foot, and kickRight gives no push of its own. A name the controller
  // does not know still costs stamina and disarms the limbs, but it pushes and arms nothing.
  const Case cases[] = {
      {"punchLeft", [](ActorControl& c) { c.TapLeft(); }, {3, 0.5f, 0}, kHandL},
      {"punchRight", [](ActorControl& c) { c.TapRight(); }, {2, 0.5f, 0}, kHandR},
      {"kickLeft", [](ActorControl& c) { c.Kick("kickLeft"); }, {-3, 1, 0}, kFootR},
      {"kickRight", [](ActorControl& c) { c.Kick("kickRight"); }, {0, 0, 0}, kFootR},
      {"another name", [](ActorControl& c) { c.Punch("uppercut"); }, {0, 0, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FighterRig rig;
    rig.f.control->curStamina = 3;
    rig.f.Marker(kFootL)->active = true;  // every strike first disarms all four
    c.strike(*rig.f.control);
    EXPECT_EQ(rig.f.control->curStamina, 2) << "every strike costs 1";
    // The strike's push reaches the velocity in the next physics step, so one step is run before
    // reading it.
    rig.Step();
    const Vec3 v = rig.Velocity();
    EXPECT_NEAR(v.x, c.push.x, 1e-4f);
    EXPECT_NEAR(v.y, c.push.y, 1e-4f);
    for (const char* path : {kHandL, kHandR, kFootL, kFootR})
      EXPECT_EQ(rig.f.Marker(path)->active, c.armed && std::string(c.armed) == path) << path;
  }
}

TEST(ActorControl, WalkingForces) {
  // A continuous force over one 0.02 s step on 2 kg: dv = F * 0.02 / 2.
  struct Case {
    bool enemy, moving, backing;
    float force;
  };
  // Walking backward is weaker than forward, 4 against 5, and the enemy's signs are reversed
  // because it faces the other way. A force of 5 gives 5 * 0.02 / 2 = 0.05, one of -4 gives -0.04.
  const Case cases[] = {
      {false, true, false, 5}, {false, false, true, -4}, {false, false, false, 0},
      {true, true, false, -5}, {true, false, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.enemy ? "enemy" : "player") << " moving " << c.moving << " backing "
                                    << c.backing);
    DuelWorld world;
    world.Manager();
    Fighter f = world.MakeFighter(c.enemy);
    world.Frames(1);
    // Clears what the first frame left, so the reading below is the gain of a single step.
    f.body->SetVelocity({0, 0, 0});
    if (f.enemy) f.enemy->isDead = true;  // halted: its physics step still walks
    f.control->_moving = c.moving;
    f.control->_backing = c.backing;
    // No finger is down, so this same frame also makes the player stand. The force still shows
    // because the physics step uses the flags before that rule clears them.
    world.engine.Frame(1.0 / 50);
    EXPECT_NEAR(f.body->velocity().x, c.force * 0.02f / 2, 1e-5f);
  }
}

TEST(ActorControl, NoFingerStandsTheFighterOnTheNextFrame) {
  FighterRig rig;
  // The request alone does not last: each frame without a finger turns the fighter back to idle,
  // so whoever asks for a walk without touch input must allow for that.
  rig.f.control->MoveForward();
  rig.world.Frames(1);
  EXPECT_FALSE(rig.f.control->_moving);
  EXPECT_TRUE(rig.f.control->_idle);
  EXPECT_TRUE(rig.f.animator->GetBool("idle"));
  EXPECT_FALSE(rig.f.animator->GetBool("moving"));

  // A finger, even one on a control, keeps the request.
  Input().Touch().FeedDown(0, {10, 10});
  rig.f.control->MoveBackward();
  rig.world.Frames(1);
  EXPECT_TRUE(rig.f.control->_backing);
  EXPECT_FALSE(rig.f.control->_idle);
  EXPECT_TRUE(rig.f.animator->GetBool("backing"));
}

TEST(CustomAnimation, EventPushesMirrorForTheEnemy) {
  struct Case {
    const char* event;
    bool enemy;
    Vec3 push;
  };
  // HighKick is not a plain mirror: it pushes the player by 1 and the enemy by 3 the other way.
  // The upward part is the same for both sides.
  const Case cases[] = {
      {"KickSpin", false, {4, 1.5f, 0}}, {"KickSpin", true, {-4, 1.5f, 0}},
      {"HighKick", false, {1, 2, 0}},    {"HighKick", true, {-3, 2, 0}},
      {"Walking", false, {5.0f / 17, 0, 0}}, {"Walking", true, {-5.0f / 17, 0, 0}},
      {"Idle", false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << (c.enemy ? " enemy" : " player"));
    DuelWorld world;
    world.Manager();
    Fighter f = world.MakeFighter(c.enemy);
    // Calibration, which would mark the enemy as one, does not run here, so the side is set by
    // hand before the first frame.
    f.control->isEnemy = c.enemy;
    // A halted enemy makes no decisions of its own, which leaves the event as the source of the
    // push.
    if (f.enemy) f.enemy->isDead = true;
    world.Frames(1);
    f.body->SetVelocity({0, 0, 0});
    // The way the clips reach it: an animation event naming the operation.
    auto* anim = f.animated->GetComponent<CustomAnimation>();
    // Looked up by name in the reflected type, so a handler that is renamed or no longer
    // registered breaks this line, not the build.
    anim->Type().FindMethod(c.event)->call(*anim, 0);
    world.engine.Frame(1.0 / 50);
    const Vec3 v = f.body->velocity();
    EXPECT_NEAR(v.x, c.push.x, 1e-4f);
    EXPECT_NEAR(v.y, c.push.y, 1e-4f);
  }
}

TEST(CustomAnimation, FreeFlagAndTriggerReset) {
  FighterRig rig;
  EXPECT_TRUE(rig.f.animator->GetBool("free")) << "set on its first frame";
  // The flag is already true, so it must be lowered first for FreeAnim's effect to be visible.
  rig.f.animator->SetBool("free", false);
  auto* anim = rig.f.animated->GetComponent<CustomAnimation>();
  anim->FreeAnim();
  EXPECT_TRUE(rig.f.animator->GetBool("free"));

  rig.f.control->curStamina = 2;
  rig.f.control->TapLeft();
  anim->ClearTrigger();
  EXPECT_FALSE(rig.f.animator->GetBool("punchLeft"));
  EXPECT_TRUE(rig.f.Marker(kHandL)->active) << "the clip's reset leaves the markers armed";
  // The controller's reset goes further than the clip's: it also disarms the limbs.
  rig.f.control->ClearTrigger();
  EXPECT_FALSE(rig.f.Marker(kHandL)->active);
}

}  // namespace
}  // namespace rf::test
