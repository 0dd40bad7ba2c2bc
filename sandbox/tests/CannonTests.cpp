// The cannon on a bare world: real physics, frames of 1/64 s (so timers add up exactly), the
// shipped ball template, a spawn point and a ground plane.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/RenderSystem.h"
#include "sandbox/Cannon.h"
#include "sandbox/SandboxTypes.h"

namespace rf {
namespace {

// A power of two, so a float holds it and its small multiples without rounding: 32 of them sum to
// exactly 0.5.
constexpr double kCannonFrame = 1.0 / 64;

// Builds the world anew for each test, with one cannon ready to fire. Tests change the cannon's
// fields after AddComponent and before the first Frames call, which relies on OnStart not having
// run by then.
class CannonWorld : public ::testing::Test {
 protected:
  // Called from the constructor's initializer list, so the types are registered before the engine
  // is constructed.
  static EngineOptions Options() {
    SetLogToStderr(false);
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterSandboxTypes();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_CONTENT_DIR;
    o.fixedStep = static_cast<float>(kCannonFrame);
    return o;
  }

  CannonWorld() : engine_(Options()) {
    InstallPhysics(engine_);
    Object::Create("Ground")->AddComponent<PlaneCollider>();
    spawn_ = Object::Create("Spawn");
    spawn_->transform().SetPosition({0, 2, 0});
    // Facing +x and a little up.
    spawn_->transform().SetRotation(EulerDegrees({-10, 90, 0}));
    cannon_ = Object::Create("Cannon")->AddComponent<Cannon>();
    cannon_->_cannonBallPrefab = Resources::Load<Template>("Sandbox/Ball");
    cannon_->_spawnPoint = spawn_;
    cannon_->_timeInterval = 0.5f;  // 32 frames
  }

  void Frames(int n) { engine_.RunFrames(n, kCannonFrame); }
  // Walks whole hierarchies, so children of a ball count as well.
  size_t ObjectCount() {
    size_t n = 0;
    Scene& s = engine_.ActiveScene();
    for (size_t i = 0; i < s.RootCount(); ++i) s.GetRoot(i)->Walk([&](Object&) { ++n; });
    return n;
  }

  // The captures are declared before the engine, so they exist before it is constructed and
  // outlive its destruction.
  LogCapture log_;
  TraceCapture trace_;
  Engine engine_;
  Object* spawn_ = nullptr;
  Cannon* cannon_ = nullptr;
};

TEST_F(CannonWorld, FiresWhenTheTimerReachesTheIntervalExactly) {
  // The timer reaches 0.5 after 32 frames; the 33rd frame sees it equal and fires.
  Frames(32);
  EXPECT_EQ(cannon_->Shots(), 0);
  Frames(1);
  EXPECT_EQ(cannon_->Shots(), 1);
  // The firing frame resets the timer without adding its own time, so the period is 33 frames and
  // not 32.
  EXPECT_EQ(cannon_->timer, 0);
  Frames(32);
  EXPECT_EQ(cannon_->Shots(), 1);
  Frames(1);
  EXPECT_EQ(cannon_->Shots(), 2);
  const auto shots = trace_.OfType("cannonShot");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1]["frame"].get<long long>() - shots[0]["frame"].get<long long>(), 33);
}

TEST_F(CannonWorld, BallsLeaveAlongTheSpawnForwardAtImpulseOverMassAndTheSixthReusesTheFirst) {
  const Vec3 forward = spawn_->transform().Forward();
  std::vector<Rigidbody*> balls;
  size_t afterFifth = 0;
  for (int shot = 1; shot <= 7; ++shot) {
    SCOPED_TRACE(::testing::Message() << "shot " << shot);
    Frames(33);
    ASSERT_EQ(cannon_->Shots(), shot);
    // Ball counts from the oldest, so the last index is the ball just fired, even once the ring
    // has wrapped. After the sixth shot oldest_ is 1, and Ball(4) reads slot (1 + 4) % 5 = 0, the
    // first ball's slot.
    Rigidbody* ball = cannon_->Ball(cannon_->BallCount() - 1);
    ASSERT_TRUE(ball);
    balls.push_back(ball);
    // An impulse changes velocity by impulse over mass. The ball starts from rest at each shot, so
    // this is its whole velocity, for a reused ball too.
    const Vec3 expected = forward * (cannon_->_launchForce / ball->mass);
    EXPECT_NEAR(glm::length(ball->velocity() - expected), 0, 1e-3f);
    EXPECT_EQ(ball->solverIterations, 8);
    EXPECT_EQ(ball->solverVelocityIterations, 8);
    EXPECT_LE(cannon_->BallCount(), 5u);
    // With five balls out the queue is full, so this count is the baseline for the shots that
    // follow.
    if (shot == 5) afterFifth = ObjectCount();
    if (shot > 5) {
      EXPECT_EQ(ObjectCount(), afterFifth) << "a reused ball adds no object";
    }
  }
  EXPECT_EQ(balls[5], balls[0]);
  EXPECT_EQ(balls[6], balls[1]);
  for (int i = 1; i < 5; ++i) EXPECT_NE(balls[static_cast<size_t>(i)], balls[0]);
  const auto shots = trace_.OfType("cannonShot");
  ASSERT_EQ(shots.size(), 7u);
  // A reused ball keeps the number it was made with, so the sixth and seventh shots report 1 and
  // 2.
  const int numbers[] = {1, 2, 3, 4, 5, 1, 2};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(shots[i]["ball"].get<int>(), numbers[i]);
  EXPECT_NEAR(shots[0]["position"][1].get<float>(), 2.0f, 1e-4f);
}

