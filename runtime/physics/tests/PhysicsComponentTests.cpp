// The physics components in a running engine: scenes from JSON, transforms following bodies,
// contact and trigger moments, joints, queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {
namespace {

// Records the contact and trigger moments its object receives.
class ContactProbe : public Component {
  // The hits hold raw pointers to the objects met, so they can be compared only while those
  // objects live. Tests therefore read them before destroying anything they name.
  RF_COMPONENT(ContactProbe)
 public:
  std::string label;
  static void Describe(TypeBuilder<ContactProbe>& t) { t.Field("label", &ContactProbe::label); }
  struct Hit {
    Collider* collider;
    Rigidbody* rigidbody;
    Object* gameObject;
    Vec3 relativeVelocity;
  };
  std::vector<Hit> contacts;
  std::vector<Collider*> entries;
  // The fields are copied out one by one, so a test can look at them after the callback has
  // returned. The velocity is kept as the receiver sees it: the two sides of one contact record
  // opposite signs.
  void OnContactBegin(const Collision& c) override {
    contacts.push_back({c.collider, c.rigidbody, c.gameObject, c.relativeVelocity});
  }
  void OnTriggerEnter(Collider& other) override { entries.push_back(&other); }
};

// Used both as the engine's fixed step and as the frame time in Frames, so 50 frames are one
// simulated second and Frames(100) is two.
constexpr float kStep = 1.0f / 50;

struct Scene {
  // Declared before the physics reference, because members are initialised in this order and
  // InstallPhysics needs a constructed engine.
  Engine engine;
  PhysicsSystem& physics;
  explicit Scene(const char* name) : engine(Options()), physics(InstallPhysics(engine)) {
    // A fatal ASSERT cannot be used in a constructor, so a failed load is recorded here and the
    // test body still runs.
    EXPECT_TRUE(engine.LoadSceneNow(name));
  }
  // Static because it runs while the engine member is still being built. The component types are
  // registered here, ahead of the engine and of any scene that names them. It runs again for each
  // engine, so registration is repeated within one process.
  static EngineOptions Options() {
    RegisterPhysicsTypes();
    TypeRegistry::AddComponent<ContactProbe>();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_PHYSICS_TEST_CONTENT;
    o.fixedStep = kStep;
    return o;
  }
  void Frames(int n) { engine.RunFrames(n, kStep); }
  // Precondition: the named object exists and carries a ContactProbe, since the result is
  // dereferenced without a check.
  static ContactProbe& Probe(const char* object) {
    return *Object::Find(object)->GetComponent<ContactProbe>();
  }
};

TEST(PhysicsComponents, BodyFallsAndItsTransformFollows) {
  Scene s("Drop");
  Object* ball = Object::Find("Ball");
  s.Frames(1);
  // The ball has a radius of 0.25 and starts with its centre at 2.25, so even the few millimetres
  // fallen in one step pass.
  EXPECT_LT(ball->transform().Position().y, 2.25f);
  // The 2 m fall takes about sqrt(2 * 2 / 9.81) = 0.64 s, or 32 frames. The rest of the two
  // seconds lets the ball settle with its centre one radius above the ground.
  s.Frames(99);
  EXPECT_NEAR(ball->transform().Position().y, 0.25f, 0.02f);
  EXPECT_FLOAT_EQ(ball->GetComponent<Rigidbody>()->mass, 2);
}

TEST(PhysicsComponents, ContactBeginReachesBothSidesOnceWithTheImpactSpeed) {
  Scene s("Drop");
  s.Frames(100);
  const auto& ball = Scene::Probe("Ball").contacts;
  // Exactly one, although the ball rests on the ground for over a second after landing: a lasting
  // contact must not begin again. The fatal form also guards the indexing below.
  ASSERT_EQ(ball.size(), 1u);
  Object* ground = Object::Find("Ground");
  EXPECT_EQ(ball[0].collider, ground->GetComponent<PlaneCollider>());
  // The ground has a collider but no rigid body, so the body is null while the game object is
  // still filled in.
  EXPECT_EQ(ball[0].rigidbody, nullptr);
  EXPECT_EQ(ball[0].gameObject, ground);
  // Dropped 2 m: about sqrt(2 g h) at impact, moving down relative to the ground.
  EXPECT_NEAR(glm::length(ball[0].relativeVelocity), std::sqrt(2 * 9.81f * 2.0f), 0.35f);
  // The expected speed is sqrt(39.24), about 6.26 m/s. One step of gravity adds about 0.2 m/s, so
  // the tolerance of 0.35 absorbs the step in which the contact is found. The sign is checked
  // apart, since the length hides it.
  EXPECT_LT(ball[0].relativeVelocity.y, 0);
  // The ground hears of the ball (and of the crate and the pebble), the other way round.
  int fromBall = 0;
  for (const auto& h : Scene::Probe("Ground").contacts)
    if (h.gameObject == Object::Find("Ball")) {
      ++fromBall;
      EXPECT_FLOAT_EQ(h.relativeVelocity.y, -ball[0].relativeVelocity.y);
    }
  EXPECT_EQ(fromBall, 1);
  EXPECT_EQ(Scene::Probe("Ground").contacts.size(), 3u);
}

TEST(PhysicsComponents, AChildColliderReportsToItselfAndToTheBodyObject) {
  Scene s("Drop");
  s.Frames(100);
  Object* crate = Object::Find("Crate");
  // The collider sits on the child and the rigid body on the parent. One contact must reach the
  // probes of both objects, once each.
  EXPECT_EQ(Scene::Probe("Shell").contacts.size(), 1u);
  EXPECT_EQ(Scene::Probe("Crate").contacts.size(), 1u);
  // The ground sees the crate's body and its object.
  for (const auto& h : Scene::Probe("Ground").contacts)
    if (h.collider == crate->GetChild(0)->GetComponent<BoxCollider>()) {
      EXPECT_EQ(h.rigidbody, crate->GetComponent<Rigidbody>());
      EXPECT_EQ(h.gameObject, crate);
    }
  // The box rests on its face: the child sits 0.5 above the body's origin.
  EXPECT_NEAR(crate->transform().Position().y, 0.0f, 0.03f);
}

TEST(PhysicsComponents, AnObjectOfManyCollidersReportsEachAndGoesWhole) {
  Scene s("Drop");
  s.Frames(1);
  constexpr int kSide = 20;
  Object* heap = Object::Create("Heap");
  // The boxes are 0.1 high and centred on the origin, so the heap starts with 0.25 m of air under
  // it and lands after about 0.23 s, well within the 60 frames below.
  heap->transform().localPosition = {20, 0.3f, 0};
  heap->AddComponent<Rigidbody>();
  heap->AddComponent<ContactProbe>();
  // Checked references rather than raw pointers: they are tested after the heap is destroyed, when
  // they must read as empty.
  std::vector<Ref<Collider>> boxes;
  for (int i = 0; i < kSide * kSide; ++i) {
    auto* box = heap->AddComponent<BoxCollider>();
    box->size = Vec3(0.1f);
    // A flat grid of 20 by 20 touching boxes: i = 45 gives column 5 and row 2, so the centre is
    // (0.5, 0, 0.2).
    box->center = {float(i % kSide) * 0.1f, 0, float(i / kSide) * 0.1f};
    boxes.emplace_back(box);
  }
  // The heap's body is already counted here, which is why the count after its removal must be
  // exactly one less.
  const size_t bodies = s.physics.world().BodyCount();
  s.Frames(60);
  // It lands flat, and the ground hears of every part.
  EXPECT_NEAR(heap->transform().Position().y, 0.05f, 0.02f);
  std::vector<Collider*> touched;
  for (const auto& h : Scene::Probe("Ground").contacts)
    if (h.gameObject == heap) touched.push_back(h.collider);
  // A part that bounces may begin contact more than once, so the colliders are sorted and made
  // unique before counting. All 400 must remain.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  EXPECT_EQ(touched.size(), boxes.size());
  EXPECT_GE(Scene::Probe("Heap").contacts.size(), boxes.size());

  // The ray ends at 5 - 4.95 = 0.05, below the boxes' tops at about 0.1 but above the ground at 0.
  // It can hit the heap and not the ground, so the same ray missing later shows that the heap has
  // gone.
  EXPECT_TRUE(Physics::Raycast({20.5f, 5, 0.5f}, {0, -1, 0}, 4.95f));
  Object::Destroy(heap);
  // The destruction is checked after a frame has run, covering the components, the body and its
  // shapes together.
  s.Frames(1);
  for (const auto& b : boxes) EXPECT_FALSE(b);
  EXPECT_EQ(s.physics.world().BodyCount(), bodies - 1);
  EXPECT_FALSE(Physics::Raycast({20.5f, 5, 0.5f}, {0, -1, 0}, 4.95f)) << "nothing is left standing";
  s.Frames(5);
}

TEST(PhysicsComponents, CollidersOfABodySwitchedOffStandStillAndRideAgainWhenItReturns) {
  Scene s("Drop");
  s.Frames(5);
  Object* crate = Object::Find("Crate");
  auto* body = crate->GetComponent<Rigidbody>();
  auto* shell = crate->GetChild(0)->GetComponent<BoxCollider>();
  // After five frames this height is the reference for where the shell must stay, whether or not
  // the crate has landed.
  const float y = crate->transform().Position().y;
  body->SetEnabled(false);
  // Checked with no frame in between: the collider must let go of its body as soon as the body is
  // switched off.
  EXPECT_EQ(shell->attachedRigidbody(), nullptr);
  s.Frames(20);
  // The shell stands where the body left it, static.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, shell);
  // The shell's centre is 0.5 above the crate's origin and its half height is 0.5, so its top is
  // at y + 1. Twenty frames without a change in height show that it no longer falls.
  EXPECT_NEAR(hit.point.y, y + 1, 0.01f);
  body->SetEnabled(true);
  s.Frames(100);
  EXPECT_EQ(shell->attachedRigidbody(), body);
  EXPECT_NEAR(crate->transform().Position().y, 0.0f, 0.03f);
  // Taking the body away for good leaves the shell standing at rest.
  Object::Destroy(body);
  // Only the Rigidbody component was destroyed. The crate object and its child live on, so the
  // shell can still be queried.
  s.Frames(2);
  EXPECT_EQ(shell->attachedRigidbody(), nullptr);
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, shell);
  EXPECT_NEAR(hit.point.y, 1, 0.03f);
}

