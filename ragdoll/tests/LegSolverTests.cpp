// The leg solver on a bare three-joint chain (hip, knee, foot under a root), placed directly and
// through rigid bodies on the real physics.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ragdoll/VelkinFabric.h"
#include "ragdoll/tests/RagdollWorld.h"

namespace rf::test {
namespace {

// Rest pose in root space. Both bones are 0.625 m (a 3-4-5 triangle, exact in binary), so the
// complete length is exactly 1.25 m; the knee is bent forward (+z).
constexpr Vec3 kHipAt{0, 0, 0}, kKneeAt{0, -0.375f, 0.5f}, kFootAt{0, -1, 0.5f};
constexpr float kBone = 0.625f, kComplete = 1.25f;

struct Chain {
  Object* root = nullptr;
  Object* hip = nullptr;
  Object* knee = nullptr;
  Object* foot = nullptr;
  Object* target = nullptr;
  VelkinFabric* solver = nullptr;

  Vec3 Local(const Object* o) const { return root->transform().InverseTransformPoint(o->transform().Position()); }
  void Aim(Vec3 local) { target->transform().SetPosition(root->transform().TransformPoint(local)); }
  void PoleAt(Vec3 local) {
    Object* pole = Object::Create("Knee pole");
    pole->transform().SetPosition(root->transform().TransformPoint(local));
    solver->Pole = pole;
  }
};

struct ChainOptions {
  Vec3 at{0, 2, 0};           // the root's world position
  Quat turn = Identity();     // the root's world rotation
  Quat boneTurn = Identity(); // every bone's own rest rotation, relative to the root
  bool bodies = false;        // a rigid body and a small sphere on each joint
  bool gravity = false;       // the bodies fall when nothing holds them
  Vec3 kneeAt = kKneeAt;
};

// Builds the chain by world poses, then adds the solver to the foot with a target and inits it.
Chain MakeChain(const ChainOptions& o = {}) {
  Chain c;
  c.root = Object::Create("Pelvis");
  c.root->transform().SetPosition(o.at);
  c.root->transform().SetRotation(o.turn);
  Object* parent = c.root;
  const char* names[] = {"Thigh", "Shin", "Foot"};
  const Vec3 at[] = {kHipAt, o.kneeAt, kFootAt};
  Object* joints[3];
  for (int i = 0; i < 3; ++i) {
    joints[i] = Object::Create(names[i], parent);
    joints[i]->transform().SetPosition(c.root->transform().TransformPoint(at[i]));
    joints[i]->transform().SetRotation(o.turn * o.boneTurn);
    if (o.bodies) {
      auto* body = joints[i]->AddComponent<Rigidbody>();
      body->SetUseGravity(o.gravity);
      joints[i]->AddComponent<SphereCollider>()->radius = 0.05f;
    }
    parent = joints[i];
  }
  c.hip = joints[0];
  c.knee = joints[1];
  c.foot = joints[2];
  c.target = Object::Create("Goal");
  c.target->transform().SetPosition(c.foot->transform().Position());
  c.solver = c.foot->AddComponent<VelkinFabric>();
  c.solver->isActive = false;  // solved by hand unless a test steps it
  c.solver->isPhysics = o.bodies;
  c.solver->Target = c.target;
  EXPECT_TRUE(c.solver->Init());
  return c;
}

void ExpectNear(Vec3 got, Vec3 want, float tolerance, const char* what) {
  EXPECT_NEAR(glm::length(got - want), 0, tolerance) << what << " at (" << got.x << ", " << got.y << ", "
                                                     << got.z << "), wanted (" << want.x << ", " << want.y
                                                     << ", " << want.z << ")";
}

// Which way the knee sticks out from the hip-foot line, as a unit vector in root space.
Vec3 KneeSide(const Chain& c) {
  const Vec3 hip = c.Local(c.hip), knee = c.Local(c.knee), foot = c.Local(c.foot);
  const Vec3 axis = glm::normalize(foot - hip);
  const Vec3 off = (knee - hip) - axis * glm::dot(knee - hip, axis);
  return glm::normalize(off);
}

TEST(LegSolver, ChainIsBuiltFromTheFootAndItsAncestors) {
  RagdollWorld w;
  Chain c = MakeChain({.at = {1, 2, 3}, .turn = EulerDegrees({20, 40, 0})});
  const VelkinFabric& s = *c.solver;
  ASSERT_EQ(s.Bones.size(), 3u);
  EXPECT_EQ(s.Bones[0].Get(), c.hip);
  EXPECT_EQ(s.Bones[2].Get(), c.foot);
  EXPECT_EQ(s.Root.Get(), c.root);
  ASSERT_EQ(s.BonesLength.size(), 2u);
  EXPECT_NEAR(s.BonesLength[0], kBone, 1e-5f);
  EXPECT_NEAR(s.BonesLength[1], kBone, 1e-5f);
  EXPECT_NEAR(s.CompleteLength, kComplete, 1e-5f);
  ExpectNear(s.StartDirectionSucc[0], kKneeAt - kHipAt, 1e-5f, "hip rest direction");
  ExpectNear(s.StartDirectionSucc[2], Vec3(0), 1e-5f, "foot to its target");
}

// One solve from the rest pose, for a target given in root space.
TEST(LegSolver, SolvesFromRestAsEachCaseExpects) {
  enum class Expect { Reach, Straight, Rest };
  struct Case {
    const char* name;
    Vec3 target;
    int iterations = 10;
    std::optional<Vec3> pole = std::nullopt;      // root space
    Expect expect = Expect::Reach;
    std::optional<Vec3> kneeSide = std::nullopt;  // the side the knee must stick out to
    Quat turn = Identity();
  } cases[] = {
      {.name = "in reach", .target = {0.3f, -0.9f, 0.2f}},
      {.name = "in reach, turned root",
       .target = {0.3f, -0.9f, 0.2f},
       .turn = EulerDegrees({20, 40, -10})},
      {.name = "exactly at full length counts as out of reach",
       .target = {kComplete, 0, 0},
       .iterations = 0,
       .expect = Expect::Straight},
      {.name = "beyond reach", .target = {0, -3, 1}, .expect = Expect::Straight},
      {.name = "beyond reach, turned root",
       .target = {0.5f, -2, 1},
       .expect = Expect::Straight,
       .turn = EulerDegrees({0, 90, 30})},
      {.name = "iterations 0 keeps the rest pose", .target = {0.3f, -0.9f, 0.2f}, .iterations = 0, .expect = Expect::Rest},
      {.name = "no pole keeps the bend of the passes", .target = {0, -1, 0.3f}, .kneeSide = Vec3(0, 0, 1)},
      {.name = "pole on the right", .target = {0, -1, 0.3f}, .pole = Vec3(1, -0.5f, 0.3f), .kneeSide = Vec3(1, 0, 0)},
      {.name = "pole on the left", .target = {0, -1, 0.3f}, .pole = Vec3(-1, -0.5f, 0.3f), .kneeSide = Vec3(-1, 0, 0)},
      {.name = "pole behind, turned root",
       .target = {0, -1, 0.3f},
       .pole = Vec3(0, -0.5f, -1),
       .kneeSide = Vec3(0, 0, -1),
       .turn = EulerDegrees({10, -60, 0})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RagdollWorld w;
    Chain c = MakeChain({.at = {1, 2, 3}, .turn = k.turn});
    c.solver->Iterations = k.iterations;
    if (k.pole) c.PoleAt(*k.pole);
    c.Aim(k.target);
    c.solver->ResolveIK();

    const Vec3 hip = c.Local(c.hip), knee = c.Local(c.knee), foot = c.Local(c.foot);
    ExpectNear(hip, kHipAt, 1e-4f, "hip");
    EXPECT_NEAR(glm::length(knee - hip), kBone, 1e-3f);
    EXPECT_NEAR(glm::length(foot - knee), kBone, 1e-3f);
    // The written rotations carry each bone's rest offset onto its new direction, so the
    // children sit where they sat in their parents' frames.
    ExpectNear(c.knee->transform().localPosition, kKneeAt - kHipAt, 1e-3f, "knee in the thigh's frame");
    ExpectNear(c.foot->transform().localPosition, kFootAt - kKneeAt, 1e-3f, "foot in the shin's frame");
    switch (k.expect) {
      case Expect::Reach:
        ExpectNear(foot, k.target, 2e-3f, "foot");
        break;
      case Expect::Straight: {
        const Vec3 d = glm::normalize(k.target - hip);
        ExpectNear(knee, hip + d * kBone, 1e-4f, "knee");
        ExpectNear(foot, hip + d * kComplete, 1e-4f, "foot");
        break;
      }
      case Expect::Rest:
        ExpectNear(knee, kKneeAt, 1e-4f, "knee");
        ExpectNear(foot, kFootAt, 1e-4f, "foot");
        break;
    }
    if (k.kneeSide) {
      EXPECT_GT(glm::dot(KneeSide(c), *k.kneeSide), 0.9f);
    }
  }
}

TEST(LegSolver, FootTurnsAsItsTargetTurns) {
  RagdollWorld w;
  Chain c = MakeChain({.at = {0, 2, 0}, .turn = EulerDegrees({0, 30, 0}), .boneTurn = EulerDegrees({15, 0, 5})});
  const Quat foot0 = c.foot->transform().Rotation(), target0 = c.target->transform().Rotation();
  const Quat turned = EulerDegrees({0, 0, 40}) * target0;
  c.target->transform().SetRotation(turned);
  c.Aim({0.2f, -0.9f, 0.3f});
  c.solver->ResolveIK();
  const Quat want = turned * glm::inverse(target0) * foot0;
  EXPECT_GT(std::abs(glm::dot(c.foot->transform().Rotation(), want)), 0.99999f);
}

TEST(LegSolver, SnapBackRestartsFromRestAtOneAndFromThePreviousPoseAtZero) {
  for (float snap : {1.0f, 0.0f}) {
    SCOPED_TRACE(snap);
    RagdollWorld w;
    Chain c = MakeChain();
    c.solver->SnapBackStrength = snap;
    c.PoleAt({1, -0.5f, 0.3f});
    c.Aim({0, -1, 0.3f});
    c.solver->ResolveIK();
    const Vec3 bentKnee = c.Local(c.knee), bentFoot = c.Local(c.foot);
    ASSERT_GT(bentKnee.x, 0.2f);  // bent out toward the pole

    // No passes now: all that moves the chain is the snap back.
    c.solver->Pole = Ref<Object>();
    c.solver->Iterations = 0;
    c.solver->ResolveIK();
    ExpectNear(c.Local(c.knee), snap == 1 ? kKneeAt : bentKnee, 1e-4f, "knee");
    ExpectNear(c.Local(c.foot), snap == 1 ? kFootAt : bentFoot, 1e-4f, "foot");
  }
}

TEST(LegSolver, StopsIteratingOnceTheFootIsWithinDelta) {
  // A loose tolerance ends the passes early, leaving the foot short of the target but within it.
  struct Case {
    float delta;
    float farthest;
  } cases[] = {{0.001f, 0.001f}, {0.2f, 0.2f}};
  float misses[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].delta);
    RagdollWorld w;
    Chain c = MakeChain();
    c.solver->Delta = cases[i].delta;
    c.Aim({0.6f, -0.6f, 0.6f});
    c.solver->ResolveIK();
    misses[i] = glm::length(c.Local(c.foot) - Vec3(0.6f, -0.6f, 0.6f));
    EXPECT_LT(misses[i], cases[i].farthest);
  }
  EXPECT_GT(misses[1], misses[0] + 1e-3f);
}

TEST(LegSolver, SolvesEachFixedStepOnlyWhileActive) {
  RagdollWorld w;
  Chain c = MakeChain();
  c.Aim({0.3f, -0.9f, 0.2f});
  w.Steps(5);
  ExpectNear(c.Local(c.foot), kFootAt, 1e-5f, "inactive foot");
  ExpectNear(c.Local(c.knee), kKneeAt, 1e-5f, "inactive knee");
  c.solver->isActive = true;
  w.Steps(1);
  ExpectNear(c.Local(c.foot), {0.3f, -0.9f, 0.2f}, 2e-3f, "active foot");
}

TEST(LegSolver, WithoutATargetInitMakesOneAtTheFootAndTheChainHolds) {
  RagdollWorld w;
  Chain c = MakeChain();
  Object::Destroy(c.target);
  w.Steps(1);
  c.solver->Target = Ref<Object>();
  c.solver->ResolveIK();  // nothing to reach for: nothing happens
  ASSERT_TRUE(c.solver->Init());
  const Object* made = c.solver->Target.Get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Foot Target");
  ExpectNear(made->transform().Position(), c.foot->transform().Position(), 1e-5f, "new target");
  c.solver->ResolveIK();
  ExpectNear(c.Local(c.knee), kKneeAt, 1e-3f, "knee");
  ExpectNear(c.Local(c.foot), kFootAt, 1e-3f, "foot");
}

TEST(LegSolver, ChainLongerThanItsAncestryIsToldOnceAndStaysOff) {
  RagdollWorld w;
  Chain c = MakeChain();
  LogCapture log;
  c.solver->ChainLength = 3;  // the root has no parent to serve as the chain's root
  c.solver->isActive = true;
  c.Aim({0.3f, -0.9f, 0.2f});
  w.Steps(10);
  EXPECT_EQ(log.Count("The chain value is longer than the ancestor chain!"), 1u);
  ExpectNear(c.Local(c.foot), kFootAt, 1e-5f, "foot");
  // A fitting length builds again on the next step and solves.
  c.solver->ChainLength = 2;
  w.Steps(1);
  ExpectNear(c.Local(c.foot), {0.3f, -0.9f, 0.2f}, 2e-3f, "foot");
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return Finite(Vec3(q.x, q.y, q.z)) && std::isfinite(q.w); }

TEST(LegSolver, DegenerateShapesNeverWriteANonFinitePose) {
  struct Case {
    const char* name;
    Vec3 kneeAt;                 // rest knee, root space
    Vec3 target;                 // root space
    std::optional<Vec3> pole = std::nullopt;
    float snap = 1;
  } cases[] = {
      {"knee on the hip", kHipAt, {0.1f, -0.3f, 0.1f}},
      {"knee on the hip, no snap back", kHipAt, {0.1f, -0.3f, 0.1f}, std::nullopt, 0},
      {"target on the hip", kKneeAt, kHipAt},
      {"target on the hip with a pole", kKneeAt, kHipAt, Vec3(1, 0, 0)},
      {"pole on the hip-foot line", kKneeAt, {0, -1, 0}, Vec3(0, -0.5f, 0)},
      {"pole on the hip", kKneeAt, {0, -1, 0}, kHipAt},
      {"straight chain turned back on itself", {0, -0.625f, 0}, {0, 0.5f, 0}, Vec3(0, 0, 1), 0},
      {"target not finite", kKneeAt, Vec3(std::nanf(""))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RagdollWorld w;
    Chain c = MakeChain({.kneeAt = k.kneeAt});
    c.solver->SnapBackStrength = k.snap;
    if (k.pole) c.PoleAt(*k.pole);
    c.Aim(k.target);
    for (int i = 0; i < 3; ++i) c.solver->ResolveIK();
    for (const Object* o : {c.hip, c.knee, c.foot}) {
      EXPECT_TRUE(Finite(o->transform().Position())) << o->name;
      EXPECT_TRUE(Finite(o->transform().Rotation())) << o->name;
    }
  }
}

TEST(LegSolver, PhysicsModeMovesTheBodiesWhichArriveByTheEndOfTheStep) {
  RagdollWorld w;
  Chain c = MakeChain({.bodies = true});
  const Vec3 goal{0.3f, -0.9f, 0.2f};
  c.Aim(goal);
  c.solver->ResolveIK();
  // Nothing is placed directly: the bodies travel during the step.
  ExpectNear(c.Local(c.foot), kFootAt, 1e-5f, "foot before the step");
  w.physics->world().Step(kFixedStep);
  const Vec3 foot = c.root->transform().InverseTransformPoint(c.foot->GetComponent<Rigidbody>()->position());
  const Vec3 knee = c.root->transform().InverseTransformPoint(c.knee->GetComponent<Rigidbody>()->position());
  ExpectNear(foot, goal, 3e-3f, "foot body");
  EXPECT_NEAR(glm::length(knee), kBone, 3e-3f);
  EXPECT_NEAR(glm::length(c.foot->GetComponent<Rigidbody>()->velocity()), 0, 1e-3f);
}

TEST(LegSolver, PhysicsModeArrivesWhateverTheBodiesWereDoing) {
  // Falling and already flung bodies still end the step at the solved pose.
  RagdollWorld w;
  Chain c = MakeChain({.bodies = true, .gravity = true});
  for (Object* o : {c.hip, c.knee, c.foot}) {
    o->GetComponent<Rigidbody>()->SetVelocity({1, -2, 0.5f});
    o->GetComponent<Rigidbody>()->SetAngularVelocity({0, 4, 0});
  }
  const Vec3 goal{0.3f, -0.9f, 0.2f};
  c.Aim(goal);
  c.solver->ResolveIK();
  w.physics->world().Step(kFixedStep);
  const Vec3 foot = c.root->transform().InverseTransformPoint(c.foot->GetComponent<Rigidbody>()->position());
  const Vec3 hip = c.root->transform().InverseTransformPoint(c.hip->GetComponent<Rigidbody>()->position());
  ExpectNear(foot, goal, 3e-3f, "foot body");
  ExpectNear(hip, kHipAt, 3e-3f, "hip body");
}

TEST(LegSolver, PhysicsModeFootIsStoppedByAWallOnItsWay) {
  // The target slides forward (+z) 1 cm a step to 5 cm past a thin wall across the foot's path,
  // and waits there.
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall ? "wall" : "no wall");
    RagdollWorld w;
    Chain c = MakeChain({.bodies = true});
    c.solver->isActive = true;
    if (wall) {
      Object* block = Object::Create("Wall");
      block->transform().SetPosition(c.root->transform().TransformPoint({0, -0.95f, 0.7f}));
      block->AddComponent<BoxCollider>()->size = {1, 0.3f, 0.04f};
    }
    for (int i = 1; i <= 50; ++i) {
      c.Aim({0, -1, std::min(0.5f + 0.01f * i, 0.75f)});
      w.Steps(1);
    }
    const float z = c.Local(c.foot).z;
    if (wall) {
      EXPECT_LT(z, 0.7f - 0.02f);
    } else {
      EXPECT_GT(z, 0.74f);
    }
  }
}

}  // namespace
}  // namespace rf::test
