// The procedural legs on an authored fighter with nested leg bones, on the real physics at
// 60 frames per second: where the feet step, when, and what a faulty template does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "ragdoll/AnimationSystem.h"
#include "ragdoll/IKRigger.h"
#include "ragdoll/VelkinFabric.h"
#include "ragdoll/tests/RagdollWorld.h"
#include "runtime/core/Content.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Guides.h"
#include "runtime/render/RenderFrame.h"

namespace rf::test {
namespace {

constexpr double kFrame = 1.0 / 60;

// Moves its object's carrier over the ground every fixed step and puts "Indicator" ahead of it,
// the way the stick walks the player's fighter.
class Walker : public Component {
  RF_COMPONENT(Walker)
 public:
  Vec3 velocity{0};  // m/s
  static void Describe(TypeBuilder<Walker>&) {}
  void OnFixedStep() override {
    auto* carrier = object().GetComponent<Rigidbody>();
    Object* marker = object().FindChild("Indicator");
    const Vec3 p = transform().Position();
    const float speed = glm::length(velocity);
    const Vec3 move = speed > 0 ? velocity / speed : Vec3(0);
    carrier->MovePosition(p + velocity * Time::FixedDeltaTime());
    if (marker) marker->transform().SetPosition(p + move * std::min(speed, 1.0f) * 0.5f);
  }
};

struct LegWorld {
  RagdollWorld w;
  LegWorld() { Object::Find("Ground")->layer = LayerFromName("Ground"); }

  // The test fighter; `edit` changes the template's copy before it comes alive.
  IKRigger* Spawn(Vec3 at = {0, 0, 0}, Quat turn = Identity(), const std::function<void(Object&)>& edit = {}) {
    auto t = Content::Current().Load<Template>("Fighters/TestLegs");
    EXPECT_TRUE(t);
    if (!t) return nullptr;
    auto copy = Object::CopyDetached(t->Prototype());
    if (edit) edit(*copy);
    fighter = Object::Instantiate(*copy, at, turn);
    return fighter->GetComponent<IKRigger>();
  }
  void Frames(int n, double dt = kFrame) { w.engine.RunFrames(n, dt); }

  Object* fighter = nullptr;
};

Object* Block(Vec3 at, Vec3 size) {
  Object* block = Object::Create("Block");
  block->layer = LayerFromName("Ground");
  block->transform().SetPosition(at);
  block->AddComponent<BoxCollider>()->size = size;
  return block;
}

bool FiniteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 At(const nlohmann::json& p) { return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()}; }

// The ground height straight below (or above) a point, by a ray from high up.
float GroundBelow(Vec3 p) {
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({p.x, 10, p.z}, {0, -1, 0}, hit, 20, LayerMask({"Ground"})));
  return hit.point.y;
}

TEST(LegRigger, StandingStillStepsBothFeetOnceOntoTheGroundThenNever) {
  LegWorld lw;
  TraceCapture trace;
  IKRigger* rig = lw.Spawn({1, 0, 2});
  ASSERT_NE(rig, nullptr);
  lw.Frames(180);

  const auto steps = trace.OfType("legStep");
  ASSERT_EQ(steps.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i]["frame"], steps[0]["frame"]);
    EXPECT_EQ(steps[i]["leg"], i);  // the right leg first
    EXPECT_EQ(steps[i]["side"], i == 0 ? "right" : "left");
    EXPECT_EQ(steps[i]["fighter"], "TestLegs");
    const Vec3 p = At(steps[i]["point"]);
    // On the ground below its own hip (no lead: the marker stands on the fighter).
    EXPECT_NEAR(p.y, 0, 1e-4f);
    EXPECT_NEAR(p.x, 1 + (i == 0 ? 0.1f : -0.1f), 0.03f);
    EXPECT_NEAR(p.z, 2, 0.03f);
    // The foot point has come down onto its committed point and the foot with it.
    EXPECT_LT(glm::distance(rig->FootPoint(i)->transform().Position(), p), 1e-3f);
    EXPECT_LT(glm::distance(rig->Foot(i)->transform().Position(), p), 0.1f);
    EXPECT_TRUE(rig->Planted(i));
  }
  EXPECT_EQ(rig->legsOnGround, 2);
  EXPECT_NEAR(rig->heightAboveGround, 0.5f, 1e-6f);  // authored, kept

  const nlohmann::json report = rig->Report();
  EXPECT_EQ(report["legsOnGround"], 2);
  ASSERT_EQ(report["feet"].size(), 2u);
  EXPECT_EQ(report["feet"][1]["side"], "left");
  EXPECT_LT(glm::distance(At(report["feet"][0]["position"]), At(steps[0]["point"])), 0.1f);
  // The hips sway a little as the body settles; the ground points stay near the committed ones.
  EXPECT_LT(glm::distance(At(report["feet"][0]["target"]), At(report["feet"][0]["committed"])), 0.05f);

  // The foot points stand in the world, outside the fighter, and go with it.
  const Ref<Object> point = rig->FootPoint(1);
  EXPECT_EQ(point->parent(), nullptr);
  Object::Destroy(lw.fighter);
  lw.Frames(1);
  EXPECT_FALSE(point);
}

