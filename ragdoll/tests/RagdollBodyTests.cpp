// The active ragdoll's body: its part list and drives, health and stamina, internal contacts,
// the head hit and the limp body after death, and modded templates with pieces missing.
#include <gtest/gtest.h>

#include <cmath>

#include "ragdoll/IHealth.h"
#include "runtime/core/Content.h"
#include "ragdoll/tests/RagdollWorld.h"

namespace rf::test {
namespace {

// The drive test expects each part's drives to have no force cap, so only spring and damper shape
// the pull.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each part's body and joint are compared with the record its class should use. The seven records
// differ in every value, so a part wired to the wrong one fails. Part 14, the head, maps to record
// 1 and must show mass 2, xSpring 310 and yzSpring 410, not the mass MakeFighter gave its bone.
TEST(RagdollBody, ListsFifteenPartsInOrderWithTheirClassDrives) {
  RagdollWorld w;
  Fighter f = w.MakeFighter("Fighter");
  // Index of the drive record of each part: hips, chest, uArm, lArm, uLeg, lLeg, foot. The
  // hands take the upper arm's record and the head the chest's.
  const int recordOf[RagdollSystem::kPartCount] = {0, 1, 2, 2, 3, 3, 2, 2, 4, 5, 6, 4, 5, 6, 1};
  ASSERT_EQ(f.body->bodyParts.size(), 15u);
  for (int i = 0; i < RagdollSystem::kPartCount; ++i) {
    SCOPED_TRACE(::testing::Message() << "part " << i);
    const BodyPart& part = f.body->bodyParts[i];
    const BoneJoint& record = *w.records[recordOf[i]];
    EXPECT_EQ(part.n, rf::testing::RagdollBones()[i].name);
    EXPECT_EQ(part.g.Get(), f.bones[i]);
    EXPECT_EQ(part.t.Get(), f.bones[i]);
    // These two are asserts because the checks below dereference both, and a failed assert leaves
    // the test first.
    ASSERT_TRUE(part.r);
    ASSERT_TRUE(part.j);
    EXPECT_EQ(part.r->mass, record.rbMass);
    EXPECT_EQ(part.j->angularXDrive.positionSpring, record.xSpring);
    EXPECT_EQ(part.j->angularXDrive.positionDamper, record.xDamper);
    EXPECT_EQ(part.j->angularXDrive.maximumForce, kInf);
    EXPECT_EQ(part.j->angularYZDrive.positionSpring, record.yzSpring);
    EXPECT_EQ(part.j->angularYZDrive.positionDamper, record.yzDamper);
    EXPECT_EQ(part.j->angularYZDrive.maximumForce, kInf);
    EXPECT_EQ(part.j->projectionMode, JointProjection::PositionAndRotation);
  }
}

// The fixture authors stamina 3 with maxStamina 40, so 40 shows the refill at creation. Health
// takes plain arithmetic in both directions: 20 - 30 = -10, then -10 + 150 = 140. Falling below
// zero through SubstractHealth does not kill by itself.
TEST(RagdollBody, StaminaStartsFullAndHealthIsNeitherResetNorClamped) {
  RagdollWorld w;
  Fighter f = w.MakeFighter("Fighter", 0, {}, 20);
  EXPECT_EQ(f.body->stamina, 40);  // authored as 3
  EXPECT_EQ(f.body->HP, 20);
  IHealth* health = f.root->GetComponent<IHealth>();
  ASSERT_EQ(health, f.body);
  health->SubstractHealth(30);
  EXPECT_EQ(f.body->HP, -10);
  EXPECT_FALSE(f.body->isDead);
  health->AddHealth(150);
  EXPECT_EQ(f.body->HP, 140);  // above maxHP 100
}

TEST(RagdollBody, IgnoringCollisionsCoversEveryPairOfPartsOrEveryPartWithAnother) {
  RagdollWorld w;
  Fighter f = w.MakeFighter("Fighter");
  w.Steps(1);
  // Counts what the physics world holds, visiting each unordered pair once (j starts at i + 1), so
  // the maximum is 15 * 14 / 2 = 105.
  auto ignoredPairs = [&] {
    int n = 0;
    for (int i = 0; i < RagdollSystem::kPartCount; ++i)
      for (int j = i + 1; j < RagdollSystem::kPartCount; ++j)
        n += w.physics->world().IsIgnoringCollision(f.bones[i]->GetComponent<Collider>()->Id(),
                                                    f.bones[j]->GetComponent<Collider>()->Id());
    return n;
  };
  EXPECT_EQ(ignoredPairs(), 0);
  // The returned count is 120, or 15 * 16 / 2, which is 15 more than the 105 distinct pairs the
  // world reports. The two numbers must not be expected to match.
  EXPECT_EQ(f.body->IgnoreInternalCollision(true), 120);
  EXPECT_EQ(ignoredPairs(), 105);
  EXPECT_EQ(f.body->IgnoreInternalCollision(false), 120);
  EXPECT_EQ(ignoredPairs(), 0);

  // Another collider ignored by every part, and by nothing else.
  Object* prop = Object::Create("Prop");
  auto* box = prop->AddComponent<BoxCollider>();
  Object* other = Object::Create("Other");
  auto* otherBox = other->AddComponent<BoxCollider>();
  w.Steps(1);
  f.body->IgnoreCollision(*box);
  for (Object* bone : f.bones)
    EXPECT_TRUE(w.physics->world().IsIgnoringCollision(bone->GetComponent<Collider>()->Id(), box->Id()));
  EXPECT_FALSE(w.physics->world().IsIgnoringCollision(otherBox->Id(), box->Id()));
  // Internal ignoring was switched off above, so zero here shows that ignoring the box did not
  // bring any of it back.
  EXPECT_EQ(ignoredPairs(), 0);
}

TEST(RagdollBody, HeadHitRecoilsAndTheHeadReturnsWhenHealthIsLeft) {
  RagdollWorld w;
  Fighter f = w.MakeFighter("Fighter", 0, {}, 30);
  w.Steps(2);
  Object* head = f.RigPoint(0, 0);
  // Read before the blow, because the push moves the carrier and the rig beneath it. The recoil is
  // measured against the position the point had at that moment.
  const glm::vec3 hit = f.RigPoint(0, 2)->transform().Position();
  f.body->HeadHit();
  EXPECT_EQ(f.body->HP, 5);
  w.Steps(1);
  EXPECT_LT(f.carrier->velocity().z, 0);  // pushed backward, against its forward +z
  // Held still from here, so the rig's points stay where they are.
  f.carrier->SetVelocity(glm::vec3(0));
  f.carrier->SetFreeze(Axes::All, Axes::All);
  w.Steps(4);  // 0.1 s after the blow
  EXPECT_LT(glm::length(head->transform().Position() - hit), 1e-4f);
  // Ten more steps bring the time since the blow to 0.3 s, by which the head target must be back
  // at its idle point.
  w.Steps(10);
  EXPECT_LT(glm::length(head->transform().Position() - f.RigPoint(0, 1)->transform().Position()), 1e-4f);
  EXPECT_FALSE(f.body->isDead);
  // The hips joint ties the body to the carrier, so it has to survive a blow that does not kill.
  EXPECT_TRUE(f.body->bodyParts[0].j);
}

// The hips' height after standing for `seconds`, alive or killed by a head hit at the start.
float HipsHeightAfter(bool killed, double seconds) {
  RagdollWorld w;
  Fighter f = w.MakeFighter("Fighter", 0, {}, killed ? 25 : 100);
  w.Steps(2);
  // Both runs take the same blow and push. Health 25 drops to 0 and the fighter dies, while 100
  // drops to 75, so only death can separate the two heights.
  f.body->HeadHit();
  w.RunFor(seconds);
  return f.bones[0]->transform().Position().y;
}

TEST(RagdollBody, AHeadHitThatLeavesNoHealthKillsAndTheBodyGoesLimp) {
  RagdollWorld w;
  Fighter f = w.MakeFighter("Fighter", 0, {}, 25);
  f.carrier->SetFreeze(Axes::All, Axes::All);
  w.Steps(2);
  // Switched on beforehand so that the check near the end can show death switching it off again.
  f.body->IgnoreInternalCollision(true);
  f.body->HeadHit();
  EXPECT_EQ(f.body->HP, 0);
  w.Steps(4);
  EXPECT_FALSE(f.body->isDead);  // death comes with the recoil's end, 0.1 s after the blow
  w.Steps(1);
  ASSERT_TRUE(f.body->isDead);

  // The hips lose their joint altogether, which cuts the body loose from the carrier. The loop
  // below therefore skips the joint checks for part 0.
  EXPECT_FALSE(f.body->bodyParts[0].j);
  EXPECT_EQ(f.bones[0]->GetComponent<ConfigurableJoint>(), nullptr);
  for (int i = 0; i < RagdollSystem::kPartCount; ++i) {
    SCOPED_TRACE(::testing::Message() << "part " << i);
    const BodyPart& part = f.body->bodyParts[i];
    EXPECT_EQ(part.r->drag, 1);
    EXPECT_EQ(part.r->angularDrag, 0.05f);
    if (i == 0) continue;
    // With zero spring the drives no longer pull toward a pose; the damper of 1 only resists
    // turning.
    EXPECT_EQ(part.j->angularXDrive.positionSpring, 0);
    EXPECT_EQ(part.j->angularXDrive.positionDamper, 1);
    EXPECT_EQ(part.j->angularYZDrive.positionSpring, 0);
    EXPECT_EQ(part.j->angularYZDrive.positionDamper, 1);
  }
  // Right hand, left hand and head are the parts given followers. MakeFighter sets isRB to true,
  // so false here must come from dying.
  for (int i : {6, 7, 14}) EXPECT_FALSE(f.bones[i]->GetComponent<JointFollowAnimRot>()->isRB);
  EXPECT_FALSE(w.physics->world().IsIgnoringCollision(f.bones[1]->GetComponent<Collider>()->Id(),
                                                      f.bones[2]->GetComponent<Collider>()->Id()));

  // A blow on a dead body still costs health and pushes, and the head target goes back to rest.
  f.body->HeadHit();
  EXPECT_EQ(f.body->HP, -25);
  // Long enough for a whole recoil and return, which take no more than 0.3 s on a living fighter.
  w.RunFor(0.35);
  EXPECT_LT(glm::length(f.RigPoint(0, 0)->transform().Position() - f.RigPoint(0, 1)->transform().Position()),
            1e-3f);
  EXPECT_TRUE(f.body->isDead);
}

TEST(RagdollBody, TheDeadBodyFallsWhileTheLiveOneIsHeldUp) {
  const float alive = HipsHeightAfter(false, 2);
  const float dead = HipsHeightAfter(true, 2);
  EXPECT_GT(alive, 0.8f);
  EXPECT_LT(dead, 0.4f);
}

TEST(RagdollBody, AModdedTemplateMissingAPieceLogsItOnceAndStillDies) {
  struct Case {
    const char* name;
    // Each case leaves out one piece. boneOf drops only the bone map's entry; the bone object
    // itself is still built.
    Omit omit;
    const char* line;
  } cases[] = {
      {"missing bone", {.boneOf = 7}, "Brawler: ragdoll has no bone LeftHand"},
      {"missing hips joint", {.jointOf = 0}, "Brawler: ragdoll has no configurable joint on bone Hips (hips)"},
      {"missing body", {.bodyOf = 14}, "Brawler: ragdoll has no rigid body on bone Head (head)"},
      {"missing rig child", {.rigGroup = 1}, "Brawler: ragdoll has no target rig point rBlock (group 1, child 7)"},
      {"missing rig group", {.noLegGroup = true}, "Brawler: ragdoll has no target rig group 2"},
      {"missing rig", {.noRig = true}, "Brawler: ragdoll has no target rig (stabilizer)"},
      {"missing follower", {.followerOf = 6}, "Brawler: ragdoll has no target follower on rightHand"},
      {"missing drive record", {.recordOf = 2}, "Brawler: ragdoll has no drive record uArm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RagdollWorld w;
    // Capturing starts before the fighter is built, so complaints made during its creation are
    // counted too.
    LogCapture log;
    Fighter f = w.MakeFighter("Brawler", 0, c.omit, 25);
    w.Steps(2);
    f.body->HeadHit();
    w.RunFor(0.5);
    EXPECT_TRUE(f.body->isDead);
    EXPECT_EQ(log.Count(c.line), 1u) << (log.Lines().empty() ? "" : log.Lines().front());
    // Counting the shared prefix as well catches a second complaint about some other piece, which
    // the exact line above would miss.
    EXPECT_EQ(log.Count("Brawler: ragdoll has no"), 1u);
  }
}

}  // namespace
}  // namespace rf::test

namespace rf::test {
namespace {

// Returns null when the template does not load. Callers create a RagdollWorld first, since its
// engine options set the content root.
Object* SpawnTemplate(const char* path, Vec3 at) {
  auto t = Content::Current().Load<Template>(path);
  return t ? Object::Instantiate(*t, at, Quat(1, 0, 0, 0)) : nullptr;
}

TEST(RagdollTemplate, AnAuthoredFighterLoadsWholeAndHoldsItsHipsUp) {
  RagdollWorld w;
  LogCapture log;
  Object* root = SpawnTemplate("Fighters/TestRagdoll", {0, 0, 0});
  ASSERT_NE(root, nullptr);
  auto* body = root->GetComponent<RagdollSystem>();
  ASSERT_NE(body, nullptr);
  // front() is evaluated only when the expectation fails, that is, when there is at least one line
  // to print.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  EXPECT_EQ(body->stamina, 40);
  ASSERT_EQ(body->bodyParts.size(), 15u);
  EXPECT_EQ(body->bodyParts[7].n, "leftHand");
  EXPECT_EQ(body->bodyParts[7].r->mass, 2);   // the upper arm's record
  EXPECT_EQ(body->bodyParts[14].r->mass, 8);  // the chest's record
  EXPECT_EQ(body->bodyParts[14].j->angularYZDrive.positionSpring, 400);
  EXPECT_EQ(body->head.Get(), root->FindChild("Stabilizer/Head/Head"));
  EXPECT_EQ(body->rightLeg.Get(), root->FindChild("Stabilizer/Legs/RightLeg"));
  w.RunFor(2);
  EXPECT_GT(root->FindChild("Armature/hips")->transform().Position().y, 0.8f);
}

// Each run builds and tears down its own world with the same seed, and the two final state hashes
// must agree. No expected hash is stored, so a deliberate change to the physics does not break
// this test, but anything that varies between runs does.
TEST(RagdollTemplate, SameStartSameBlowsSamePhysics) {
  auto run = [] {
    RagdollWorld w;
    Object* a = SpawnTemplate("Fighters/TestRagdoll", {0, 0, 0});
    SpawnTemplate("Fighters/TestRagdoll", {0.5f, 0, 0.6f});
    w.Steps(5);
    auto* body = a->GetComponent<RagdollSystem>();
    for (int i = 0; i < 4; ++i) {
      body->HeadHit();
      // Fifteen steps are 0.3 s, so each recoil and return can finish before the next blow.
      w.Steps(15);
    }
    w.Steps(50);
    return w.physics->world().StateHash();
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace rf::test