TEST(PhysicsComponents, TriggerEntryReachesBothSides) {
  Scene s("Drop");
  s.Frames(60);
  Object* gate = Object::Find("Gate");
  Object* pebble = Object::Find("Pebble");
  // One entry for the whole passage, not one per step spent inside. Each side is handed the other
  // side's collider.
  ASSERT_EQ(Scene::Probe("Gate").entries.size(), 1u);
  EXPECT_EQ(Scene::Probe("Gate").entries[0], pebble->GetComponent<CapsuleCollider>());
  ASSERT_EQ(Scene::Probe("Pebble").entries.size(), 1u);
  EXPECT_EQ(Scene::Probe("Pebble").entries[0], gate->GetComponent<BoxCollider>());
  // It fell through the trigger onto the ground.
  EXPECT_NEAR(pebble->transform().Position().y, 0.2f, 0.05f);
}

TEST(PhysicsComponents, CodeMovingATransformTeleportsTheBody) {
  Scene s("Drop");
  s.Frames(100);
  Object* ball = Object::Find("Ball");
  ball->transform().SetPosition({5, 4, 5});
  // One step of gravity moves the ball only about 4 mm, so the height gets a loose tolerance and
  // the sideways position a tight one.
  s.Frames(1);
  EXPECT_NEAR(ball->transform().Position().x, 5, 1e-4f);
  EXPECT_NEAR(ball->transform().Position().y, 4, 0.05f);
  // Read from the rigid body rather than the transform, so the test fails if only the visible
  // object had moved.
  EXPECT_NEAR(ball->GetComponent<Rigidbody>()->position().z, 5, 1e-4f);
}