TEST(LegRigger, AStepTakesSeventeenFramesAtSixtyAndALongFrameLandsItAtOnce) {
  {
    LegWorld lw;
    IKRigger* rig = lw.Spawn();
    ASSERT_NE(rig, nullptr);
    lw.Frames(1);  // both legs commit on the first frame and decay once
    int frames = 1;
    while (!rig->Planted(0) && frames < 100) {
      lw.Frames(1);
      ++frames;
    }
    // (1 - 1/6)^n < 0.05 first at n = 17.
    EXPECT_EQ(frames, 17);
    EXPECT_TRUE(rig->Planted(1));
  }
  // frame time × legSpeed ≥ 1: the progress drops to 0 and the point sits on its landing point.
  LegWorld lw;
  IKRigger* rig = lw.Spawn();
  ASSERT_NE(rig, nullptr);
  lw.Frames(1, 0.2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(rig->LegProgress(i), 0);
    EXPECT_EQ(rig->FootPoint(i)->transform().Position(), rig->currentPositions[i]);
  }
}

// With the rays finding nothing, the ground points keep what a test gives them: a drift of exactly
// the threshold does not start a step, a hair more does; and while the left steps, nothing else
// can, while the right steps only the right can step again.
TEST(LegRigger, StepsOnlyPastTheThresholdAndOnlyWhileTheOtherFootStands) {
  LegWorld lw;
  TraceCapture trace;
  IKRigger* rig = lw.Spawn();
  ASSERT_NE(rig, nullptr);
  lw.Frames(30);
  ASSERT_TRUE(rig->Planted(0) && rig->Planted(1));
  rig->whatIsGround.mask = 0;
  auto drift = [&](int leg, float d) {
    rig->targetPositions[leg] = {0, 0, 0};
    rig->currentPositions[leg] = {d, 0, 0};
  };
  auto stepsNow = [&] {
    const size_t before = trace.OfType("legStep").size();
    lw.Frames(1);
    std::vector<int> legs;
    const auto all = trace.OfType("legStep");
    for (size_t i = before; i < all.size(); ++i) legs.push_back(all[i]["leg"]);
    return legs;
  };
  drift(0, 0.5f);  // exactly the authored threshold
  drift(1, 0.5f);
  EXPECT_TRUE(stepsNow().empty());

  drift(0, 0.5001f);
  drift(1, 0.5001f);
  EXPECT_EQ(stepsNow(), std::vector<int>{0});  // the right first; the left waits for it
  drift(0, 0.6f);
  drift(1, 0.6f);
  EXPECT_EQ(stepsNow(), std::vector<int>{0});  // the right again, still stepping
  drift(1, 0);
  lw.Frames(17);
  drift(0, 0.1f);
  drift(1, 0.6f);
  EXPECT_EQ(stepsNow(), std::vector<int>{1});  // both stood: the left's turn
  drift(0, 0.6f);
  drift(1, 0.6f);
  EXPECT_TRUE(stepsNow().empty());  // the left steps: neither may start
}

