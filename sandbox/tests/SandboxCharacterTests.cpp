// The sandbox scene run headless through the game's own start-up: real physics at 60 frames
// per second, input through the virtual axes and scripted fingers a person's devices feed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "runtime/activeragdoll/ActiveRagdoll.h"
#include "runtime/activeragdoll/AnimationModule.h"
#include "runtime/activeragdoll/CameraModule.h"
#include "runtime/activeragdoll/GripModule.h"
#include "runtime/activeragdoll/MovementInputSource.h"
#include "runtime/activeragdoll/PhysicsModule.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputScript.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "sandbox/Cannon.h"
#include "sandbox/DefaultBehaviour.h"
#include "sandbox/SandboxTypes.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

// Every helper below counts in this step, so one second of play is 60 calls to Frame.
constexpr double kFrame = 1.0 / 60;

// The process id and the running test's name go into the file name, so test programs running side
// by side do not share files. It has to be called from inside a test, because current_test_info()
// is null outside one.
fs::path TempPath(const std::string& what) {
  return fs::temp_directory_path() / ("ragfight_sandbox_" + std::to_string(::getpid()) + "_" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + what);
}

// Each test gets its own headless game with the Sandbox scene loaded. The component pointers are
// borrowed from the scene's character: Start fetches them, and they go stale once the scene
// changes, the character is destroyed or the game is replaced.
class SandboxScene : public ::testing::Test {
 protected:
  void SetUp() override { Start("Sandbox"); }
  void TearDown() override {
    // The game goes first, so nothing of it is still running when the input is reset and its files
    // are removed.
    game_.reset();
    Input().Reset();
    fs::remove(prefs_);
    if (!report_.empty()) fs::remove(report_);
  }

  // A test may call this again to replace the game SetUp made, for another scene, a report or a
  // fresh world. Resetting the input here also releases a stick held by an earlier run, so Stick
  // has to be called after Start.
  void Start(const std::string& scene, const std::string& report = "") {
    SetLogToStderr(false);
    Input().Reset();
    prefs_ = TempPath(".json");
    report_ = report;
    fs::remove(prefs_);
    app::AppOptions o;
    o.headless = true;
    o.scene = scene;
    o.content = RAGFIGHT_CONTENT_DIR;
    o.prefs = prefs_.string();
    o.report = report;
    game_ = std::make_unique<app::Game>(o);
    ASSERT_EQ(game_->Start(), 0) << "the scene did not load";
    // The scene gets one frame before its objects are looked up and the ragdoll's parts are
    // counted.
    Frames(1);
    // For other scenes the component pointers are not refreshed, so a test that starts "Menu" must
    // not use them.
    if (scene != "Sandbox") return;
    Object* c = Object::Find("Character");
    ASSERT_TRUE(c);
    behaviour_ = c->GetComponent<DefaultBehaviour>();
    ragdoll_ = c->GetComponent<ActiveRagdoll>();
    physics_ = c->GetComponent<PhysicsModule>();
    animation_ = c->GetComponent<AnimationModule>();
    camera_ = c->GetComponent<CameraModule>();
    ASSERT_TRUE(behaviour_ && ragdoll_ && physics_ && animation_ && camera_);
    ASSERT_EQ(ragdoll_->Parts().size(), 15u);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) game_->engine().Frame(kFrame);
  }
  // The added half rounds to the nearest frame, because the cast alone cuts off the fraction: a
  // quotient of 29.9999 for half a second still gives 30 frames.
  void RunFor(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  // Runs until the condition holds, at most `seconds`; true when it held.
  template <class F>
  bool RunUntil(F&& done, double seconds) {
    // The condition is tested before each frame, so one that already holds runs no frame, and the
    // world is left at the first frame where it came true.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frames(1);
    }
    // The last frame of the loop has not been tested yet.
    return done();
  }

  // With the cannon disabled its shots cannot disturb what a test measures.
  void StopCannon() { Object::Find("Cannon")->GetComponent<Cannon>()->SetEnabled(false); }
  // The stick as a person holds it (x right, y forward).
  static void Stick(Vec2 v) {
    // The axes keep their values until they are set again, so one call holds the stick through all
    // the frames that follow, and Stick({0, 0}) lets it go.
    Input().Virtual().SetAxis("Horizontal", v.x, InputFeed::Script);
    Input().Virtual().SetAxis("Vertical", v.y, InputFeed::Script);
  }
  Vec3 Torso() const { return ragdoll_->Torso()->position(); }
  float HeadHeight() const { return ragdoll_->PartPosition("Head").y; }
  // Dropping the height and normalizing leaves a unit direction on the ground. The camera must not
  // look straight up or down, as no length would be left to normalize.
  Vec3 CameraGroundForward() const {
    Vec3 f = camera_->CameraObject()->transform().Forward();
    f.y = 0;
    return glm::normalize(f);
  }
  Animator& Anim() const { return *animation_->GetAnimator(); }
  // The state the animator plays or is blending into.
  std::string StateNow() const {
    // During a blend the state being entered is reported, so tests need not wait for the blend to
    // end; with no blend running, NextState is not valid and the current state counts.
    const AnimatorStateInfo next = Anim().NextState(0);
    return std::string(next.valid ? next.name : Anim().CurrentState(0).name);
  }
  static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

  LogCapture log_;
  fs::path prefs_;
  std::string report_;
  std::unique_ptr<app::Game> game_;
  // Not owned: these belong to objects of the scene that game_ runs.
  DefaultBehaviour* behaviour_ = nullptr;
  ActiveRagdoll* ragdoll_ = nullptr;
  PhysicsModule* physics_ = nullptr;
  AnimationModule* animation_ = nullptr;
  CameraModule* camera_ = nullptr;
};