TEST(PhysicsComponents, RayAndSphereQueriesSeeTheComponents) {
  Scene s("Drop");
  RaycastHit hit;
  // Before the first step: queries create what came alive.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 50));
  EXPECT_EQ(hit.collider, Object::Find("Ball")->GetComponent<SphereCollider>());
  EXPECT_EQ(hit.rigidbody, Object::Find("Ball")->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  // The same ray as before, but the mask leaves out the ball's layer, so it passes through to the
  // plane at height 0.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 50, LayerMask({"Ground"})));
  EXPECT_EQ(hit.collider, Object::Find("Ground")->GetComponent<PlaneCollider>());
  EXPECT_NEAR(hit.point.y, 0, 1e-4f);
  // With radius 0.2, a centre at 0.1 reaches down to -0.1 and overlaps the plane. A centre at 0.3
  // ends at 0.1 and stays clear of it.
  EXPECT_TRUE(Physics::CheckSphere({0, 0.1f, 0}, 0.2f, LayerMask({"Ground"})));
  EXPECT_FALSE(Physics::CheckSphere({0, 0.3f, 0}, 0.2f, LayerMask({"Ground"})));
  // The trigger gate is not hit.
  EXPECT_FALSE(Physics::Raycast({-3, 1.5f, 0}, {0, -1, 0}, 0.9f));
}

TEST(PhysicsComponents, IgnoredAndDisabledCollidersLetBodiesThrough) {
  // Variant 0 ignores one pair of colliders and variant 1 switches the ball's collider off. Each
  // gets a fresh scene, so neither setting leaks into the other.
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    Scene s("Drop");
    auto* ground = Object::Find("Ground")->GetComponent<PlaneCollider>();
    Object* ball = Object::Find("Ball");
    if (variant == 0)
      Physics::IgnoreCollision(*ball->GetComponent<SphereCollider>(), *ground);
    else
      ball->GetComponent<SphereCollider>()->SetEnabled(false);
    // One second of free fall is about 4.9 m, which takes the ball from 2.25 to about -2.65,
    // clearly under the limit of -1.
    s.Frames(50);
    EXPECT_LT(ball->transform().Position().y, -1);
    EXPECT_TRUE(Scene::Probe("Ball").contacts.empty());
    // The crate must still rest on the ground: what was done to the ball may not stop the plane
    // from holding other bodies.
    EXPECT_NEAR(Object::Find("Crate")->transform().Position().y, 0.0f, 0.03f);
  }
}

