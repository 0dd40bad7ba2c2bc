// The rumble's hits on the real physics: the fighter's set-up, the striking hands and the head
// receiver.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ragdoll/tests/RagdollWorld.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Collision.h"
#include "rumble/ActorSetup.h"
#include "ragdoll/Effector.h"
#include "rumble/NewTargetHit.h"

namespace rf::test {
namespace {

// A fighter with its rumble set-up, run through its first frame.
Fighter MakeActor(RagdollWorld& w, const std::string& name, float x, bool isPlayer, float hp = 100) {
  Fighter f = w.MakeFighter(name, x, {}, hp);
  f.root->AddComponent<ActorSetup>()->isPlayer = isPlayer;
  return f;
}

TEST(ActorSetup, TagsTheBodyWithItsSideAndFitsHandsAndHeadAgainstTheOtherSide) {
  for (bool isPlayer : {true, false}) {
    SCOPED_TRACE(isPlayer ? "player" : "enemy");
    RagdollWorld w;
    Fighter f = MakeActor(w, "Fighter", 0, isPlayer);
    w.Steps(1);
    const std::string own = isPlayer ? "Player" : "Enemy", other = isPlayer ? "Enemy" : "Player";
    for (Object* bone : f.bones) EXPECT_EQ(bone->tag, own);
    for (int hand : {RagdollSystem::kRightHand, RagdollSystem::kLeftHand}) {
      auto* e = f.bones[hand]->GetComponent<Effector>();
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->tagger, other);
      EXPECT_FALSE(e->attacking);
    }
    ASSERT_NE(f.bones[RagdollSystem::kHead]->GetComponent<NewTargetHit>(), nullptr);
    EXPECT_EQ(f.bones[RagdollSystem::kHead]->GetComponent<NewTargetHit>()->tagger, other);
    int effectors = 0, receivers = 0;
    for (Object* bone : f.bones) {
      effectors += bone->GetComponent<Effector>() != nullptr;
      receivers += bone->GetComponent<NewTargetHit>() != nullptr;
    }
    EXPECT_EQ(effectors, 2);
    EXPECT_EQ(receivers, 1);
  }
}

// A lone armed fist on the player's side, thrown at an enemy's head. Made before or after the
// enemy, so the two contact handlers of the blow run in either order.
TEST(NewTargetHit, AFastArmedHandOnTheHeadCountsOnceWhicheverHandlerRunsFirst) {
  for (bool fistFirst : {true, false}) {
    SCOPED_TRACE(fistFirst ? "fist made first" : "fist made last");
    RagdollWorld w;
    auto makeFist = [] {
      Object* root = Object::Create("Striker");
      Object* fist = Object::Create("Fist", root);
      fist->tag = "Player";
      auto* r = fist->AddComponent<Rigidbody>();
      r->useGravity = false;
      r->mass = 2;
      // Offset like the bones' capsules, so the physics orders the pair by creation alone.
      auto* ball = fist->AddComponent<SphereCollider>();
      ball->radius = 0.06f;
      ball->center = {0, 0.01f, 0};
      fist->transform().localPosition = {0, 0, 3};  // out of reach until thrown
      return fist;
    };
    Object* fist = nullptr;
    if (fistFirst) {
      fist = makeFist();
      w.Steps(1);  // its body joins the world before the enemy's
    }
    Fighter enemy = MakeActor(w, "Enemy", 0, false);
    if (!fist) fist = makeFist();
    enemy.carrier->SetFreeze(Axes::All, Axes::All);
    w.Steps(10);  // past the fresh hand's 0.1 s
    auto* effector = fist->AddComponent<Effector>();
    w.Steps(10);
    effector->attacking = true;
    const Object* head = enemy.bones[RagdollSystem::kHead];
    const glm::vec3 at = head->transform().Position() + head->transform().Up() * 0.2f;  // above the spine
    auto* r = fist->GetComponent<Rigidbody>();
    r->MovePosition(at + glm::vec3(0, 0, 0.4f));
    w.Steps(1);
    ASSERT_TRUE(effector->attacking);
    TraceCapture trace;
    r->SetVelocity({0, 0, -8});
    w.Steps(10);
    EXPECT_FALSE(effector->attacking);  // the blow landed
    EXPECT_EQ(enemy.body->HP, 75);
    const auto blows = trace.OfType("ragdollBlow"), hits = trace.OfType("ragdollHeadHit");
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0]["who"], "Striker");
    EXPECT_EQ(blows[0]["struck"], "head");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["who"], "Enemy");
    EXPECT_EQ(hits[0]["hp"], 75);
  }
}

