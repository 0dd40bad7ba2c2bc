// The target follower's pull and the weapon mount, on the real physics.
#include <gtest/gtest.h>

#include "ragdoll/JointFollowAnimRot.h"
#include "ragdoll/WeaponSetup.h"
#include "ragdoll/tests/RagdollWorld.h"

namespace rf::test {
namespace {

// A free 2 kg body without gravity and a follower on it.
struct Pulled {
  Rigidbody* body;
  JointFollowAnimRot* follower;
  Object* target;
};
// Gravity is off so that the follower's pull is the only thing changing the velocity, and the mass
// of 2 is the divisor in the expected values below.
Pulled MakePulled(float theForce, bool isRB) {
  Object* o = Object::Create("Hand");
  o->transform().SetPosition({0, 1, 0});
  auto* body = o->AddComponent<Rigidbody>();
  body->SetMass(2);
  body->SetUseGravity(false);
  o->AddComponent<SphereCollider>()->radius = 0.05f;
  Object* target = Object::Create("Target");
  auto* follower = o->AddComponent<JointFollowAnimRot>();
  follower->theForce = theForce;
  follower->isRB = isRB;
  follower->target = target;
  return {body, follower, target};
}

// In the first case an offset of 2 m at 50 gives 100 N, which on 2 kg is 50 m/s² upward for one
// step; the third gives (10, 0, -30) N, so direction is checked as well as size.
TEST(TargetFollower, PullsWithForceProportionalToDistanceEveryStep) {
  struct Case {
    glm::vec3 offset;  // target from the body
    float theForce;
  } cases[] = {{{0, 2, 0}, 50}, {{0, -0.5f, 0}, 50}, {{1, 0, -3}, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "theForce " << c.theForce << " offset z " << c.offset.z);
    RagdollWorld w;
    Pulled p = MakePulled(c.theForce, true);
    // Each step the target is put back at the same offset, so each step's force is the same:
    // dv = offset * theForce * dt / mass.
    glm::vec3 before = p.body->velocity();
    for (int step = 0; step < 3; ++step) {
      // The body has moved since the last step, so the target is placed from its current position;
      // a fixed target would change the offset and with it the force.
      p.target->transform().SetPosition(p.body->position() + c.offset);
      w.Steps(1);
      const glm::vec3 dv = p.body->velocity() - before;
      const glm::vec3 expected = c.offset * c.theForce * kFixedStep / 2.0f;
      EXPECT_NEAR(dv.x, expected.x, 1e-3f);
      EXPECT_NEAR(dv.y, expected.y, 1e-3f);
      EXPECT_NEAR(dv.z, expected.z, 1e-3f);
      // Comparing with the previous step rather than the start shows that the pull acts again in
      // every step.
      before = p.body->velocity();
    }
  }
}

TEST(TargetFollower, AppliesNothingWhileTheFlagIsClearAndPullsOnceSet) {
  RagdollWorld w;
  Pulled p = MakePulled(50, false);
  p.target->transform().SetPosition({0, 3, 0});
  w.Steps(3);
  // Exact equality works because no force at all is expected, so there is no rounding to allow
  // for.
  EXPECT_EQ(p.body->velocity(), glm::vec3(0));
  // The body was found on the first frame although the pull was off.
  p.follower->isRB = true;
  p.target->transform().SetPosition(p.body->position() + glm::vec3(0, 2, 0));
  w.Steps(1);
  // Distance 2 times force 50, over mass 2, for a single step.
  EXPECT_NEAR(p.body->velocity().y, 2 * 50 * kFixedStep / 2, 1e-3f);
}

// Covers two followers in one world: one with a body but no target, and one with a target but no
// body, which has no velocity to check and just has to get through the steps.
TEST(TargetFollower, WithoutTargetOrBodyPullsNothing) {
  RagdollWorld w;
  Pulled p = MakePulled(50, true);
  p.follower->target = nullptr;
  Object* bare = Object::Create("Bare");
  auto* lone = bare->AddComponent<JointFollowAnimRot>();
  lone->isRB = true;
  lone->target = p.target;
  w.Steps(3);
  EXPECT_EQ(p.body->velocity(), glm::vec3(0));
}

// The local offsets add up along x: 1 + 0.3 + 0.1 = 1.4, the position expected of the weapon.
TEST(WeaponMount, MountsAtWeaponPosAndTiesToTheBodyTwoLevelsUp) {
  RagdollWorld w;
  Object* arm = Object::Create("Forearm");
  arm->transform().SetPosition({1, 1, 0});
  auto* armBody = arm->AddComponent<Rigidbody>();
  armBody->SetUseGravity(false);
  Object* hand = Object::Create("Hand", arm);
  hand->transform().localPosition = {0.3f, 0, 0};
  Object* pos = Object::Create("WeaponPos", hand);
  pos->transform().localPosition = {0.1f, 0, 0};
  pos->transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));

  Object* weapon = Object::Create("Sword");
  // Gravity is off here and on the forearm so that neither falls during the step that runs before
  // the pose is compared.
  weapon->AddComponent<Rigidbody>()->useGravity = false;
  auto* joint = weapon->AddComponent<ConfigurableJoint>();
  weapon->AddComponent<WeaponSetup>();
  w.Steps(1);

  EXPECT_EQ(weapon->parent(), pos);
  EXPECT_LT(glm::length(weapon->transform().Position() - glm::vec3(1.4f, 1, 0)), 1e-2f);
  // The absolute value is needed because q and -q are the same rotation; 0.999 allows about 5
  // degrees of difference.
  EXPECT_GT(std::abs(glm::dot(weapon->transform().Rotation(), pos->transform().Rotation())), 0.999f);
  EXPECT_EQ(joint->connectedBody.Get(), armBody);
}

TEST(WeaponMount, WithoutMountPointLogsOnceAndStaysPut) {
  RagdollWorld w;
  LogCapture log;
  Object* weapon = Object::Create("Sword");
  weapon->transform().SetPosition({2, 0, 0});
  weapon->AddComponent<WeaponSetup>();
  // Several steps are run so that a message repeated on each one would raise the count above 1.
  w.Steps(3);
  EXPECT_EQ(log.Count("Sword: weapon has no \"WeaponPos\""), 1u);
  EXPECT_EQ(weapon->parent(), nullptr);
}

}  // namespace
}  // namespace rf::test