TEST(PhysicsComponents, JointFromContentDrivesToItsTarget) {
  Scene s("Hang");
  Object* rod = Object::Find("Rod");
  Object* arm = Object::Find("Arm");
  auto* joint = rod->GetComponent<ConfigurableJoint>();
  // The joints have their ids after this first frame, and the calls into the physics world below
  // need them.
  s.Frames(1);
  ASSERT_TRUE(bool(joint->Id()));
  ASSERT_TRUE(bool(arm->GetComponent<ConfigurableJoint>()->Id()));
  // The authored target is 30 degrees about Z; the drive holds the inverse.
  s.physics.world().SetUseGravity(arm->GetComponent<Rigidbody>()->Id(), false);
  s.Frames(150);
  const Quat goal = glm::conjugate(glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1)));
  const Quat q = s.physics.world().JointRotation(joint->Id());
  // The dot product of two unit quaternions is the cosine of half the angle between them, so
  // cos(0.5 degrees) allows an error of 1 degree. The absolute value is needed because q and -q
  // are the same rotation.
  EXPECT_GT(std::fabs(glm::dot(q, goal)), std::cos(glm::radians(1.0f) / 2));
  // The arm hangs on the rod's anchor, 1 m away, and turned with it.
  EXPECT_NEAR(glm::length(arm->transform().Position() - rod->transform().Position()), 1.0f, 0.01f);

  // A new target at run time.
  joint->SetTargetRotation(Quat(1, 0, 0, 0));
  s.Frames(150);
  // The goal is now the identity, whose dot product with q is just w, so this is the same 1 degree
  // test.
  EXPECT_GT(std::fabs(s.physics.world().JointRotation(joint->Id()).w), std::cos(glm::radians(1.0f) / 2));
}