TEST_F(CannonWorld, AReusedBallIsStoppedAndPutAtTheSpawnPointWithoutTravel) {
  // With a single slot every shot after the first reuses the same ball.
  cannon_->_maxCannonBalls = 1;
  Frames(33);
  Rigidbody* ball = cannon_->Ball(0);
  ASSERT_TRUE(ball);
  // Far off, tumbling and flying away; a light box stands between it and the spawn point.
  ball->transform().SetPosition({-8, 2, 0});
  ball->SetVelocity({-30, 5, 3});
  ball->SetAngularVelocity({20, -7, 4});
  Object* box = Object::Create("Box");
  box->transform().SetPosition({-4, 2, 0});
  auto* boxBody = box->AddComponent<Rigidbody>();
  // Light and free of gravity, so it stays where it is put and even a slight touch would show in
  // its velocity.
  boxBody->SetMass(0.2f);
  boxBody->SetUseGravity(false);
  // Spans x from -4.5 to -3.5 and y from 0.5 to 3.5: clear of the ground and across the straight
  // path from the ball to the spawn point. The ball flies toward -x, away from it, so only a sweep
  // back could hit it.
  box->AddComponent<BoxCollider>()->size = {1, 3, 3};
  // One frame short of the next shot, which leaves the ball in flight until then.
  Frames(32);
  ASSERT_EQ(cannon_->Shots(), 1);
  Frames(1);
  ASSERT_EQ(cannon_->Shots(), 2);
  EXPECT_EQ(cannon_->Ball(0), ball);
  const Vec3 launch = spawn_->transform().Forward() * (cannon_->_launchForce / ball->mass);
  EXPECT_NEAR(glm::length(ball->velocity() - launch), 0, 1e-3f);
  EXPECT_NEAR(glm::length(ball->angularVelocity()), 0, 1e-4f);
  Frames(1);
  // One step from the spawn point along its launch, and the box never touched.
  EXPECT_NEAR(glm::length(ball->position() - (Vec3(0, 2, 0) + launch * float(kCannonFrame))), 0, 0.05f);
  EXPECT_NEAR(glm::length(boxBody->velocity()), 0, 1e-4f);
  EXPECT_NEAR(glm::length(boxBody->position() - Vec3(-4, 2, 0)), 0, 1e-4f);
}

TEST_F(CannonWorld, ABallDestroyedMeanwhileIsMadeAnewInItsTurn) {
  cannon_->_maxCannonBalls = 2;
  Frames(2 * 33);
  ASSERT_EQ(cannon_->BallCount(), 2u);
  // Ball(0) is the oldest, whose slot the third shot takes.
  Object::Destroy(&cannon_->Ball(0)->object());
  Frames(33);
  ASSERT_EQ(cannon_->Shots(), 3);
  EXPECT_EQ(cannon_->BallCount(), 2u);
  // The third shot moved oldest_ to 1, so Ball(1) reads slot (1 + 1) % 2 = 0, where the
  // replacement was put.
  ASSERT_TRUE(cannon_->Ball(1));
  const Vec3 launch = spawn_->transform().Forward() * (cannon_->_launchForce / cannon_->Ball(1)->mass);
  EXPECT_NEAR(glm::length(cannon_->Ball(1)->velocity() - launch), 0, 1e-3f);
  // The replacement is newly made and takes the next number, 3, not the destroyed ball's 1.
  EXPECT_EQ(trace_.OfType("cannonShot").back()["ball"].get<int>(), 3);
}

TEST_F(CannonWorld, AQueueOfNoBallsHoldsOneWithOneLogLine) {
  for (int max : {0, -3}) {
    SCOPED_TRACE(max);
    log_.Clear();
    auto* c = Object::Create("Cannon " + std::to_string(max))->AddComponent<Cannon>();
    c->_cannonBallPrefab = cannon_->_cannonBallPrefab;
    c->_spawnPoint = spawn_;
    c->_timeInterval = 0.5f;
    c->_maxCannonBalls = max;
    // Enough for three shots, so the second and third must reuse the only ball.
    Frames(3 * 33);
    EXPECT_EQ(c->Shots(), 3);
    EXPECT_EQ(c->BallCount(), 1u);
    // OnStart writes the corrected limit back to the field, so firing never sees the original
    // value.
    EXPECT_EQ(c->_maxCannonBalls, 1);
    EXPECT_EQ(log_.Count("_maxCannonBalls is " + std::to_string(max)), 1u);
  }
}

TEST_F(CannonWorld, WithoutABallOrASpawnPointItLogsOnceAndNeverFires) {
  struct Case {
    const char* name;
    bool ball, spawn;
    const char* line;
  };
  const Case cases[] = {{"no ball", false, true, "no _cannonBallPrefab"},
                        {"no spawn point", true, false, "no _spawnPoint"}};
  // The fixture's own cannon would add balls and upset the object counts below.
  cannon_->SetEnabled(false);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.Clear();
    const size_t before = ObjectCount();
    auto* c = Object::Create(k.name)->AddComponent<Cannon>();
    if (k.ball) c->_cannonBallPrefab = cannon_->_cannonBallPrefab;
    if (k.spawn) c->_spawnPoint = spawn_;
    c->_timeInterval = 0.5f;
    Frames(3 * 33);
    EXPECT_EQ(c->Shots(), 0);
    // The one extra object is the cannon itself, so no ball was made.
    EXPECT_EQ(ObjectCount(), before + 1);
    // The line is logged at the start and not at each missed shot, though the interval passes
    // three times.
    EXPECT_EQ(log_.Count(k.line), 1u);
  }
}

}  // namespace
}  // namespace rf