// The head receiver tests only the hand's side and flag, not its speed.
TEST(NewTargetHit, CountsOnlyArmedHandsOfTheOtherSideAtAnySpeed) {
  RagdollWorld w;
  Fighter player = MakeActor(w, "Player", -1, true);
  Fighter enemy = MakeActor(w, "Enemy", 1, false);
  w.Steps(15);  // the hands are past their first 0.1 s
  auto* receiver = player.bones[RagdollSystem::kHead]->GetComponent<NewTargetHit>();
  Object* head = player.bones[RagdollSystem::kHead];
  struct Case {
    const char* name;
    Object* hand;
    bool armed;
    bool counts;
  } cases[] = {
      {"unarmed enemy hand", enemy.bones[RagdollSystem::kLeftHand], false, false},
      {"armed own hand", player.bones[RagdollSystem::kRightHand], true, false},
      {"armed enemy hand, slow", enemy.bones[RagdollSystem::kRightHand], true, true},
  };
  float hp = player.body->HP;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* effector = c.hand->GetComponent<Effector>();
    effector->attacking = c.armed;
    Collision fromHead;  // the receiver's side of the contact
    fromHead.collider = c.hand->GetComponent<Collider>();
    fromHead.gameObject = c.hand;
    fromHead.relativeVelocity = {0, 0, 0.5f};
    receiver->OnContactBegin(fromHead);
    Collision fromHand = fromHead;  // and the hand's, which ignores so slow a touch
    fromHand.collider = head->GetComponent<Collider>();
    fromHand.gameObject = head;
    effector->OnContactBegin(fromHand);
    if (c.counts) hp -= 25;
    EXPECT_EQ(player.body->HP, hp);
    EXPECT_EQ(effector->attacking, c.armed);
  }
}

// The hand's own handler, fed contacts of chosen speed on chosen objects.
TEST(Effector, LandsOnlyArmedFastOnAnotherBodyAfterItsPauseAndHurtsDamageTags) {
  RagdollWorld w;
  Fighter a = w.MakeFighter("A", -1);
  Fighter b = w.MakeFighter("B", 1);
  w.Steps(1);
  auto* hand = a.bones[RagdollSystem::kLeftHand]->AddComponent<Effector>();
  Object* chest = b.bones[1];
  chest->tag = "Chest";
  Object* bare = Object::Create("Wall");
  bare->tag = "Chest";
  bare->AddComponent<BoxCollider>();
  auto hit = [&](Object* struck, float speed) {
    Collision c;
    c.collider = struck->GetComponent<Collider>();
    c.gameObject = struck;
    c.relativeVelocity = {0, 0, speed};
    hand->OnContactBegin(c);
  };
  const float hp = b.body->HP;

  hand->attacking = true;
  hit(chest, 5);  // fresh: its first 0.1 s
  EXPECT_TRUE(hand->attacking);
  w.Steps(6);
  struct Case {
    const char* name;
    Object* struck;
    float speed;
    bool armed;
    bool lands;
  } cases[] = {
      {"own body, fast", a.bones[1], 9, true, false},
      {"unarmed", chest, 9, false, false},
      {"no rigid body of its own", bare, 9, true, false},
      {"exactly 1 m/s", chest, 1, true, false},
      {"just above 1 m/s", chest, 1.01f, true, true},
  };
  float expected = hp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.Steps(6);
    hand->attacking = c.armed;
    hit(c.struck, c.speed);
    if (c.lands) expected -= Effector::kDamage;
    EXPECT_EQ(hand->attacking, c.armed && !c.lands);
    EXPECT_EQ(b.body->HP, expected);
  }
  // Armed again 0.04 s after a landed blow: still within the pause.
  w.Steps(2);
  hand->attacking = true;
  hit(chest, 5);
  EXPECT_TRUE(hand->attacking);
  EXPECT_EQ(b.body->HP, expected);
}

// The set-up's facing turns the carrier to look along the full difference to its target; a
// target at the carrier's own place leaves the facing as it was, finite.
TEST(ActorSetup, FacesItsTargetAndKeepsItsFacingWhenTheTargetIsOnTopOfIt) {
  RagdollWorld w;
  Fighter f = MakeActor(w, "Fighter", 0, true);
  f.carrier->SetFreeze(Axes::All, Axes::All);  // it stays where the target is put
  Object* target = Object::Create("Target");
  target->transform().SetPosition({3, 0, 0});
  f.root->GetComponent<ActorSetup>()->target = target;
  w.Steps(2);
  EXPECT_GT(glm::dot(f.root->transform().Forward(), glm::vec3(1, 0, 0)), 0.9999f);
  for (glm::vec3 onTop : {glm::vec3(0), glm::vec3(0, 2, 0)}) {
    SCOPED_TRACE(onTop.y);
    const Quat before = f.root->transform().Rotation();
    target->transform().SetPosition(f.root->transform().Position() + onTop);
    w.Steps(3);
    const Quat after = f.root->transform().Rotation();
    EXPECT_TRUE(std::isfinite(after.x + after.y + after.z + after.w));
    EXPECT_GT(std::abs(glm::dot(before, after)), 0.9999f);
  }
}

// The auto punch spends a punch's cost every punchRate seconds and moves no hand.
TEST(ActorSetup, AutoPunchSpendsAPunchEverySoOftenWithoutMovingTheHands) {
  RagdollWorld w;
  Fighter f = MakeActor(w, "Fighter", 0, false);
  auto* setup = f.root->GetComponent<ActorSetup>();
  setup->autoPunch = true;
  setup->punchRate = 1;
  w.Steps(1);
  const glm::vec3 left = f.RigPoint(1, 0)->transform().localPosition;
  const glm::vec3 right = f.RigPoint(1, 1)->transform().localPosition;
  const float full = f.body->stamina;
  w.RunFor(3.5);
  EXPECT_EQ(f.body->stamina, full - 3 * f.body->staminaConsum);
  EXPECT_EQ(f.RigPoint(1, 0)->transform().localPosition, left);
  EXPECT_EQ(f.RigPoint(1, 1)->transform().localPosition, right);
  EXPECT_FALSE(f.bones[RagdollSystem::kLeftHand]->GetComponent<Effector>()->attacking);
}

}  // namespace
}  // namespace rf::test
