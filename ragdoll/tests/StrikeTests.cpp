// The active ragdoll's strikes and guard on the real physics: costs, flags, timings, torso turns
// and strikes on a dead body.
#include <gtest/gtest.h>

#include "ragdoll/Effector.h"
#include "ragdoll/tests/RagdollWorld.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Trace.h"
#include "runtime/tween/Tween.h"
#include "services/AudioManager.h"

namespace rf::test {
namespace {

// A fighter held in place with striking hands, beside a sound service whose whoosh is traced.
struct StrikeWorld {
  StrikeWorld(float hp = 100) {
    InstallAudio(w.engine);
    Object* sfx = Object::Create("Sfx");
    sfx->AddComponent<AudioSource>();
    sfx->AddComponent<AudioManager>()->whooshClips = {AudioClip::Silent("whoosh", 0.05)};
    f = w.MakeFighter("Fighter", 0, {}, hp);
    f.carrier->SetFreeze(Axes::All, Axes::All);
    left = f.bones[RagdollSystem::kLeftHand]->AddComponent<Effector>();
    right = f.bones[RagdollSystem::kRightHand]->AddComponent<Effector>();
    w.Steps(1);
  }
  size_t Whooshes() const {
    size_t n = 0;
    for (const auto& e : trace.OfType("sound")) n += e["category"] == "whoosh";
    return n;
  }
  Quat Torso() const { return f.bones[0]->GetComponent<ConfigurableJoint>()->targetRotation; }
  float Distance(Object* a, Object* b) const {
    return glm::length(a->transform().Position() - b->transform().Position());
  }
  Object* Hand(bool isLeft) const { return f.RigPoint(1, isLeft ? 0 : 1); }
  Object* Point(int child) const { return f.RigPoint(1, child); }