TEST(LegRigger, WalkingStepsOneFootAtATimeOntoTheGroundAndOntoARaisedBlock) {
  struct Case {
    const char* name;
    bool block;
    bool physics;  // the solvers move the legs' rigid bodies
    bool still;    // each foot stands still at least half the time
  } cases[] = {{"flat", false, false, true},
               {"raised block", true, false, true},
               // Through the bodies the joints tug the feet about a little while they stand.
               {"raised block, through the bodies", true, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const bool block = k.block;
    LegWorld lw;
    constexpr float kTop = 0.15f;
    if (block) Block({0, kTop / 2, 2.2f}, {2, kTop, 1.2f});
    TraceCapture trace;
    IKRigger* rig = lw.Spawn({0, 0, 0}, Identity(), [&](Object& o) { o.GetComponent<IKRigger>()->physicsBased = k.physics; });
    ASSERT_NE(rig, nullptr);
    lw.fighter->AddComponent<Walker>()->velocity = {0, 0, 1.5f};
    // Steps, not a slide: each foot stands still (under 2 cm a frame) at least half the time.
    int still[2] = {0, 0};
    Vec3 was[2] = {rig->Foot(0)->transform().Position(), rig->Foot(1)->transform().Position()};
    for (int frame = 0; frame < 180; ++frame) {
      lw.Frames(1);
      for (int i = 0; i < 2; ++i) {
        const Vec3 now = rig->Foot(i)->transform().Position();
        if (glm::distance(now, was[i]) < 0.02f) ++still[i];
        was[i] = now;
      }
    }
    if (k.still) {
      EXPECT_GE(still[0], 90);
      EXPECT_GE(still[1], 90);
    }

    // Per frame, who committed; and the rule: a leg steps only while the left is planted, the
    // left only while the right is planted too. A step counts as planted after 17 frames.
    std::map<long long, int> perFrame;
    long long lastRight = -1000, lastLeft = -1000;
    int rights = 0, lefts = 0, onBlock = 0;
    const auto steps = trace.OfType("legStep");
    const long long first = steps.at(0)["frame"];
    for (const auto& s : steps) {
      const long long f = s["frame"];
      const int leg = s["leg"];
      ++perFrame[f];
      if (f != first) {
        EXPECT_GE(f - lastLeft, 17) << "a step at frame " << f << " while the left foot was stepping";
        if (leg == 1) {
          EXPECT_GE(f - lastRight, 17) << "the left foot stepped at frame " << f << " with the right";
        }
        (leg == 0 ? rights : lefts) += 1;
      }
      (leg == 0 ? lastRight : lastLeft) = f;
      const Vec3 p = At(s["point"]);
      EXPECT_NEAR(p.y, GroundBelow(p), 1e-3f) << "frame " << f;
      if (std::abs(p.y - kTop) < 1e-3f) ++onBlock;
    }
    for (auto [f, n] : perFrame) {
      if (f != first) {
        EXPECT_EQ(n, 1) << "frame " << f;
      }
    }
    EXPECT_GE(rights, 3);
    EXPECT_GE(lefts, 3);
    if (block) {
      EXPECT_GE(onBlock, 2);
    }
    // The body went on over its feet: the feet are with it.
    const float z = lw.fighter->transform().Position().z;
    EXPECT_GT(z, 3.5f);
    for (int i = 0; i < 2; ++i) EXPECT_LT(std::abs(rig->Foot(i)->transform().Position().z - z), 1.0f);
  }
}

TEST(LegRigger, TheThresholdIsTheRightChainWhenAuthoredZeroAndTheOffsetStaysInWorldAxes) {
  struct Case {
    const char* name;
    float authored;
    Quat turn;
    Vec3 offset;
  } cases[] = {
      {"derived", 0, Identity(), {0, 0, 0}},
      {"authored", 0.3f, Identity(), {0.25f, 0, 0}},
      {"turned fighter, offset in world axes", 0.3f, EulerDegrees({0, 90, 0}), {0.25f, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LegWorld lw;
    TraceCapture trace;
    IKRigger* rig = lw.Spawn({0, 0, 0}, k.turn, [&](Object& o) {
      o.GetComponent<IKRigger>()->heightAboveGround = k.authored;
      o.GetComponent<IKRigger>()->legTargetOffset = k.offset;
    });
    ASSERT_NE(rig, nullptr);
    lw.Frames(1);
    const float chain = rig->legs[0]->CompleteLength;
    EXPECT_NEAR(chain, 0.42f + std::sqrt(0.48f * 0.48f + 0.04f * 0.04f), 1e-4f);
    EXPECT_NEAR(rig->heightAboveGround, k.authored == 0 ? chain : k.authored, 1e-6f);
    const auto steps = trace.OfType("legStep");
    ASSERT_EQ(steps.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const Vec3 hip = rig->legTargets[i]->transform().Position();
      const Vec3 p = At(steps[i]["point"]);
      EXPECT_NEAR(p.x, hip.x + k.offset.x, 1e-3f);
      EXPECT_NEAR(p.z, hip.z + k.offset.z, 1e-3f);
    }
  }
}

TEST(LegRigger, AfterTurnOffIKThePointsStillStepButTheFeetNoLongerFollow) {
  LegWorld lw;
  TraceCapture trace;
  IKRigger* rig = lw.Spawn();
  ASSERT_NE(rig, nullptr);
  lw.Frames(30);
  rig->TurnOffIK();
  EXPECT_FALSE(rig->legs[0]->isActive);
  EXPECT_FALSE(rig->legs[1]->isActive);
  lw.fighter->AddComponent<Walker>()->velocity = {0, 0, 1.5f};
  float farthest = 0;
  for (int i = 0; i < 60; ++i) {
    lw.Frames(1);
    farthest = std::max(farthest, glm::distance(rig->Foot(0)->transform().Position(),
                                                rig->FootPoint(0)->transform().Position()));
  }
  EXPECT_GT(trace.OfType("legStep").size(), 3u);
  EXPECT_GT(farthest, 0.25f);
}

// What a faulty or unusual template gets: a log line each, and legs that do nothing or only
// the parts that work, never a crash or a non-finite pose.
TEST(LegRigger, FaultyTemplatesAreToldOnceAndLeaveTheLegsFinite) {
  struct Case {
    const char* name;
    std::function<void(Object&)> edit;
    const char* line;  // logged exactly once
    int steps;         // committed steps over the run
  } cases[] = {
      {"legControl clear",
       [](Object& o) { o.GetComponent<IKRigger>()->legControl = false; },
       "TestLegs: IKRigger legControl is off; the legs are left alone", 0},
      {"right foot hung straight under the root: its chain is too long",
       [](Object& o) {
         o.FindChild("Armature/hips/rightUpperLeg/rightLowerLeg/rightFoot")->SetParent(&o);
         auto* animator = o.GetComponent<Animator>();
         auto map = std::make_shared<BoneMap>(*animator->boneMap);
         map->bones.paths[static_cast<int>(HumanBone::RightFoot)] = "rightFoot";
         animator->boneMap = map;
       },
       "The chain value is longer than the ancestor chain!", 1},
      {"no left point in the rig",
       [](Object& o) { o.FindChild("Stabilizer/Legs/LLegPoint")->name = "Gone"; },
       "TestLegs: IKRigger has no rig point \"LLegPoint\"", 1},
      {"no marker while roaming",
       [](Object& o) { o.FindChild("Indicator")->name = "Marker"; },
       "TestLegs: IKRigger has no child \"Indicator\"", 2},
      {"offset not finite",
       [](Object& o) { o.GetComponent<IKRigger>()->legTargetOffset = Vec3(std::nanf("")); },
       nullptr, 2},
      {"leg speed not finite",
       [](Object& o) { o.GetComponent<IKRigger>()->legSpeed = std::nanf(""); },
       nullptr, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LegWorld lw;
    LogCapture log;
    TraceCapture trace;
    IKRigger* rig = lw.Spawn({0, 0, 0}, Identity(), k.edit);
    ASSERT_NE(rig, nullptr);
    lw.Frames(90);
    if (k.line) {
      EXPECT_EQ(log.Count(k.line), 1u) << (log.Lines().empty() ? "" : log.Lines().front());
    }
    EXPECT_EQ(trace.OfType("legStep").size(), size_t(k.steps));
    for (const BodyPart& part : lw.fighter->GetComponent<RagdollSystem>()->bodyParts) {
      EXPECT_TRUE(FiniteVec(part.t->transform().Position())) << part.n;
      EXPECT_TRUE(FiniteVec(part.t->transform().Rotation() * Vec3(1))) << part.n;
    }
  }
}

TEST(LegRigger, GuidesAreQueuedOnlyWhileAWindowShowsThem) {
  LegWorld lw;
  lw.Spawn();
  lw.Frames(2);
  Guides::SetEnabled(true);  // asked for, but no window draws: nothing is queued
  lw.Frames(1);
  EXPECT_EQ(Guides::PendingLines(), 0);
  Guides::SetAvailable(true);
  lw.Frames(1);
  // Per leg: a sphere of three 24-segment circles, a line, and an arrow of a shaft and 4 head lines.
  EXPECT_EQ(Guides::PendingLines(), 2 * (72 + 1 + 5));
  RenderFrame frame;
  Guides::DrawInto(frame);
  EXPECT_GT(frame.Meshes().size(), 100u);  // the committed-to-target line has no length when planted
  EXPECT_EQ(Guides::PendingLines(), 0);
  Guides::SetAvailable(false);
  Guides::SetEnabled(false);
}

TEST(AnimationSync, PairsTheAnimatedBonesWithTheBodyPartsAndRecordsTheRestPose) {
  LegWorld lw;
  IKRigger* rig = lw.Spawn();
  ASSERT_NE(rig, nullptr);
  // An animated skeleton: bare bones at the bone map's paths under "Animated".
  Object* animated = Object::Create("Animated", lw.fighter);
  auto map = Content::Current().Load<BoneMap>("records/Joints/NestedBones");
  ASSERT_TRUE(map);
  for (int i = 0; i < RagdollSystem::kPartCount; ++i) {
    Object* at = animated;
    const std::string& path = map->bones.paths[static_cast<int>(RagdollSystem::kPartBones[i])];
    size_t from = 0;
    while (from <= path.size()) {
      const size_t slash = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, slash - from);
      Object* next = at->FindChild(name);
      at = next ? next : Object::Create(name, at);
      from = slash + 1;
    }
  }
  animated->AddComponent<Animator>()->boneMap = map;
  auto* sync = animated->AddComponent<AnimationSystem>();
  auto* body = lw.fighter->GetComponent<RagdollSystem>();
  const Quat rightHand = body->bodyParts[RagdollSystem::kRightHand].t->transform().localRotation;
  lw.Frames(1);

  ASSERT_EQ(sync->Joints(), &body->bodyParts);
  ASSERT_EQ(sync->InitialJointsRotation().size(), 15u);
  EXPECT_EQ(sync->InitialJointsRotation()[RagdollSystem::kRightHand], rightHand);
  for (int i = 0; i < RagdollSystem::kPartCount; ++i) {
    ASSERT_NE(sync->AnimatedParts[i].Get(), nullptr) << i;
    EXPECT_EQ(sync->AnimatedParts[i]->name, body->bodyParts[i].n) << i;
    EXPECT_NE(sync->AnimatedParts[i].Get(), body->bodyParts[i].g.Get()) << i;
  }

  // The leg sync, run by hand: with the joint's axes along x and y its frame is the identity,
  // so the target is the inverse of the animated turn times the recorded rest rotation.
  const Quat bend = EulerDegrees({30, 0, 0});
  sync->AnimatedParts[9]->transform().localRotation = bend;
  sync->SyncAnimaton();
  const Quat want = glm::inverse(bend) * sync->InitialJointsRotation()[9];
  EXPECT_GT(std::abs(glm::dot(body->bodyParts[9].j->targetRotation, want)), 0.9999f);
}

}  // namespace
}  // namespace rf::test