TEST_F(SandboxScene, WithNoInputTheCharacterStandsForTwentySeconds) {
  StopCannon();
  TraceCapture trace;
  const Vec3 start = Torso();
  // Checking every second makes a fall fail near the moment it happens, rather than only at the
  // end.
  for (int second = 0; second < 20; ++second) {
    RunFor(1);
    SCOPED_TRACE(::testing::Message() << "after " << second + 1 << " s");
    ASSERT_GT(HeadHeight(), 1.45f);
    ASSERT_TRUE(behaviour_->OnFloor());
  }
  EXPECT_LT(glm::length(Flat(Torso() - start)), 0.3f);
  EXPECT_EQ(physics_->GetBalanceMode(), BalanceMode::StabilizerJoint);
  // This covers the frames between the checks above: even a short loss of the floor would have
  // left an event.
  EXPECT_TRUE(trace.OfType("floorChanged").empty());
  EXPECT_EQ(StateNow(), "Idle");
  EXPECT_FALSE(Anim().GetBool("moving"));
}

TEST_F(SandboxScene, TheStickWalksTheCharacterRelativeToTheCameraOnTheGround) {
  struct Case {
    const char* name;
    float orbit;    // degrees the camera is turned first
    Vec2 stick;
    float turn;     // degrees from the camera's ground forward, clockwise seen from above
  };
  // The expected turn follows from the stick: (-0.7, -0.7) points 135 degrees anticlockwise from
  // forward, hence -135. Its length is about 0.99, so that case walks at nearly full pace, while
  // (0.5, 0) walks at half.
  const Case cases[] = {
      {"forward", 0, {0, 1}, 0},
      {"forward with the camera turned", 90, {0, 1}, 0},
      {"right, at half speed", 0, {0.5f, 0}, 90},
      {"back and left", -40, {-0.7f, -0.7f}, -135},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh scene for each case keeps the position, camera orbit and held stick of the previous
    // one out of it.
    Start("Sandbox");
    StopCannon();
    camera_->Orbit(k.orbit, 0);
    // The camera object gets a frame to take up the new orbit before its direction is read.
    Frames(1);
    const Vec3 camForward = CameraGroundForward();
    // A turn of 90 degrees about +y takes (0, 0, 1) to (1, 0, 0), so positive angles go to the
    // right of a camera facing +z.
    const Vec3 want = glm::angleAxis(glm::radians(k.turn), Vec3(0, 1, 0)) * camForward;
    Stick(k.stick);
    RunFor(1);
    // The first second is the run-up; only the three seconds after it are measured.
    const Vec3 from = Torso();
    RunFor(3);
    const Vec3 moved = Flat(Torso() - from);
    // Friction under the feet holds it a little below the pace it is pushed at.
    const float pace = physics_->walkSpeed * glm::length(k.stick);
    // The bound is half the ideal distance. For the half-speed case that is 0.5 * 3 * 0.5 = 0.75
    // times walkSpeed.
    EXPECT_GT(glm::length(moved), 0.5f * 3 * pace);
    // The limits differ on purpose: the path may stray about 18 degrees (0.95), the target
    // direction under 3 (0.999), and the body's facing about 26 (0.9), since physics only follows
    // the target.
    EXPECT_GT(glm::dot(glm::normalize(moved), want), 0.95f) << "moved " << moved.x << ", " << moved.z;
    EXPECT_GT(glm::dot(physics_->TargetDirection(), want), 0.999f);
    EXPECT_TRUE(Anim().GetBool("moving"));
    EXPECT_FLOAT_EQ(Anim().GetFloat("speed"), glm::length(k.stick));
    EXPECT_EQ(StateNow(), "Walk");
    EXPECT_GT(HeadHeight(), 1.4f) << "it walks upright";
    // It faces where it walks.
    EXPECT_GT(glm::dot(Flat(ragdoll_->Torso()->transform().Forward()), want), 0.9f);
  }
}