  RagdollWorld w;
  Fighter f;
  Effector* left = nullptr;
  Effector* right = nullptr;
  TraceCapture trace;
};

TEST(RagdollStrikes, APunchCostsStaminaOnlyWhenEnoughIsLeftAndMovesEitherWay) {
  struct Case {
    const char* name;
    void (RagdollSystem::*strike)();
    float stamina;
    float left;
    size_t whooshes;
  } cases[] = {
      {"straight, exactly enough", &RagdollSystem::LeftPunch, 10, 0, 1},
      {"strong, exactly enough: 1.5 times the cost", &RagdollSystem::BigLeftPunch, 10, -5, 1},
      {"straight, one short", &RagdollSystem::LeftPunch, 9, 9, 0},
      {"strong, one short", &RagdollSystem::BigLeftPunch, 9, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrikeWorld s;
    s.f.body->stamina = c.stamina;
    (s.f.body->*c.strike)();
    EXPECT_EQ(s.f.body->stamina, c.left);
    EXPECT_EQ(s.Whooshes(), c.whooshes);
    // The strike happens whatever the stamina: armed, torso turned, the hand on its way out.
    EXPECT_TRUE(s.left->attacking);
    EXPECT_EQ(s.Torso(), Quat(1, 0, -0.3f, 0));
    s.w.Steps(5);
    EXPECT_LT(s.Distance(s.Hand(true), s.Point(4)), 1e-3f);
    ASSERT_EQ(s.trace.OfType("ragdollPunch").size(), 1u);
  }
}

TEST(RagdollStrikes, StraightAndStrongPunchesArmAndDisarmOnTheirOwnTimes) {
  struct Case {
    const char* name;
    void (RagdollSystem::*strike)();
    bool isLeft;
    bool otherKept;  // the other hand's flag survives the punch
    int armedSteps;  // 20 ms steps until the own flag drops
    const char* kind;
  } cases[] = {
      {"straight left", &RagdollSystem::LeftPunch, true, false, 5, "straight"},
      {"straight right", &RagdollSystem::RightPunch, false, false, 5, "straight"},
      {"strong left", &RagdollSystem::BigLeftPunch, true, true, 15, "strong"},
      {"strong right", &RagdollSystem::BigRightPunch, false, true, 15, "strong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrikeWorld s;
    Effector* own = c.isLeft ? s.left : s.right;
    Effector* other = c.isLeft ? s.right : s.left;
    other->attacking = true;
    (s.f.body->*c.strike)();
    EXPECT_TRUE(own->attacking);
    EXPECT_EQ(other->attacking, c.otherKept);
    EXPECT_EQ(s.Torso(), c.isLeft ? Quat(1, 0, -0.3f, 0) : Quat(1, 0, 0.3f, 0));
    s.w.Steps(c.armedSteps - 1);
    EXPECT_TRUE(own->attacking);
    s.w.Steps(1);
    EXPECT_FALSE(own->attacking);
    EXPECT_EQ(s.Torso(), Quat(1, 0, 0, 0));  // back at rest by then
    s.w.Steps(15);
    EXPECT_LT(s.Distance(s.Hand(c.isLeft), s.Point(c.isLeft ? 2 : 3)), 1e-3f);  // back at rest
    const auto punches = s.trace.OfType("ragdollPunch");
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(punches[0]["kind"], c.kind);
    EXPECT_EQ(punches[0]["hand"], c.isLeft ? "left" : "right");
    EXPECT_EQ(punches[0]["who"], "Fighter");
  }
}

TEST(RagdollStrikes, AWindUpHoldsOnceUntilItsSidePunches) {
  StrikeWorld s;
  s.left->attacking = s.right->attacking = true;
  s.f.body->WindLeft();
  EXPECT_FALSE(s.left->attacking);
  EXPECT_FALSE(s.right->attacking);
  EXPECT_EQ(s.Torso(), Quat(1, 0, 0.5f, 0));
  s.w.Steps(2);
  s.f.body->WindLeft();  // nothing: no second tween, no event
  s.w.Steps(10);
  EXPECT_LT(glm::length(s.Hand(true)->transform().localPosition - Vec3(-0.175f, 0.2f, 0.65f)), 1e-4f);
  EXPECT_EQ(s.trace.OfType("ragdollWindUp").size(), 1u);
  EXPECT_EQ(s.Torso(), Quat(1, 0, 0.5f, 0));  // kept until the punch

  s.f.body->WindRight();  // the other side winds up on its own
  EXPECT_EQ(s.Torso(), Quat(1, 0, -0.5f, 0));
  s.f.body->LeftPunch();
  s.w.Steps(6);
  s.f.body->WindLeft();  // the punch ended the left wind-up: it may wind again
  s.f.body->WindRight();  // the right one is still held
  EXPECT_EQ(s.trace.OfType("ragdollWindUp").size(), 3u);
}

TEST(RagdollStrikes, TheGuardMovesBothHandsAndLeavesFlagsAndTorso) {
  StrikeWorld s;
  s.right->attacking = true;
  s.f.body->BeginBlock();
  s.w.Steps(6);
  EXPECT_LT(s.Distance(s.Hand(true), s.Point(6)), 1e-3f);
  EXPECT_LT(s.Distance(s.Hand(false), s.Point(7)), 1e-3f);
  EXPECT_TRUE(s.right->attacking);
  EXPECT_EQ(s.Torso(), Quat(1, 0, 0, 0));
  s.f.body->EndBlock();
  s.w.Steps(11);
  EXPECT_LT(s.Distance(s.Hand(true), s.Point(2)), 1e-3f);
  EXPECT_LT(s.Distance(s.Hand(false), s.Point(3)), 1e-3f);
}

// Death drops the hips joint; strikes still run on the dead body, in the very frame of its
// death and after, and must leave the joint alone.
TEST(RagdollStrikes, StrikesOnADeadBodyMoveItsTargetsWithoutTheHipsJoint) {
  StrikeWorld s(25);
  s.f.body->HeadHit();
  EXPECT_EQ(s.trace.OfType("ragdollHeadHit").at(0)["hp"], 0);
  bool struck = false;
  // Strike from inside the frame that kills, once the body is dead.
  Tween::Delay(0.1f, [&] {
    if (!s.f.body->isDead) return;
    struck = true;
    s.f.body->LeftPunch();
    s.f.body->BigRightPunch();
    s.f.body->WindLeft();
  });
  s.w.Steps(6);
  ASSERT_TRUE(s.f.body->isDead);
  EXPECT_EQ(s.trace.OfType("ragdollDeath").size(), 1u);
  s.f.body->RightPunch();
  s.f.body->BigLeftPunch();
  s.f.body->WindRight();
  s.w.Steps(20);
  EXPECT_FALSE(s.f.body->bodyParts[0].j);
  EXPECT_EQ(s.f.bones[0]->GetComponent<ConfigurableJoint>(), nullptr);
  EXPECT_EQ(s.trace.OfType("ragdollPunch").size(), 4u);
  EXPECT_TRUE(struck);
}

}  // namespace
}  // namespace rf::test
