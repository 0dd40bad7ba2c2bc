/*
 * Drives PhysicsWorld through small scenes and compares the outcome with closed-form answers or
 * with a second run. Each test builds its own worlds, so bodies, colliders and joints never carry
 * over from one test to the next. The usual path is to create a body, attach colliders to it, add
 * a joint if needed, step at a fixed rate, then read back poses, velocities, queries or events.
 * Contact and trigger lists are read right after a step, inside the stepping loop, so that
 * beginnings can be counted over the whole run. Log output to stderr is shared by the whole
 * process, so the tests that silence it switch it on again at their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/tests/RagdollScene.h"

namespace rf {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kG = 9.81f;

// The body must exist before its collider, since the collider names it through cd.body. Only the
// body's handle is returned; tests that need the collider find it with a ray. Angular drag is zero
// so that spins can be checked against exact values.
BodyId Ball(PhysicsWorld& w, glm::vec3 at, float radius = 0.25f, float mass = 1) {
  BodyDesc bd;
  bd.position = at;
  bd.mass = mass;
  bd.angularDrag = 0;
  const BodyId b = w.CreateBody(bd);
  ColliderDesc cd;
  cd.shape = ShapeType::Sphere;
  cd.radius = radius;
  cd.body = b;
  w.CreateCollider(cd);
  return b;
}

// Leaving cd.body unset is what makes the box static: it belongs to no body, and cd.position is
// then a place in the world.
ColliderId StaticBox(PhysicsWorld& w, glm::vec3 at, glm::vec3 size, int layer = 0) {
  ColliderDesc cd;
  cd.shape = ShapeType::Box;
  cd.size = size;
  cd.position = at;
  cd.layer = layer;
  return w.CreateCollider(cd);
}

void Steps(PhysicsWorld& w, int steps, float dt = kDt) {
  for (int i = 0; i < steps; ++i) w.Step(dt);
}

// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// Rounding can push the dot slightly above 1, where acos gives NaN, hence the clamp. The result is
// unsigned, from 0 to 180.
float AngleDegrees(glm::quat a, glm::quat b) {
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return glm::degrees(2 * std::acos(std::min(1.0f, d)));
}

// ---- fast bodies ----------------------------------------------------------------------------

// A small ball thrown at 12 m/s (20 cm a step) into a thick block: without sweeping it is
// found well inside before the contact pushes it out; swept, it stops at the face.
TEST(PhysicsWorld, AContinuousBodyStopsAtWhatItMeets) {
  for (bool continuous : {false, true}) {
    SCOPED_TRACE(continuous ? "continuous" : "discrete");
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    // The near face is at 1.5 - 0.5 = 1.0. The ball's front starts at 0.13 + 0.06 = 0.19 and
    // advances 0.2 a step, so after four steps it is at 0.99, just short of the face, and a fifth
    // unswept step would put it 0.19 deep.
    const ColliderId block = StaticBox(w, {1.5f, 0, 0}, {1, 1, 1});
    BodyDesc bd;
    bd.position = {0.13f, 0, 0};
    bd.continuous = continuous;
    const BodyId ball = w.CreateBody(bd);
    ColliderDesc cd;
    cd.shape = ShapeType::Sphere;
    cd.radius = 0.06f;
    cd.body = ball;
    const ColliderId ballCollider = w.CreateCollider(cd);
    w.SetVelocity(ball, {12, 0, 0});
    float deepest = 0;
    for (int i = 0; i < 10; ++i) {
      w.Step(kDt);
      // The pair may be reported in either order, so the filter accepts both. The maximum over all
      // steps is kept because a later step can push the ball out again and hide how deep it went.
      deepest = std::max(deepest, w.DeepestPenetration([&](ColliderId a, ColliderId b) {
        return (a == block && b == ballCollider) || (a == ballCollider && b == block);
      }));
    }
    if (continuous) {
      EXPECT_LT(deepest, 0.02f);
    } else {
      EXPECT_GT(deepest, 0.05f) << "the case the sweep is for";
    }
  }
}

// ---- pushes ---------------------------------------------------------------------------------

TEST(PhysicsWorld, FreeFallMatchesHalfGTSquared) {
  // The integrator is symplectic Euler: after n steps of h the drop is g h^2 n (n + 1) / 2,
  // which is 1/n longer than the exact one; at 120 sub-steps a second that is within 1 %.
  for (int subSteps : {1, 2}) {
    SCOPED_TRACE(subSteps);
    PhysicsWorld w;
    const BodyId b = Ball(w, {0, 100, 0});
    for (int i = 0; i < 60; ++i) w.Step(kDt, subSteps);
    // The 60 steps cover one second, so n sub-steps of h = 1/n. With two sub-steps n is 120 and
    // the drop is 9.81 * 121 / 240 = 4.946 m, against 4.905 m for the exact fall.
    const float n = 60.0f * float(subSteps), h = 1.0f / n;
    const float drop = 100 - w.Position(b).y;
    EXPECT_NEAR(drop, kG * h * h * n * (n + 1) / 2, 1e-3f);
    // With a single sub-step the drop is 1/60, about 1.7 %, too long, so the 1 % bound holds just
    // for the finer run.
    if (subSteps == 2) {
      EXPECT_NEAR(drop, 0.5f * kG, 0.01f * 0.5f * kG);
    }
    // Speed gains g * h in each sub-step and so reaches g after one second, however finely the
    // step is divided.
    EXPECT_NEAR(w.Velocity(b).y, -kG, 1e-3f);
  }
}

TEST(PhysicsWorld, VelocityChangeIsExactAtAnyMass) {
  for (float mass : {0.05f, 1.0f, 80.0f, 5000.0f}) {
    SCOPED_TRACE(mass);
    PhysicsWorld w({.gravity = {0, 0, 0}});
    const BodyId b = Ball(w, {0, 0, 0}, 0.25f, mass);
    w.AddForce(b, {3, 1, 0}, ForceMode::VelocityChange);
    // Read before any step: a velocity change shows at once instead of waiting for the next Step.
    // With no gravity and no drag the step that follows must leave it bit for bit the same, so
    // equality is exact here.
    EXPECT_EQ(w.Velocity(b), glm::vec3(3, 1, 0));
    w.Step(kDt);
    EXPECT_EQ(w.Velocity(b), glm::vec3(3, 1, 0));
  }
}

TEST(PhysicsWorld, PushesChangeVelocityByTheirKind) {
  struct Case {
    ForceMode mode;
    float mass;
    glm::vec3 push;
    glm::vec3 expected;  // velocity after one step from rest
  };
  // Force is scaled by dt and divided by mass: 12 N on 2 kg for 1/60 s gives 0.1 m/s. Acceleration
  // is scaled by dt but ignores mass, Impulse is divided by mass without dt (8 / 4 = 2), and
  // VelocityChange uses neither.
  const Case cases[] = {
      {ForceMode::Force, 2, {12, 0, -6}, glm::vec3(12, 0, -6) * kDt / 2.0f},
      {ForceMode::Force, 0.5f, {0, 3, 0}, glm::vec3(0, 3, 0) * kDt / 0.5f},
      {ForceMode::Acceleration, 7, {0, 0, 4}, glm::vec3(0, 0, 4) * kDt},
      {ForceMode::Impulse, 4, {8, 0, 0}, {2, 0, 0}},
      {ForceMode::VelocityChange, 4, {8, 0, 0}, {8, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    PhysicsWorld w({.gravity = {0, 0, 0}});
    const BodyId b = Ball(w, {0, 0, 0}, 0.25f, c.mass);
    w.AddForce(b, c.push, c.mode);
    w.Step(kDt);
    const glm::vec3 v = w.Velocity(b);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-5f);
    // A continuous force lasts one step only.
    w.Step(kDt);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w.Velocity(b)[i], c.expected[i], 1e-5f);
  }
}

TEST(PhysicsWorld, ContinuousForceSpreadsOverSubSteps) {
  PhysicsWorld w({.gravity = {0, 0, 0}});
  const BodyId b = Ball(w, {0, 0, 0}, 0.25f, 3);
  w.AddForce(b, {9, 0, 0});
  w.Step(kDt, 4);
  // The force has to act in all four sub-steps: 9 N on 3 kg for 1/60 s gives 0.05 m/s. Were it
  // dropped after the first sub-step, the result would be a quarter of that, 0.0125.
  EXPECT_NEAR(w.Velocity(b).x, 9 * kDt / 3, 1e-5f);
}

TEST(PhysicsWorld, DragSlowsByItsFactorPerStep) {
  PhysicsWorld w({.gravity = {0, 0, 0}});
  const BodyId b = Ball(w, {0, 0, 0});
  w.SetDrag(b, 1);
  w.SetVelocity(b, {10, 0, 0});
  Steps(w, 60);
  // Drag divides the speed by 1 + drag * dt in each step, which leaves 10 * (60/61)^60 = 3.709
  // m/s. Multiplying by 1 - drag * dt would give about 3.648, so the tolerance tells the two forms
  // apart.
  EXPECT_NEAR(w.Velocity(b).x, 10 * std::pow(1 / (1 + kDt), 60.0f), 1e-3f);
}

TEST(PhysicsWorld, FrozenAxesHoldUnderPushes) {
  PhysicsWorld w;
  const BodyId b = Ball(w, {0, 5, 0});
  // The first mask holds positions and the second holds turns, leaving travel along X and spin
  // about Z. Gravity is on in this world, so the frozen Y has to withstand that as well as the
  // push.
  w.SetFreeze(b, Axes::Y | Axes::Z, Axes::X | Axes::Y);
  w.AddForce(b, {2, 5, 3}, ForceMode::VelocityChange);
  w.AddTorque(b, {4, 4, 4}, ForceMode::VelocityChange);
  Steps(w, 30);
  EXPECT_FLOAT_EQ(w.Position(b).y, 5);
  EXPECT_FLOAT_EQ(w.Position(b).z, 0);
  // The free axis keeps its 2 m/s for 30 steps, half a second, which makes 1 m.
  EXPECT_NEAR(w.Position(b).x, 1, 1e-3f);
  EXPECT_EQ(w.AngularVelocity(b).x, 0);
  EXPECT_EQ(w.AngularVelocity(b).y, 0);
  EXPECT_NEAR(w.AngularVelocity(b).z, 4, 0.1f);
}

// ---- moves ----------------------------------------------------------------------------------

TEST(PhysicsWorld, KinematicMoveTravelsAndPushesOnTheWay) {
  PhysicsWorld w({.gravity = {0, 0, 0}});
  BodyDesc kd;
  kd.kinematic = true;
  const BodyId pusher = w.CreateBody(kd);
  ColliderDesc box;
  box.shape = ShapeType::Box;
  box.size = {0.5f, 0.5f, 0.5f};
  box.body = pusher;
  w.CreateCollider(box);
  const BodyId ball = Ball(w, {1, 0, 0});
  // The targets move 0.05 m a step, which is 3 m/s. The box's front face starts at 0.25 and the
  // ball's near side at 0.75, so they meet around the tenth step and the ball is pushed from there
  // on.
  for (int i = 1; i <= 60; ++i) {
    w.MovePosition(pusher, {i * 0.05f, 0, 0});
    w.Step(kDt);
    ASSERT_NEAR(w.Position(pusher).x, i * 0.05f, 1e-5f);
  }
  // The ball was swept ahead, not tunnelled through.
  EXPECT_GT(w.Position(ball).x, 3.0f);
}

TEST(PhysicsWorld, DynamicMoveArrivesAndKeepsItsOwnVelocity) {
  PhysicsWorld w({.gravity = {0, 0, 0}});
  const BodyId b = Ball(w, {0, 0, 0});
  w.SetVelocity(b, {0, 0, 1});
  // Covering 0.5 m in one step amounts to 30 m/s. That speed must bring the body to its target and
  // then vanish, while the body's own 1 m/s along Z still carries it 1/60 m in the same step.
  w.MovePosition(b, {0.5f, 0, 0});
  w.MoveRotation(b, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  w.Step(kDt);
  EXPECT_NEAR(w.Position(b).x, 0.5f, 1e-4f);
  EXPECT_NEAR(w.Position(b).z, kDt, 1e-4f);
  EXPECT_LT(AngleDegrees(w.Rotation(b), glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))), 0.1f);
  EXPECT_NEAR(w.Velocity(b).x, 0, 1e-4f);
  EXPECT_NEAR(w.Velocity(b).z, 1, 1e-4f);
  EXPECT_NEAR(glm::length(w.AngularVelocity(b)), 0, 1e-3f);
}

// ---- joints ---------------------------------------------------------------------------------

// A rod hanging from the world by a joint at its origin, gravity off.
struct Rod {
  PhysicsWorld world{PhysicsSettings{.gravity = {0, 0, 0}}};
  BodyId body;
  JointId joint;
  // The description is taken by value because the body it refers to is created here and filled in
  // just before the joint is made. No connected body is set by Rod, so the joint ties the rod to
  // the world.
  explicit Rod(JointDesc jd, float mass = 2) {
    BodyDesc bd;
    bd.mass = mass;
    bd.angularDrag = 0;
    body = world.CreateBody(bd);
    ColliderDesc cd;
    cd.shape = ShapeType::Capsule;
    cd.radius = 0.05f;
    cd.height = 0.6f;
    // The capsule's centre is 0.3 m along +Y from the body's origin, where the joint sits. The
    // centre of mass is therefore off the anchor, and turning the rod makes the joint work to hold
    // its point.
    cd.position = {0, 0.3f, 0};
    cd.body = body;
    world.CreateCollider(cd);
    jd.body = body;
    joint = world.CreateJoint(jd);
  }
};

TEST(PhysicsWorld, DrivenJointSettlesToItsTarget) {
  // An infinite maximum force leaves the drive unbounded, so the spring and damper alone decide
  // where the rod settles.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    glm::quat target;
  };
  const Case cases[] = {
      {"twist", glm::angleAxis(glm::radians(35.0f), glm::vec3(1, 0, 0))},
      {"swing", glm::angleAxis(glm::radians(-25.0f), glm::vec3(0, 0, 1))},
      {"both", glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 1, 0.5f)))},
      {"unnormalised", glm::quat(1, 0, -0.3f, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JointDesc jd;
    jd.angularXDrive = {200, 10, inf};
    jd.angularYZDrive = {200, 10, inf};
    jd.targetRotation = c.target;
    Rod rod(jd);
    Steps(rod.world, 240);
    // JointRotation reads as the inverse of targetRotation, hence the conjugate. The target need
    // not be of unit length: (1, 0, -0.3, 0) has length 1.044 and stands for a turn of 2 *
    // atan(0.3), about 33.4 degrees.
    const glm::quat goal = glm::conjugate(glm::normalize(c.target));
    EXPECT_LT(AngleDegrees(rod.world.JointRotation(rod.joint), goal), 0.5f);
    EXPECT_LT(glm::length(rod.world.AngularVelocity(rod.body)), 1e-2f);
    // The anchor stayed on the world point.
    EXPECT_LT(glm::length(rod.world.Position(rod.body)), 1e-3f);
  }
}

TEST(PhysicsWorld, StiffDriveOnALightBodyStaysStable) {
  JointDesc jd;
  // An explicit spring this stiff on a body of 10 g would overshoot further with each step and
  // blow up at this step length. Settling within half a degree shows that the drive stays stable
  // far beyond that point.
  jd.angularXDrive = {1e6f, 1e3f, std::numeric_limits<float>::infinity()};
  jd.angularYZDrive = jd.angularXDrive;
  jd.targetRotation = glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0));
  Rod rod(jd, 0.01f);
  Steps(rod.world, 60);
  EXPECT_LT(AngleDegrees(rod.world.JointRotation(rod.joint), glm::conjugate(jd.targetRotation)), 0.5f);
}

TEST(PhysicsWorld, DamperOnlyDriveOnlySlows) {
  // Spring 0, damper 1: the spin decays as the backward-Euler step of I w' = -d w, and the rod
  // is not pulled back toward its start.
  JointDesc jd;
  jd.angularXDrive = {0, 1, std::numeric_limits<float>::infinity()};
  jd.angularYZDrive = jd.angularXDrive;
  Rod rod(jd);
  // Tumble about the joint's X, across the rod.
  rod.world.SetAngularVelocity(rod.body, {6, 0, 0});
  float previous = 6;
  for (int i = 0; i < 120; ++i) {
    rod.world.Step(kDt);
    const float now = rod.world.AngularVelocity(rod.body).x;
    // The spin must shrink in every step without reaching zero or changing sign; a change of sign
    // would mean that the damper overshoots.
    ASSERT_GT(now, 0);
    ASSERT_LT(now, previous);
    previous = now;
  }
  const float turned = AngleDegrees(rod.world.JointRotation(rod.joint), glm::quat(1, 0, 0, 0));
  EXPECT_GT(turned, 15.0f);
  // Nothing pulls it back.
  Steps(rod.world, 60);
  // The comparison allows equality because by now the spin may be too small to turn the rod
  // measurably. A smaller angle than before would reveal a spring pulling it back.
  EXPECT_GE(AngleDegrees(rod.world.JointRotation(rod.joint), glm::quat(1, 0, 0, 0)), turned);
}

TEST(PhysicsWorld, MaximumForceBoundsTheDrive) {
  JointDesc jd;
  jd.angularXDrive = {1e5f, 100, 0.5f};
  jd.angularYZDrive = jd.angularXDrive;
  jd.targetRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  Rod rod(jd);
  rod.world.Step(kDt);
  // A torque of 0.5 N*m for one step: the spin it gives is 0.5 * dt / I about X.
  const float w = glm::length(rod.world.AngularVelocity(rod.body));
  EXPECT_GT(w, 0);
  // About its end the rod's inertia is near 2 * 0.6^2 / 3 = 0.24 kg m^2, so 0.5 N*m over 1/60 s
  // gives roughly 0.035 rad/s. An unbounded drive chasing 90 degrees would give a spin far above
  // this limit.
  EXPECT_LT(w, 0.1f);
}

TEST(PhysicsWorld, LockedAxesStayLockedUnderLoad) {
  // A hinge about the joint's X: the other two turns and the anchor are locked.
  JointDesc jd;
  jd.angularXMotion = JointMotion::Free;
  jd.angularYMotion = JointMotion::Locked;
  jd.angularZMotion = JointMotion::Locked;
  Rod rod(jd, 3);
  for (int i = 0; i < 120; ++i) {
    // Loads of a few g on the rod, and a spin about the free axis.
    rod.world.AddTorque(rod.body, {1, 10, 10});
    rod.world.AddForce(rod.body, {60, 0, -40});
    rod.world.Step(kDt);
  }
  const glm::quat q = rod.world.JointRotation(rod.joint);
  // Only a turn about X is left.
  EXPECT_LT(std::fabs(q.y), 1e-3f);
  // A pure turn about X has zero y and z parts, so these two measure what leaks through the locks;
  // 1e-3 is about 0.11 degrees.
  EXPECT_LT(std::fabs(q.z), 1e-3f);
  // The rod must really have turned about its free axis, or the checks on y and z would pass on a
  // rod that never moved.
  EXPECT_GT(std::fabs(q.x), 0.1f);
  EXPECT_LT(glm::length(rod.world.Position(rod.body)), 0.01f);
}

TEST(PhysicsWorld, AngularLimitsHold) {
  JointDesc jd;
  jd.angularXMotion = JointMotion::Limited;
  // The limits are in degrees and deliberately uneven, so that swapped or mirrored limits would
  // show. Each sign of the torque drives the rod against one of them.
  jd.lowAngularXLimit = -10;
  jd.highAngularXLimit = 20;
  jd.angularYMotion = JointMotion::Locked;
  jd.angularZMotion = JointMotion::Locked;
  for (float torque : {30.0f, -30.0f}) {
    SCOPED_TRACE(torque);
    Rod rod(jd);
    for (int i = 0; i < 120; ++i) {
      rod.world.AddTorque(rod.body, {torque, 0, 0});
      rod.world.Step(kDt);
    }
    const glm::quat q = rod.world.JointRotation(rod.joint);
    // With Y and Z locked the rotation is a turn about X, so atan2 of x and w gives half of it
    // with its sign. AngleDegrees would not do here, since it cannot tell -10 from 10.
    const float twist = glm::degrees(2 * std::atan2(q.x, q.w));
    EXPECT_NEAR(twist, torque > 0 ? 20.0f : -10.0f, 1.5f);
  }
}

TEST(PhysicsWorld, ProjectionSnapsAStretchedJointBack) {
  JointDesc jd;
  jd.projectionMode = JointProjection::PositionAndRotation;
  jd.projectionDistance = 0.05f;
  Rod rod(jd);
  // The pose is set directly, which puts the body 1 m from its anchor, twenty times the projection
  // distance. A single step must bring the error down to that distance.
  rod.world.SetPose(rod.body, {1, 0, 0}, glm::quat(1, 0, 0, 0));
  rod.world.Step(kDt);
  EXPECT_LE(glm::length(rod.world.Position(rod.body)), 0.05f + 1e-4f);
}

// ---- contacts and triggers ------------------------------------------------------------------

TEST(PhysicsWorld, ContactBeginsOncePerTouchWithTheImpactSpeed) {
  PhysicsWorld w;
  const ColliderId ground = testing::BuildGround(w);
  const float height = 1.25f;
  const BodyId ball = Ball(w, {0, 0.25f + height, 0});
  // The fall takes about half a second, or 30 steps. The remaining 90 see the ball lying on the
  // ground, where a lasting contact must not count as a new beginning.
  int begins = 0;
  float speed = 0;
  for (int i = 0; i < 120; ++i) {
    w.Step(kDt);
    for (const ContactEvent& e : w.ContactBegins()) {
      ++begins;
      EXPECT_TRUE(e.colliderA == ground || e.colliderB == ground);
      EXPECT_TRUE(e.bodyA == ball || e.bodyB == ball);
      speed = glm::length(e.relativeVelocity);
      // The normal points from B to A; the ball's side moves into the ground.
      const float sign = e.bodyA == ball ? 1.0f : -1.0f;
      // The relative velocity is that of A minus that of B. Flipping it when the ball is B gives
      // the ball's motion toward the ground in both orders.
      EXPECT_LT(glm::dot(e.relativeVelocity * sign, glm::vec3(0, 1, 0)), 0);
    }
  }
  EXPECT_EQ(begins, 1);
  // The impact speed is sqrt(2 * 9.81 * 1.25) = 4.95 m/s. Contact is found at step boundaries, and
  // each step adds 0.16 m/s of gravity, so one and a half steps of gain are allowed.
  EXPECT_NEAR(speed, std::sqrt(2 * kG * height), kG * kDt * 1.5f);

  // Lifted off and dropped again: a second touch.
  w.SetPose(ball, {0, 1, 0}, glm::quat(1, 0, 0, 0));
  w.SetVelocity(ball, {0, 0, 0});
  // From a height of 1 m the ball has 0.75 m to fall, about 0.4 s, so 90 steps cover the touch and
  // some time at rest afterwards.
  for (int i = 0; i < 90; ++i) {
    w.Step(kDt);
    begins += int(w.ContactBegins().size());
  }
  EXPECT_EQ(begins, 2);
}

TEST(PhysicsWorld, TriggerReportsEntryAndMakesNoContact) {
  PhysicsWorld w;
  ColliderDesc td;
  td.shape = ShapeType::Box;
  td.size = {2, 0.5f, 2};
  td.position = {0, 2, 0};
  td.isTrigger = true;
  const ColliderId trigger = w.CreateCollider(td);
  const BodyId ball = Ball(w, {0, 4, 0});
  // The ball stays inside the trigger for several steps, yet entry has to be reported in the first
  // of them only.
  int entries = 0;
  for (int i = 0; i < 60; ++i) {
    w.Step(kDt);
    for (const TriggerEvent& e : w.TriggerEnters()) {
      ++entries;
      EXPECT_EQ(e.trigger, trigger);
      EXPECT_EQ(e.otherBody, ball);
    }
    EXPECT_TRUE(w.ContactBegins().empty());
  }
  EXPECT_EQ(entries, 1);
  EXPECT_LT(w.Position(ball).y, 0);  // fell through
}

TEST(PhysicsWorld, IgnoredPairsPassThrough) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    PhysicsWorld w;
    // The top of the floor is at 0.1, so a ball of radius 0.25 comes to rest with its centre at
    // 0.35.
    const ColliderId floor = StaticBox(w, {0, 0, 0}, {4, 0.2f, 4});
    const BodyId ball = Ball(w, {0, 1, 0});
    // A second ball on the same floor is the control: the rule belongs to a pair of colliders, so
    // this one must land in both runs.
    const BodyId other = Ball(w, {1, 1, 0});
    ColliderId ballCollider;
    // The ball's collider is the only one on it; find it by a ray from above.
    ballCollider = w.Raycast({0, 3, 0}, {0, -1, 0}, 5)->collider;
    w.IgnoreCollision(ballCollider, floor, ignore);
    // The pair is asked for in the opposite order to the one it was set in, because the rule has
    // no direction.
    EXPECT_EQ(w.IsIgnoringCollision(floor, ballCollider), ignore);
    Steps(w, 60);
    if (ignore) {
      EXPECT_LT(w.Position(ball).y, -1);
    } else {
      EXPECT_NEAR(w.Position(ball).y, 0.35f, 0.02f);
    }
    EXPECT_NEAR(w.Position(other).y, 0.35f, 0.02f);  // untouched by the rule
  }
}

TEST(PhysicsWorld, IgnoringWhileTouchingDropsTheContact) {
  PhysicsWorld w;
  const ColliderId floor = StaticBox(w, {0, 0, 0}, {4, 0.2f, 4});
  // The centre starts 1 cm above its resting height of 0.35, so the ball is already lying on the
  // floor when the pair is ignored. The contact that exists by then must go too, or the ball would
  // stay up.
  const BodyId ball = Ball(w, {0, 0.36f, 0});
  Steps(w, 30);
  const ColliderId ballCollider = w.Raycast({0, 3, 0}, {0, -1, 0}, 5)->collider;
  w.IgnoreCollision(ballCollider, floor);
  Steps(w, 30);
  EXPECT_LT(w.Position(ball).y, 0);
  w.IgnoreCollision(ballCollider, floor, false);
  EXPECT_FALSE(w.IsIgnoringCollision(ballCollider, floor));
}

// ---- queries --------------------------------------------------------------------------------

TEST(PhysicsWorld, RayFindsTheHitPointOnTheMask) {
  PhysicsWorld w;
  const int ground = 8, other = 3;
  // The top face is at 0.5 + 0.5 = 1.0, so a ray starting at y = 5 travels 4 m to reach it.
  const ColliderId box = StaticBox(w, {0, 0.5f, 0}, {2, 1, 2}, ground);
  StaticBox(w, {0, 3, 0}, {1, 0.2f, 1}, other);  // in the way, on another layer
  ColliderDesc td;
  td.shape = ShapeType::Sphere;
  td.radius = 0.3f;
  // The trigger lies right on the ray, above the box and on the same layer, so the mask cannot
  // exclude it; only its being a trigger keeps it out of the result.
  td.position = {0.3f, 2, 0.2f};
  td.isTrigger = true;
  td.layer = ground;
  w.CreateCollider(td);  // a trigger, skipped

  const auto hit = w.Raycast({0.3f, 5, 0.2f}, {0, -1, 0}, 50, 1u << ground);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, box);
  // A static collider has no body, so the hit carries an empty body handle.
  EXPECT_FALSE(bool(hit->body));
  EXPECT_NEAR(hit->point.x, 0.3f, 1e-4f);
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 0.2f, 1e-4f);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);

  // Without a mask the slab on the other layer is met first, at 3 + 0.1 = 3.1.
  EXPECT_NEAR(w.Raycast({0.3f, 5, 0.2f}, {0, -1, 0}, 50)->point.y, 3.1f, 1e-3f);
  // The box is 4 m away, beyond this ray's reach of 3.5. The trigger's top at 2.3 is within reach,
  // so a miss also shows that triggers are skipped.
  EXPECT_FALSE(w.Raycast({0.3f, 5, 0.2f}, {0, -1, 0}, 3.5f, 1u << ground).has_value());
  EXPECT_FALSE(w.Raycast({5, 5, 0}, {0, -1, 0}, 50).has_value());
}

TEST(PhysicsWorld, TriangleMeshGroundHoldsBodiesAndAnswersRays) {
  PhysicsWorld w;
  ColliderDesc mesh;
  mesh.shape = ShapeType::Mesh;
  mesh.vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
  // Both triangles are wound counter-clockwise as seen from above, so their normals point up,
  // toward the ball and the rays.
  mesh.indices = {0, 2, 1, 0, 3, 2};
  mesh.position = {0, 0.5f, 0};
  mesh.layer = 8;
  const ColliderId ground = w.CreateCollider(mesh);
  // The two triangles share the diagonal where x equals z, and the ball comes down exactly on it.
  // Touching both at once must still count as one contact, because begins are counted per pair of
  // colliders.
  const BodyId ball = Ball(w, {0.5f, 2, 0.5f});
  int begins = 0;
  for (int i = 0; i < 90; ++i) {
    w.Step(kDt);
    for (const ContactEvent& e : w.ContactBegins()) {
      ++begins;
      EXPECT_TRUE(e.colliderA == ground || e.colliderB == ground);
    }
  }
  EXPECT_EQ(begins, 1);
  // The mesh is raised by its position to y = 0.5, and the ball's radius of 0.25 goes on top.
  EXPECT_NEAR(w.Position(ball).y, 0.75f, 0.02f);
  const auto hit = w.Raycast({-1, 3, 1}, {0, -1, 0}, 10, 1u << 8);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, ground);
  EXPECT_NEAR(hit->point.y, 0.5f, 1e-4f);
  EXPECT_TRUE(w.CheckSphere({-1, 0.6f, 1}, 0.2f, 1u << 8));
}

TEST(PhysicsWorld, RaySeesBodiesWhereTheStepLeftThem) {
  PhysicsWorld w({.gravity = {0, 0, 0}});
  const BodyId ball = Ball(w, {0, 0, 0});
  w.SetVelocity(ball, {60, 0, 0});
  w.Step(kDt);
  // At 60 m/s one step carries the ball exactly 1 m, so a ray at x = 1 hits it only if queries see
  // the pose after the step.
  const auto hit = w.Raycast({1, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, ball);
  EXPECT_NEAR(hit->point.y, 0.25f, 1e-3f);
}

TEST(PhysicsWorld, SphereOverlapHonoursTheMask) {
  PhysicsWorld w;
  const ColliderId a = StaticBox(w, {0, 0, 0}, {1, 1, 1}, 8);
  const ColliderId b = StaticBox(w, {1.5f, 0, 0}, {1, 1, 1}, 2);
  EXPECT_TRUE(w.CheckSphere({0, 0.7f, 0}, 0.3f, 1u << 8));
  // The box ends at y = 0.5. A sphere of radius 0.3 centred at 0.7 reaches down to 0.4 and
  // overlaps it, while one centred at 0.9 stops at 0.6.
  EXPECT_FALSE(w.CheckSphere({0, 0.9f, 0}, 0.3f, 1u << 8));
  EXPECT_FALSE(w.CheckSphere({0, 0.7f, 0}, 0.3f, 1u << 2));
  std::vector<ColliderId> found;
  // The sphere spans 0.25 to 1.25 along X and so reaches both boxes, whose facing sides are at 0.5
  // and 1.0. The checks below also fix the order of the results.
  w.OverlapSphere({0.75f, 0, 0}, 0.5f, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], a);
  EXPECT_EQ(found[1], b);
  // The same vector is passed again with two entries still in it; ending with one shows that the
  // call replaces its contents and does not append.
  w.OverlapSphere({0.75f, 0, 0}, 0.5f, found, 1u << 2);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], b);
}

// A body of two parts on two layers: a query for one layer finds that part through the other.
TEST(PhysicsWorld, QueriesForOneLayerPassThroughABodysPartsOnOthers) {
  PhysicsWorld w;
  BodyDesc bd;
  bd.useGravity = false;
  const BodyId b = w.CreateBody(bd);
  auto part = [&](float y, int layer) {
    ColliderDesc cd;
    cd.body = b;
    cd.position = {0, y, 0};
    cd.layer = layer;
    return w.CreateCollider(cd);
  };
  const ColliderId upper = part(2, 3), lower = part(0, 8);
  // An empty collider handle stands for an expected miss, as on layer 5, where there is no part.
  // The lower part lies straight under the upper one, so the first case has to look past the upper
  // part to find it.
  const struct {
    unsigned mask;
    ColliderId hit;
    float top;
  } cases[] = {{1u << 8, lower, 0.5f}, {1u << 3, upper, 2.5f}, {kAllLayers, upper, 2.5f}, {1u << 5, {}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    const auto hit = w.Raycast({0, 10, 0}, {0, -1, 0}, 20, c.mask);
    ASSERT_EQ(hit.has_value(), bool(c.hit));
    if (!hit) continue;
    EXPECT_EQ(hit->collider, c.hit);
    EXPECT_NEAR(hit->point.y, c.top, 1e-3f);
  }
  // The mask applies to the part that is touched and not to the body as a whole: a sphere inside
  // the lower part finds nothing when it asks for the upper part's layer.
  EXPECT_TRUE(w.CheckSphere({0, 0, 0}, 0.2f, 1u << 8));
  EXPECT_FALSE(w.CheckSphere({0, 0, 0}, 0.2f, 1u << 3));
  EXPECT_FALSE(w.CheckSphere({0, 2, 0}, 0.2f, 1u << 8));
}

// ---- shapes of several colliders ------------------------------------------------------------

TEST(PhysicsWorld, ColliderChangesOnABodyShowInTheNextQuery) {
  PhysicsWorld w;
  BodyDesc bd;
  bd.useGravity = false;
  const BodyId b = w.CreateBody(bd);
  auto box = [&](float x) {
    ColliderDesc cd;
    cd.shape = ShapeType::Box;
    cd.body = b;
    cd.position = {x, 0, 0};
    return w.CreateCollider(cd);
  };
  const ColliderId left = box(-2), middle = box(0), right = box(2);
  // A miss is reported as -1, which cannot be mistaken for a hit, since the tops of the boxes are
  // above zero.
  auto topAt = [&](float x) {
    const auto hit = w.Raycast({x, 10, 0}, {0, -1, 0}, 20);
    return hit ? hit->point.y : -1.0f;
  };
  EXPECT_NEAR(w.WorldCenterOfMass(b).x, 0, 1e-5f);
  w.DestroyCollider(left);
  // With the left box gone, equal boxes at 0 and 2 remain and the centre of mass moves to 1. It is
  // read with no step between, so the change has to take effect at once.
  EXPECT_NEAR(w.WorldCenterOfMass(b).x, 1, 1e-5f);
  EXPECT_EQ(topAt(-2), -1.0f);
  w.SetColliderSize(right, glm::vec3(3), 0, 0);
  // Volumes 1 and 27: the centre moves toward the big box.
  EXPECT_NEAR(w.WorldCenterOfMass(b).x, 2.0f * 27 / 28, 1e-4f);
  EXPECT_NEAR(topAt(2), 1.5f, 1e-3f);
  w.SetEnabled(middle, false);
  // The big box spans 0.5 to 3.5 along X, so once the middle box is disabled nothing lies under x
  // = 0.
  EXPECT_EQ(topAt(0), -1.0f);
  EXPECT_NEAR(w.WorldCenterOfMass(b).x, 2, 1e-5f);
  Steps(w, 5);
  EXPECT_NEAR(w.Position(b).x, 0, 1e-5f) << "the body's origin stays put through the rebuilds";
  // A destroyed body leaves its colliders standing where they were.
  w.DestroyBody(b);
  EXPECT_NEAR(topAt(2), 1.5f, 1e-3f);
  // Disabling a collider is not destroying it: its handle stays valid, unlike that of the left
  // box.
  EXPECT_TRUE(w.IsValid(middle));
  EXPECT_FALSE(w.IsValid(left));
}

// ---- handles, guard, determinism ------------------------------------------------------------

TEST(PhysicsWorld, StaleHandlesReadAsEmpty) {
  PhysicsWorld w;
  const BodyId b = Ball(w, {0, 2, 0});
  const ColliderId c = w.Raycast({0, 5, 0}, {0, -1, 0}, 10)->collider;
  w.DestroyBody(b);
  EXPECT_FALSE(w.IsValid(b));
  EXPECT_EQ(w.Position(b), glm::vec3(0));
  w.AddForce(b, {1, 0, 0}, ForceMode::Impulse);  // ignored
  // Its collider stays, static, where the body was.
  EXPECT_TRUE(w.IsValid(c));
  EXPECT_FALSE(bool(w.BodyOf(c)));
  w.DestroyCollider(c);
  EXPECT_FALSE(w.IsValid(c));
  const BodyId again = Ball(w, {0, 0, 0});
  // The new body takes the freed slot and gets the same index, so the index alone cannot tell the
  // two handles apart. The old one must still read as invalid.
  EXPECT_EQ(again.index, b.index);
  EXPECT_FALSE(w.IsValid(b));
  EXPECT_TRUE(w.IsValid(again));
  Steps(w, 2);
}

TEST(PhysicsWorld, NonFiniteBodyIsPutBackAndLogged) {
  SetLogToStderr(false);
  PhysicsWorld w;
  testing::BuildGround(w);
  const BodyId b = Ball(w, {0, 2, 0});
  const BodyId neighbour = Ball(w, {0.3f, 2.6f, 0});
  Steps(w, 10);
  // Taken after the last good step and just before the bad velocity is set, so it is exactly the
  // pose that the world has to restore.
  const glm::vec3 good = w.Position(b);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LogCapture log;
  w.SetVelocity(b, {nan, 0, 0});
  w.Step(kDt);
  EXPECT_EQ(w.Position(b), good);
  EXPECT_TRUE(std::isfinite(w.Velocity(b).x));
  EXPECT_TRUE(log.Contains("non-finite"));
  // The world goes on unharmed.
  Steps(w, 120);
  EXPECT_NEAR(w.Position(b).y, 0.25f, 0.02f);
  EXPECT_TRUE(std::isfinite(w.Position(neighbour).x));
  SetLogToStderr(true);
}

// A faulty behaviour that pushes a non-finite velocity every `every` steps.
TEST(PhysicsWorld, ABodyThatKeepsGoingNonFiniteIsLoggedOnceAndFrozen) {
  struct Case {
    const char* name;
    int every;         // steps between the bad pushes
    bool frozen;       // expected at the end
    size_t restores;   // "put back" lines expected
  };
  // The outcome depends on how far apart the failures are. A second one 30 steps after the first
  // freezes the body, leaving one "put back" line and one "frozen" line. At 200 steps apart each
  // failure is treated as a new one, which gives three restores and no freeze.
  const Case cases[] = {
      {"every step", 1, true, 1},
      {"twice, close together", 30, true, 1},
      {"now and then", 200, false, 3},
  };
  SetLogToStderr(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    testing::BuildGround(w);
    const BodyId b = Ball(w, {0, 2, 0});
    const BodyId neighbour = Ball(w, {1, 2, 0});
    Steps(w, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    glm::vec3 lastGood = w.Position(b);
    // For the spaced cases the bad pushes fall on steps 0, every and 2 * every, followed by one
    // more interval without any. With 200 that leaves the ball enough time to land and come to
    // rest.
    const int steps = c.every == 1 ? 600 : 3 * c.every;
    for (int i = 0; i < steps; ++i) {
      if (i % c.every == 0 && (c.every == 1 || i < 2 * c.every + 1)) {
        // Recorded just before the push and only until the body is frozen, so it ends as the last
        // finite position before the failure that froze it.
        if (!w.IsFrozen(b)) lastGood = w.Position(b);
        w.SetVelocity(b, {nan, 0, 0});
        w.AddForce(b, {0, nan, 0}, ForceMode::Impulse);
      }
      w.Step(kDt);
      ASSERT_TRUE(std::isfinite(w.Position(b).x));
    }
    EXPECT_EQ(log.Count("put back"), c.restores);
    EXPECT_EQ(log.Count("frozen"), c.frozen ? 1u : 0u);
    EXPECT_EQ(w.IsFrozen(b), c.frozen);
    if (c.frozen) {
      // Held where it last was finite, still and no longer pushed about.
      EXPECT_EQ(w.Position(b), lastGood);
      EXPECT_EQ(w.Velocity(b), glm::vec3(0));
      // Pushes and velocities given to a frozen body must have no effect, even when they are
      // finite.
      w.AddForce(b, {0, 10, 0}, ForceMode::VelocityChange);
      w.SetVelocity(b, {5, 0, 0});
      Steps(w, 10);
      EXPECT_EQ(w.Position(b), lastGood);
    } else {
      EXPECT_NEAR(w.Position(b).y, 0.25f, 0.02f);
    }
    // The rest of the world goes on.
    EXPECT_NEAR(w.Position(neighbour).y, 0.25f, 0.02f);
    EXPECT_FALSE(w.IsFrozen(neighbour));
  }
  SetLogToStderr(true);
}

// Returns the hash of the final state and the speed of the fastest part. Two calls can match only
// if everything is created and pushed in the same order, so the scene uses no random or outside
// input.
std::pair<uint64_t, float> RunRagdolls(int steps) {
  PhysicsWorld w;
  testing::BuildGround(w);
  std::vector<testing::Ragdoll> dolls;
  // Two rows of five, 2 m apart. The hands reach 0.86 m to each side, so neighbours start without
  // touching.
  for (int i = 0; i < 10; ++i) dolls.push_back(testing::BuildRagdoll(w, {float(i % 5) * 2, 0, float(i / 5) * 2}));
  // Some stir, so the run is not trivially at rest.
  w.AddForce(dolls[3].bodies[14], {0, 0, 5}, ForceMode::VelocityChange);
  // Joint 0 ties the hips to the world, so this target turns the whole doll, by 2 * atan(0.3) or
  // about 33 degrees.
  w.SetTargetRotation(dolls[7].joints[0], glm::quat(1, 0, 0.3f, 0));
  for (int i = 0; i < steps; ++i) w.Step(kDt);
  float fastest = 0;
  for (const auto& d : dolls)
    for (BodyId b : d.bodies) fastest = std::max(fastest, glm::length(w.Velocity(b)));
  return {w.StateHash(), fastest};
}

TEST(PhysicsWorld, TenRagdollsRunTheSameTwiceAndComeToRest) {
  const auto first = RunRagdolls(1000);
  const auto second = RunRagdolls(1000);
  // The hashes must be equal, not merely close. They come from two runs in the same process and
  // not from a stored value, so a change in the solver does not break the test as long as it stays
  // repeatable.
  EXPECT_EQ(first.first, second.first);
  // Neither exploding nor jittering at rest.
  EXPECT_LT(first.second, 0.05f);
}

// Mean angle in degrees of each part of the ragdoll from its standing rotation.
float PoseErrorDegrees(const PhysicsWorld& w, const testing::Ragdoll& r) {
  const auto& bones = testing::RagdollBones();
  float sum = 0;
  for (size_t i = 0; i < bones.size(); ++i) {
    // World rotations are compared, not joint rotations, so a doll that keeps its shape but tips
    // over also counts as off its pose. Bodies are matched to bones by index, in the order
    // BuildRagdoll creates them.
    const float d = std::fabs(glm::dot(w.Rotation(r.bodies[i]), testing::BoneRotation(bones[i])));
    sum += glm::degrees(2 * std::acos(std::min(1.0f, d)));
  }
  return sum / float(bones.size());
}

TEST(PhysicsWorld, ARagdollHoldsItsPoseAgainstGravity) {
  // The springs alone would let the outstretched arms sag by under two degrees; a solver that
  // does not converge lets them hang much lower. Standing on the ground, and hung in the air,
  // where no contact keeps the solver iterating on the joints' behalf.
  for (bool ground : {true, false}) {
    SCOPED_TRACE(ground ? "standing" : "hanging");
    PhysicsWorld w;
    if (ground) testing::BuildGround(w);
    // Raised by 2 m, the feet hang clear of everything, and the joint between the hips and the
    // world carries the whole weight.
    const testing::Ragdoll r = testing::BuildRagdoll(w, {0, ground ? 0.0f : 2.0f, 0});
    for (int i = 0; i < 240; ++i) w.Step(kDt);
    EXPECT_LT(PoseErrorDegrees(w, r), 1.5f);
  }
}

// A pile of balls dropped on the ground and stepped, then all of it destroyed, leaving the
// world empty; the hash before it goes.
uint64_t PileIn(PhysicsWorld& w, int steps) {
  // The ground goes into the list as well, so that the clean-up below removes it and the world is
  // really empty.
  std::vector<ColliderId> colliders{testing::BuildGround(w)};
  std::vector<BodyId> bodies;
  for (int i = 0; i < 12; ++i) {
    BodyDesc bd;
    // Balls 0.4 m across start 0.45 m apart in height, so none overlap at first. The sideways
    // shifts make them land off centre and jostle, which gives the hash something to be sensitive
    // to.
    bd.position = {float(i % 3) * 0.3f, 0.5f + float(i) * 0.45f, float(i % 2) * 0.2f};
    bodies.push_back(w.CreateBody(bd));
    ColliderDesc cd;
    cd.shape = ShapeType::Sphere;
    cd.radius = 0.2f;
    cd.body = bodies.back();
    colliders.push_back(w.CreateCollider(cd));
  }
  for (int i = 0; i < steps; ++i) w.Step(kDt);
  const uint64_t hash = w.StateHash();
  for (BodyId b : bodies) w.DestroyBody(b);
  // Colliders outlive the body they were attached to, so destroying the bodies alone would leave
  // them standing in the world.
  for (ColliderId c : colliders) w.DestroyCollider(c);
  return hash;
}

// A world emptied by one scene steps the next exactly as a new world does once it starts
// afresh, and not before; a handle of the old world stays stale.
TEST(PhysicsWorld, AnEmptiedWorldStartsAfreshAsANewOne) {
  PhysicsWorld fresh;
  const uint64_t alone = PileIn(fresh, 200);

  PhysicsWorld reused;
  PileIn(reused, 120);
  const BodyId old = reused.CreateBody({});
  EXPECT_FALSE(reused.StartAfresh()) << "a live body must keep the world as it is";
  EXPECT_TRUE(reused.IsValid(old));
  reused.DestroyBody(old);
  // The step count carries on through StartAfresh. The hashes below still agree although the two
  // worlds have counted different numbers of steps, so the count has no part in them.
  const uint64_t steps = reused.StepCount();
  ASSERT_TRUE(reused.StartAfresh());
  EXPECT_EQ(reused.StepCount(), steps);
  EXPECT_EQ(PileIn(reused, 200), alone);
  EXPECT_FALSE(reused.IsValid(old));
  const BodyId again = reused.CreateBody({});
  // The same slot is handed out again after the fresh start, which is the case where an old handle
  // could wrongly come to life.
  EXPECT_EQ(again.index, old.index);
  EXPECT_FALSE(reused.IsValid(old)) << "a handle of the old world reached a new body";
}

TEST(PhysicsWorld, StepsEmitTheStateHashWhileTracing) {
  PhysicsWorld w;
  Ball(w, {0, 1, 0});
  // The capture has to be in place before the steps, since the hash is emitted while a step runs
  // with tracing on.
  TraceCapture trace;
  w.Step(kDt);
  w.Step(kDt);
  const auto events = trace.OfType("physicsHash");
  ASSERT_EQ(events.size(), 2u);
  // Steps are numbered from 1, so the second event carries 2.
  EXPECT_EQ(events[1]["step"], 2);
  // Sixteen hex digits for 64 bits, plus the terminating zero. The format pads with leading zeros,
  // so small hashes compare equal as text too.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(w.StateHash()));
  EXPECT_EQ(events[1]["hash"], hex);
}

}  // namespace
}  // namespace rf