TEST_F(SandboxScene, ReleasingTheStickStopsWalkingAndKeepsTheTargetDirection) {
  StopCannon();
  Stick({1, 0});
  RunFor(1.5);
  const Vec3 heading = physics_->TargetDirection();
  Stick({0, 0});
  Frames(1);
  EXPECT_FALSE(Anim().GetBool("moving"));
  // Compared exactly, because the direction has to be left alone and not worked out again from a
  // zero stick.
  EXPECT_EQ(physics_->TargetDirection(), heading);
  // The camera turning meanwhile does not turn the character either.
  camera_->Orbit(120, 0);
  RunFor(2);
  EXPECT_EQ(physics_->TargetDirection(), heading);
  // A small remaining speed is allowed, as the balancing body still sways a little.
  EXPECT_LT(glm::length(Flat(ragdoll_->Torso()->velocity())), 0.25f);
  EXPECT_EQ(StateNow(), "Idle");
}

TEST_F(SandboxScene, AnAimOrInputWithNoFloorDirectionKeepsTheTargetDirection) {
  StopCannon();
  struct Case {
    const char* name;
    Vec2 movement;
    Vec3 aim;
  };
  const float nan = std::nanf("");
  // Each case spoils one of the two inputs and leaves the other usable. An aim straight up or down
  // is finite, but nothing of it remains once it is laid on the floor.
  const Case cases[] = {
      {"movement not finite", {nan, 1}, {0.6f, 0, 0.8f}},
      {"aim straight down", {1, 0}, {0, -1, 0}},
      {"aim straight up", {1, 0}, {0, 1, 0}},
      {"aim not finite", {1, 0}, {nan, 0, 1}},
  };
  // The aim and the input come from these cases, not the camera and the stick.
  behaviour_->_cameraModule = nullptr;
  Object::Find("Character")->GetComponent<MovementInputSource>()->SetEnabled(false);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Every case first sets a good heading, with forward input along the unit vector (0.6, 0,
    // 0.8), so there is a known direction to keep.
    behaviour_->_aimDirection = {0.6f, 0, 0.8f};
    behaviour_->MovementInput({0, 1});
    Frames(2);
    const Vec3 heading = physics_->TargetDirection();
    ASSERT_GT(glm::dot(heading, Vec3(0.6f, 0, 0.8f)), 0.999f);
    behaviour_->MovementInput(k.movement);
    behaviour_->_aimDirection = k.aim;
    Frames(3);
    // Exact equality also fails on a direction that became NaN, since NaN equals nothing.
    EXPECT_EQ(physics_->TargetDirection(), heading);
    const Vec3 d = physics_->TargetDirection();
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.z));
  }
}