TEST(PhysicsComponents, DestroyingAJointFreesTheBody) {
  Scene s("Hang");
  Object* rod = Object::Find("Rod");
  s.Frames(1);
  Object::Destroy(rod->GetComponent<ConfigurableJoint>());
  // Gravity supplies the motion: with the joint gone, 30 frames of free fall are about 1.8 m.
  rod->GetComponent<Rigidbody>()->SetUseGravity(true);
  s.Frames(30);
  EXPECT_LT(rod->transform().Position().y, 2.0f);
}

TEST(PhysicsComponents, DegenerateBodiesShapesAndJointsAreRefusedAsContent) {
  struct Case {
    const char* component;
    // Each text starts at the component's own path, so a case checks the field, the rule and the
    // value found, not merely that loading failed.
    const char* expected;  // after "Content error in scenes/Bad.json at /objects/0/components/0"
  };
  const Case cases[] = {
      {R"({"type": "Rigidbody", "mass": 0})", "/mass: must be above 0 and at most 1000000, found 0"},
      {R"({"type": "Rigidbody", "mass": -1})", "/mass: must be above 0 and at most 1000000, found -1"},
      {R"({"type": "Rigidbody", "mass": 1e30})", "/mass: must be above 0 and at most 1000000, found 1e+30"},
      {R"({"type": "Rigidbody", "solverIterations": 1000000000})",
       "/solverIterations: must be from 1 to 255, found 1000000000"},
      {R"({"type": "Rigidbody", "solverVelocityIterations": 0})", "/solverVelocityIterations: must be from 1 to 255, found 0"},
      {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/size/1: must be above 0 and at most 100000, found 0"},
      {R"({"type": "BoxCollider", "size": [1, 1, 1e39]})", "/size/2: expected a number within the float range, found 1e+39"},
      {R"({"type": "SphereCollider", "radius": -0.5})", "/radius: must be above 0 and at most 100000, found -0.5"},
      {R"({"type": "CapsuleCollider", "radius": 1e6})", "/radius: must be above 0 and at most 100000, found 1000000"},
      {R"({"type": "CapsuleCollider", "direction": 3})", "/direction: must be from 0 to 2, found 3"},
      {R"({"type": "ConfigurableJoint", "axis": [0, 0, 0]})", "/axis: must not be the zero vector"},
      {R"({"type": "ConfigurableJoint", "secondaryAxis": [0, 0, 0]})", "/secondaryAxis: must not be the zero vector"},
  };
  // The process id keeps test processes running at the same time out of each other's folders.
  const auto root = std::filesystem::temp_directory_path() / ("ragfight_physics_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "scenes");
  // The temporary stream is closed at the end of the statement, so the file is complete before an
  // engine reads it. The scene file below relies on the same thing and is overwritten for each
  // case.
  std::ofstream(root / "build.json") << R"({"scenes": ["Bad"]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    std::ofstream(root / "scenes/Bad.json") << R"({"objects": [{"name": "Thing", "components": [)" << c.component << "]}]}";
    EngineOptions o = Scene::Options();
    // Options is called for its type registration as well as its values. Only the content folder
    // is replaced.
    o.contentRoot = root.string();
    Engine engine(o);
    InstallPhysics(engine);
    // Must exist before the load, since the error text is looked for in what it captured.
    LogCapture log;
    EXPECT_FALSE(engine.LoadSceneNow("Bad"));
    EXPECT_TRUE(log.Contains(std::string("Content error in scenes/Bad.json at /objects/0/components/0") + c.expected))
        << (log.Lines().empty() ? "" : log.Lines()[0]);
  }
  // The checks in the loop are non-fatal, so a failing case still lets the others run and this
  // clean-up happen.
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace rf