TEST_F(SandboxScene, AKnockedDownCharacterFlailsIgnoringInputAndStandsAgainOnLanding) {
  StopCannon();
  // Capturing starts before the hit, so the first floorChanged event is the knock-down and the
  // second the landing.
  TraceCapture trace;
  RunFor(0.5);
  // A cannon ball into the shins, as the scene's cannon fires it.
  auto ballTemplate = Resources::Load<Template>("Sandbox/Ball");
  ASSERT_TRUE(ballTemplate);
  // From z = 0.8 at 15 units a second the ball reaches z = 0 in about 0.053 s, a little over three
  // frames.
  Object* ball = Object::Instantiate(*ballTemplate, {0, 0.3f, 0.8f}, Identity());
  ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, -15});
  const Vec3 heading = physics_->TargetDirection();

  // This stops at the first frame off the floor, so the checks below see the state right after the
  // switch.
  ASSERT_TRUE(RunUntil([&] { return !behaviour_->OnFloor(); }, 1.5)) << "the ball did not knock it off its feet";
  EXPECT_EQ(physics_->GetBalanceMode(), BalanceMode::ManualTorque);
  EXPECT_FALSE(behaviour_->_enableMovement);
  EXPECT_FLOAT_EQ(physics_->StrengthScale("Head Neck"), 0.1f);
  EXPECT_FLOAT_EQ(physics_->StrengthScale("Left Leg"), 0.05f);
  EXPECT_FLOAT_EQ(physics_->StrengthScale("Right Leg"), 0.05f);
  EXPECT_FLOAT_EQ(physics_->StrengthScale("Left Arm"), 1);
  // The animator is checked one frame later than the balance mode and the strengths.
  Frames(1);
  EXPECT_EQ(StateNow(), "InTheAir");
  // The weak legs show in their joints' drives.
  const auto& parts = ragdoll_->Parts();
  const ActiveRagdoll::Part* thigh = nullptr;
  const ActiveRagdoll::Part* arm = nullptr;
  for (const auto& p : parts) {
    if (p.object->name == "Thigh.L") thigh = &p;
    if (p.object->name == "Arm.L") arm = &p;
  }
  ASSERT_TRUE(thigh && arm);
  // A joint's spring is jointSpring times its strength scale times the mass it carries. The thigh
  // has scale 0.05 here and the arm still has 1, so the arm's formula leaves the factor out.
  EXPECT_NEAR(thigh->joint->angularXDrive.positionSpring, physics_->jointSpring * 0.05f * thigh->carried, 1e-2f);
  EXPECT_NEAR(arm->joint->angularXDrive.positionSpring, physics_->jointSpring * arm->carried, 1e-2f);

  // Input while off the floor is stored, not applied.
  Stick({1, 0});
  Frames(2);
  EXPECT_EQ(behaviour_->_movement, Vec2(1, 0));
  EXPECT_FALSE(Anim().GetBool("moving"));
  EXPECT_EQ(physics_->TargetDirection(), heading);

  // The stick is still held to the right during the fall, which is what the checks after the
  // landing rely on.
  ASSERT_TRUE(RunUntil([&] { return behaviour_->OnFloor(); }, 5)) << "it never landed";
  EXPECT_EQ(physics_->GetBalanceMode(), BalanceMode::StabilizerJoint);
  EXPECT_TRUE(behaviour_->_enableMovement);
  EXPECT_FLOAT_EQ(physics_->StrengthScale("Left Leg"), 1);
  EXPECT_FLOAT_EQ(physics_->StrengthScale("Head Neck"), 1);
  Frames(1);
  // Back on its feet the stored input applies: it heads to the camera's right and walks.
  EXPECT_TRUE(Anim().GetBool("moving"));
  // The stored input (1, 0) means right, a quarter turn clockwise from the camera's ground
  // forward.
  const Vec3 right = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)) * CameraGroundForward();
  EXPECT_GT(glm::dot(physics_->TargetDirection(), right), 0.999f);

  const auto changes = trace.OfType("floorChanged");
  // Further events are allowed; only the order of the first two matters.
  ASSERT_GE(changes.size(), 2u);
  EXPECT_FALSE(changes[0]["onFloor"].get<bool>());
  EXPECT_TRUE(changes[1]["onFloor"].get<bool>());
  const auto modes = trace.OfType("balanceMode");
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes[0]["mode"], "manual torque");
  EXPECT_EQ(modes[1]["mode"], "stabilizer joint");
  // Stood up again after a while.
  Stick({0, 0});
  // Touching the floor is not yet standing: the head may still be low at landing, so rising gets
  // its own time limit.
  EXPECT_TRUE(RunUntil([&] { return HeadHeight() > 1.4f; }, 6)) << "head at " << HeadHeight();
}

// Scripted touches from the next frames on, as a finger on the glass would play them.
void Play(const std::string& entries) {
  auto script = InputScript::Parse("{\"entries\": [" + entries + "]}", "test touches");
  ASSERT_TRUE(script) << script.error;
  // Parse's result holds the script in an optional-like member, which is moved out here after the
  // check above has found it set.
  Input().AttachScript(std::move(*script.script));
}
// Builds one script entry for finger 0. The frame is a value of Input().Frame()'s counter and not
// an offset, so callers add to the current count.
std::string Finger(long long frame, const char* type, Vec2 p) {
  return "{\"frame\": " + std::to_string(frame) + ", \"type\": \"" + type + "\", \"finger\": 0, \"x\": " +
         std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + "}";
}

TEST_F(SandboxScene, TheSameInputGivesTheSameSandbox) {
  // Past the first shot, walking: balls, props, the character and its falls all take part.
  auto run = [&] {
    // Both runs happen in one process, so state left over from the first would also show up as a
    // difference.
    Start("Sandbox");
    Stick({0.3f, 1});
    RunFor(4.5);
    // The hash covers the physics world only, and it must match exactly: a tolerance would hide
    // the first small divergence.
    return PhysicsSystem::Current()->world().StateHash();
  };
  const uint64_t first = run();
  EXPECT_EQ(run(), first);
}

TEST_F(SandboxScene, TheMenusSandboxControlOpensTheSandbox) {
  Start("Menu");
  const long long now = Input().Frame();
  // The click lies two frames ahead so that it is not already past when the script is attached;
  // the six frames then leave time for the scene to change.
  Play("{\"frame\": " + std::to_string(now + 2) + ", \"type\": \"click\", \"control\": \"Sandbox\"}");
  Frames(6);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Sandbox");
  EXPECT_TRUE(Object::Find("Character"));
  // And its own control leads back, the character and its camera going with the scene.
  RunFor(1);
  Play("{\"frame\": " + std::to_string(Input().Frame() + 2) + ", \"type\": \"click\", \"control\": \"Back\"}");
  Frames(6);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
  // The camera is an object of its own, so it is checked separately.
  EXPECT_FALSE(Object::Find("Character Camera"));
}

TEST_F(SandboxScene, ADragAwayFromTheControlsOrbitsTheCameraAndOneFromTheStickDoesNot) {
  StopCannon();
  const float yaw = camera_->Yaw();
  const long long f = Input().Frame();
  // The right half of the screen is clear of controls.
  Play(Finger(f + 1, "down", {900, 300}) + "," + Finger(f + 2, "move", {950, 300}) + "," +
       Finger(f + 3, "move", {1000, 300}) + "," + Finger(f + 4, "up", {1000, 300}));
  // Six frames play all four entries, the last of which is at f + 4.
  Frames(6);
  // The finger moves 50 pixels twice, so the yaw must change by 100 times dragDegreesPerPixel.
  EXPECT_NEAR(camera_->Yaw() - yaw, 100 * camera_->dragDegreesPerPixel, 1e-3f);
  // The camera looks at the character from behind its orbit.
  const Vec3 toTorso = Torso() - camera_->CameraObject()->transform().Position();
  EXPECT_GT(glm::dot(glm::normalize(toTorso), camera_->CameraObject()->transform().Forward()), 0.98f);

  const UiRect stick = Object::Find("Canvas")->FindChild("Fixed Joystick")->GetComponent<RectTransform>()->LaidOutRect();
  const Vec2 c = stick.Center();
  const float before = camera_->Yaw();
  const long long g = Input().Frame();
  Play(Finger(g + 1, "down", c) + "," + Finger(g + 2, "move", c + Vec2(stick.size.x * 0.4f, 0)) + "," +
       Finger(g + 3, "move", c + Vec2(stick.size.x * 2, 0)) + "," + Finger(g + 8, "up", c));
  // Only five frames run, so the finger, due up at g + 8, is still down for the checks. By then it
  // has been dragged two stick widths from the centre, far outside the control it started on.
  Frames(5);
  EXPECT_GT(Input().Virtual().GetAxis("Horizontal"), 0.5f) << "the stick took the finger";
  EXPECT_GT(behaviour_->_movement.x, 0.5f);
  EXPECT_EQ(camera_->Yaw(), before);
}

TEST_F(SandboxScene, TheCameraObjectGoesWithItsCharacter) {
  Object* cameraObject = camera_->CameraObject();
  ASSERT_TRUE(cameraObject);
  EXPECT_EQ(Camera::Main(), cameraObject->GetComponent<Camera>());
  // A Ref reads as null once its object is gone, whereas the plain pointer could not be tested
  // after the destruction.
  Ref<Object> held = cameraObject;
  Object::Destroy(Object::Find("Character"));
  Frames(2);
  EXPECT_FALSE(held.Get());
}

TEST_F(SandboxScene, AGrippingHandHoldsWhatItTouchesUntilItLetsGo) {
  StopCannon();
  auto* grip = Object::Find("Character")->GetComponent<GripModule>();
  ASSERT_TRUE(grip);
  grip->SetGrip(Hand::Left, true);
  Object* hand = grip->leftHand.Get();
  // A light box drifts into the left hand from its outer side.
  Object* box = Object::Create("Box");
  // The box is 0.2 wide, so its near face starts 0.3 from the hand's centre and covers that in
  // 0.15 s at 2 units a second. Without gravity it keeps its height on the way.
  box->transform().SetPosition(hand->transform().Position() + Vec3(-0.4f, 0, 0));
  auto* body = box->AddComponent<Rigidbody>();
  body->SetMass(0.5f);
  body->SetUseGravity(false);
  box->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  body->SetVelocity({2, 0, 0});
  ASSERT_TRUE(RunUntil([&] { return grip->Held(Hand::Left) == box; }, 1)) << "the hand never took the box";
  EXPECT_FALSE(grip->Held(Hand::Right));
  RunFor(0.5);
  EXPECT_LT(glm::length(body->position() - hand->transform().Position()), 0.4f) << "the box stays in the hand";
  grip->SetGrip(Hand::Left, false);
  // Letting go gets two frames to take effect before the hand's joints are counted.
  Frames(2);
  EXPECT_FALSE(grip->Held(Hand::Left));
  EXPECT_EQ(hand->GetComponents<ConfigurableJoint>().size(), 1u) << "only the arm's own joint is left";
}

TEST_F(SandboxScene, TheReportGivesTheCharactersPlaceHeadBalanceAndFloor) {
  const fs::path report = TempPath("_report.json");
  // Start also keeps the path in report_, so TearDown removes the file.
  Start("Sandbox", report.string());
  StopCannon();
  RunFor(1);
  // The report is read only after Finish has returned.
  ASSERT_EQ(game_->Finish(), 0);
  std::ifstream file(report);
  const nlohmann::json r = nlohmann::json::parse(file);
  ASSERT_TRUE(r.contains("sandbox"));
  const nlohmann::json& s = r["sandbox"];
  ASSERT_EQ(s["position"].size(), 3u);
  EXPECT_NEAR(s["position"][1].get<float>(), 0.95f, 0.1f);
  EXPECT_GT(s["headHeight"].get<float>(), 1.45f);
  EXPECT_EQ(s["balanceMode"], "stabilizer joint");
  EXPECT_EQ(s["onFloor"], true);
  game_.reset();
}

// A modded character whose joints tie two parts to each other: the parts still bind, each
// carrying the pair's mass once, and the loop is told.
TEST(ActiveRagdollParts, JointsTyingTwoPartsToEachOtherBindAndAreTold) {
  // This test runs a bare engine without the game, so it registers the types and installs the
  // physics itself before creating objects.
  SetLogToStderr(false);
  RegisterPhysicsTypes();
  RegisterSandboxTypes();
  EngineOptions o;
  o.contentRoot = RAGFIGHT_CONTENT_DIR;
  Engine engine(o);
  InstallPhysics(engine);
  LogCapture log;
  Object* root = Object::Create("Looped");
  Object* torso = Object::Create("Torso", root);
  Object* arm = Object::Create("Arm", torso);
  arm->transform().localPosition = {0.3f, 0, 0};
  for (Object* part : {torso, arm}) {
    part->AddComponent<Rigidbody>()->mass = 2;
    part->AddComponent<SphereCollider>()->radius = 0.1f;
  }
  // Each joint names the other part's body, so following the joints leads from arm to torso and
  // back to arm without an end.
  arm->AddComponent<ConfigurableJoint>()->connectedBody = torso->GetComponent<Rigidbody>();
  torso->AddComponent<ConfigurableJoint>()->connectedBody = arm->GetComponent<Rigidbody>();
  auto* ragdoll = root->AddComponent<ActiveRagdoll>();
  // The root has to be set before the frame below, after which the parts are read.
  ragdoll->physicalRoot = torso;
  engine.RunFrames(1, 1.0 / 60);
  const auto& parts = ragdoll->Parts();
  ASSERT_EQ(parts.size(), 2u);
  // Both parts weigh 2, so each carries 2 + 2 = 4. Going round the loop again would count a mass
  // twice.
  for (const auto& p : parts) EXPECT_FLOAT_EQ(p.carried, 4);
  EXPECT_FLOAT_EQ(ragdoll->TotalMass(), 4);
  EXPECT_EQ(log.Count("ActiveRagdoll on 'Looped': the joints of its parts form a loop"), 1u);
}

}  // namespace
}  // namespace rf
