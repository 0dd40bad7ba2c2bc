// The rumble scene "Beta" and its active-ragdoll fighters, run headless through the game's own
// start-up: the fighters stand, face each other and keep their hands on the right sides; the
// player's stick and fingers work through the touch service as on the glass; a scripted fight
// lands blows, kills and replays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "ragdoll/AnimationSystem.h"
#include "ragdoll/Effector.h"
#include "ragdoll/IKRigger.h"
#include "ragdoll/JointFollowAnimRot.h"
#include "ragdoll/PlayerControlNew.h"
#include "ragdoll/RagdollSystem.h"
#include "rumble/ActorSetup.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputScript.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/RectTransform.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

constexpr double kFrame = 1.0 / 60;
const char* const kTemplates[] = {"Fighters/Rumble/Hero", "Fighters/Rumble/Scrapper", "Fighters/Rumble/Bruiser",
                                  "Fighters/Rumble/Lanky"};

// The game started headless on "Beta" over the source content, with a store of its own.
class RumbleScene : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    game_.reset();
    fs::remove_all(dir_);
  }

  void Start(const std::string& script = "", const std::string& report = "") {
    SetLogToStderr(false);
    dir_ = fs::temp_directory_path() / ("ragfight_rumble_scene_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    app::AppOptions o;
    o.headless = true;
    o.scene = "Beta";
    o.content = RAGFIGHT_CONTENT_DIR;
    // The fighters' stage with one enemy ready at its place, instead of the level's spawned ones.
    o.mods = {std::string(RAGFIGHT_CONTENT_DIR) + "/tests/OneOnOne"};
    o.prefs = (dir_ / "prefs.json").string();
    if (!script.empty()) {
      std::ofstream(dir_ / "input.json") << script;
      o.input = (dir_ / "input.json").string();
    }
    o.report = report;
    game_.reset();
    game_ = std::make_unique<app::Game>(o);
    ASSERT_EQ(game_->Start(), 0) << "the rumble scene did not load";
    // A first frame of 1/64 s keeps game time on whole binary fractions for the timing cases.
    Frames(1, 1.0 / 64);
  }

  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) game_->engine().Frame(dt);
  }
  void RunFor(double seconds, double dt = kFrame) { Frames(static_cast<int>(seconds / dt + 0.5), dt); }

  static RagdollSystem* Body(const char* name) {
    Object* o = Object::Find(name);
    return o ? o->GetComponent<RagdollSystem>() : nullptr;
  }
  static Vec3 PartAt(RagdollSystem* body, int part) { return body->bodyParts[part].t->transform().Position(); }
  uint64_t PhysicsHash() { return game_->engine().GetSystem<PhysicsSystem>()->world().StateHash(); }

  LogCapture log_;
  fs::path dir_;
  std::unique_ptr<app::Game> game_;
};

TEST_F(RumbleScene, LoadsCleanlyWithThePlayerFacingItsEnemy) {
  RagdollSystem* player = Body("PlayerFighter");
  RagdollSystem* enemy = Body("Enemy");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(enemy, nullptr);
  EXPECT_NE(Object::Find("Fixed Joystick"), nullptr);
  EXPECT_NE(Camera::Main(), nullptr);
  EXPECT_NE(Object::Find("PlayerFighter")->GetComponent<PlayerControlNew>(), nullptr);
  EXPECT_TRUE(Object::Find("Enemy")->GetComponent<ActorSetup>()->autoPunch);
  for (RagdollSystem* body : {player, enemy}) {
    EXPECT_EQ(body->stamina, body->maxStamina);
    EXPECT_GT(body->HP, 0);
    for (int hand : {RagdollSystem::kLeftHand, RagdollSystem::kRightHand})
      EXPECT_NE(body->bodyParts[hand].g->GetComponent<Effector>(), nullptr);
  }
  // Turned away from its enemy at first, the player's set-up turns it to face it.
  Object* p = Object::Find("PlayerFighter");
  p->transform().SetRotation(EulerDegrees({0, -90, 0}));
  Frames(3);
  const Vec3 toEnemy = glm::normalize(Object::Find("Enemy")->transform().Position() - p->transform().Position());
  EXPECT_GT(glm::dot(p->transform().Forward(), toEnemy), 0.999f);
  for (const std::string& line : log_.Lines()) EXPECT_EQ(line.find("has no"), std::string::npos) << line;
  for (const std::string& line : log_.Lines()) EXPECT_EQ(line.find("Content error"), std::string::npos) << line;
}

// Every template stands beside the others with its back to the camera, so its left is the
// screen's left: body part 7 (the left hand) must be there, and a left wind-up must draw the
// left hand there too. Its legs nest hips > upper leg > lower leg > foot for the leg solver, and
// it stands on its own.
TEST_F(RumbleScene, EveryFighterHasItsLeftHandOnItsLeftSeenFromBehind) {
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  camera->transform().SetRotation(Identity());  // looking along +z, as the fighters do
  float x = -3;
  std::vector<std::pair<RagdollSystem*, float>> standing;
  for (const char* path : kTemplates) {
    SCOPED_TRACE(path);
    auto t = Content::Current().Load<Template>(path);
    ASSERT_TRUE(t);
    Object* root = Object::Instantiate(*t, {x += 1.5f, 0, 2}, Identity());
    Frames(2);
    auto* body = root->GetComponent<RagdollSystem>();
    ASSERT_EQ(body->bodyParts.size(), 15u);
    // The hands take the upper arm's drive record and the head the chest's.
    EXPECT_EQ(body->bodyParts[7].r->mass, body->bodyParts[3].r->mass);
    EXPECT_EQ(body->bodyParts[6].j->angularXDrive.positionSpring, body->bodyParts[2].j->angularXDrive.positionSpring);
    EXPECT_EQ(body->bodyParts[14].r->mass, body->bodyParts[1].r->mass);
    for (int foot : {RagdollSystem::kLeftFoot, RagdollSystem::kRightFoot}) {
      Object* upper = body->bodyParts[foot].g->parent()->parent();
      EXPECT_EQ(upper, body->bodyParts[foot - 2].g.Get()) << "foot " << foot;
      EXPECT_EQ(upper->parent(), body->bodyParts[0].g.Get());
    }
    // The template's rig holds the leg points (which leave it for the world once the legs step).
    const Object* legGroup = t->Prototype().FindChild("Stabilizer")->GetChild(2);
    for (const char* name : {"LLegPoint", "RLegPoint", "LLegPole", "RLegPole"})
      EXPECT_NE(legGroup->FindChild(name), nullptr) << name;

    standing.emplace_back(body, PartAt(body, RagdollSystem::kHead).y);
    const float hips = camera->WorldToScreenPoint(PartAt(body, 0)).x;
    EXPECT_LT(camera->WorldToScreenPoint(PartAt(body, RagdollSystem::kLeftHand)).x, hips);
    EXPECT_GT(camera->WorldToScreenPoint(PartAt(body, RagdollSystem::kRightHand)).x, hips);
    body->WindLeft();
    RunFor(0.3);
    Object* leftTarget = body->bodyParts[7].g->GetComponent<JointFollowAnimRot>()->target.Get();
    EXPECT_LT(camera->WorldToScreenPoint(leftTarget->transform().Position()).x, hips);
    EXPECT_LT(camera->WorldToScreenPoint(PartAt(body, RagdollSystem::kLeftHand)).x, hips);
  }
  RunFor(3);
  for (auto [body, height] : standing)
    EXPECT_GT(PartAt(body, RagdollSystem::kHead).y, 0.9f * height) << body->object().name << " stands";
}

// A minute without input: both fighters keep their heads above standing height less 10 %.
TEST_F(RumbleScene, BothFightersStandAMinuteWithoutInput) {
  RagdollSystem* bodies[] = {Body("PlayerFighter"), Body("Enemy")};
  float standing[2], lowest[2];
  for (int i = 0; i < 2; ++i) standing[i] = lowest[i] = PartAt(bodies[i], RagdollSystem::kHead).y;
  for (int f = 0; f < 3600; ++f) {
    Frames(1);
    for (int i = 0; i < 2; ++i) lowest[i] = std::min(lowest[i], PartAt(bodies[i], RagdollSystem::kHead).y);
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(lowest[i], 0.9f * standing[i]) << bodies[i]->object().name;
    EXPECT_FALSE(bodies[i]->isDead);
  }
}

// Knocked back by a blow on the head, the player staggers and is upright again within a second;
// the blow that leaves no health drops it in a heap.
TEST_F(RumbleScene, AFighterStaggersFromAHeadHitAndFallsLimpFromTheLastOne) {
  RagdollSystem* player = Body("PlayerFighter");
  Object* root = &player->object();
  const float standing = PartAt(player, RagdollSystem::kHead).y;
  const Vec3 start = root->transform().Position();
  player->HeadHit();
  RunFor(0.3);
  EXPECT_GT(glm::length(root->transform().Position() - start), 0.05f) << "pushed back";
  RunFor(1.0);
  EXPECT_GT(PartAt(player, RagdollSystem::kHead).y, 0.9f * standing);
  EXPECT_FALSE(player->isDead);

  player->HP = 25;
  player->HeadHit();
  RunFor(0.2);
  EXPECT_TRUE(player->isDead);
  EXPECT_FALSE(player->bodyParts[0].j);
  RunFor(3);
  EXPECT_LT(PartAt(player, RagdollSystem::kHead).y, 0.5f * standing) << "the dead body lies on the ground";
  EXPECT_GT(PartAt(player, RagdollSystem::kHead).y, 0.0f) << "above the ground, not through it";
}

// Screen pixels of the stick's centre and a point to its right.
Vec2 StickCentre() {
  const UiRect r = Object::Find("Fixed Joystick")->GetComponent<RectTransform>()->LaidOutRect();
  return r.Center();
}

// A finger held on the stick, dragged fully right: the carrier moves along the camera's right on
// the ground at about the fighter's speed (the body hanging on it, its feet on the ground, holds
// it back a little), and the heading marker sits half a metre ahead of it.
TEST_F(RumbleScene, TheStickMovesThePlayerAlongTheCamerasRight) {
  struct Case {
    float cameraYaw;
    Vec3 right;
  } cases[] = {{0, {1, 0, 0}}, {90, {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameraYaw);
    Start();
    Object* root = Object::Find("PlayerFighter");
    Object::Destroy(Object::Find("Enemy"));  // out of the way, and no facing: the walk alone
    Camera::Main()->transform().SetRotation(EulerDegrees({10, c.cameraYaw, 0}));
    const float speed = root->GetComponent<PlayerControlNew>()->movementSpeed;
    const Vec2 at = StickCentre();
    TouchInput& touch = Input().Touch();
    touch.FeedDown(0, at);
    Frames(1);
    touch.FeedMove(0, at + Vec2(400, 0));
    Frames(6);
    const Vec3 from = root->transform().Position();
    RunFor(1.0);
    const Vec3 moved = root->transform().Position() - from;
    EXPECT_NEAR(glm::dot(moved, c.right), speed, 0.15f * speed);
    EXPECT_NEAR(glm::length(moved - glm::dot(moved, c.right) * c.right), 0, 0.05f);
    const Vec3 marker = root->FindChild("Indicator")->transform().Position() - root->transform().Position();
    EXPECT_NEAR(glm::length(marker - 0.5f * c.right), 0, 0.06f);
    touch.FeedUp(0);
    Frames(1);
  }
}

// Each fighter's animated skeleton is paired bone by bone with its body parts on the first frame,
// and the ragdoll's pose then is recorded; playing nothing, it drives nothing.
TEST_F(RumbleScene, TheAnimatedSkeletonIsPairedWithTheBodyParts) {
  for (const char* name : {"PlayerFighter", "Enemy"}) {
    SCOPED_TRACE(name);
    RagdollSystem* body = Body(name);
    auto* sync = body->object().FindChild("Animated")->GetComponent<AnimationSystem>();
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->Joints(), &body->bodyParts);
    ASSERT_EQ(sync->InitialJointsRotation().size(), 15u);
    for (int i = 0; i < RagdollSystem::kPartCount; ++i) {
      ASSERT_NE(sync->AnimatedParts[i].Get(), nullptr) << i;
      EXPECT_EQ(sync->AnimatedParts[i]->name, body->bodyParts[i].n) << i;
      EXPECT_NE(sync->AnimatedParts[i].Get(), body->bodyParts[i].g.Get()) << i;
    }
  }
}

// Walked 3 s on the stick, the player's fighter steps rather than slides: each foot stands
// (moves less than 2 cm in a frame) at least half of the time, the feet take turns (never both in
// one frame, never the left while the right is in the air), and every step lands on the ground.
TEST_F(RumbleScene, AWalkOnTheStickStepsFootByFootInsteadOfSliding) {
  Object* root = Object::Find("PlayerFighter");
  Object::Destroy(Object::Find("Enemy"));
  Frames(1);
  auto* legs = root->GetComponent<IKRigger>();
  ASSERT_NE(legs, nullptr);
  ASSERT_NE(legs->Foot(0), nullptr);
  ASSERT_NE(legs->Foot(1), nullptr);
  TraceCapture trace;
  const Vec2 at = StickCentre();
  TouchInput& touch = Input().Touch();
  touch.FeedDown(0, at);
  Frames(1);
  touch.FeedMove(0, at + Vec2(400, 0));
  const Vec3 from = root->transform().Position();
  int still[2] = {0, 0};
  Vec3 was[2] = {legs->Foot(0)->transform().Position(), legs->Foot(1)->transform().Position()};
  for (int f = 0; f < 180; ++f) {
    Frames(1);
    for (int i = 0; i < 2; ++i) {
      const Vec3 now = legs->Foot(i)->transform().Position();
      if (glm::distance(now, was[i]) < 0.02f) ++still[i];
      was[i] = now;
    }
  }
  touch.FeedUp(0);
  EXPECT_GT(glm::length(root->transform().Position() - from), 5.0f) << "it walked";
  EXPECT_GE(still[0], 90) << "right foot";
  EXPECT_GE(still[1], 90) << "left foot";

  const auto steps = trace.OfType("legStep");
  const float ground = Object::Find("Ground")->transform().Position().y;
  int per[2] = {0, 0};
  long long last[2] = {-1000, -1000}, previousFrame = -1;
  for (const auto& s : steps) {
    const long long f = s["frame"];
    const int leg = s["leg"];
    EXPECT_NE(f, previousFrame) << "two feet stepped in frame " << f;
    if (leg == 1) {
      // At legSpeed 20 a step stands again after 8 frames: (2/3)^8 < 0.05.
      EXPECT_GE(f, last[0] + 8) << "the left stepped at frame " << f << " with the right in the air";
    }
    EXPECT_NEAR(s["point"][1].get<float>(), ground, 1e-3f) << "frame " << f;
    ++per[leg];
    last[leg] = previousFrame = f;
  }
  EXPECT_GE(per[0], 4);
  EXPECT_GE(per[1], 4);
  EXPECT_LE(std::abs(per[0] - per[1]), 1) << "the feet take turns";
}

// Holds and taps on the screen halves, through the touch service at 64 frames a second so the
// thresholds fall on whole frames. What the fighter did is read from the trace.
TEST_F(RumbleScene, FingersOnTheScreenHalvesWindUpAndPunchByTheirTiming) {
  constexpr double kDt = 1.0 / 64;
  const float width = static_cast<float>(Input().ScreenWidth());
  const float half = static_cast<float>(Input().ScreenWidth() / 2);
  struct Finger {
    int index;
    float x;
    int down, up;  // frames from the case's start
  };
  struct Case {
    const char* name;
    std::vector<Finger> fingers;
    std::vector<std::string> expected;  // "wind <hand>" and "<kind> <hand>", in order
  };
  const Case cases[] = {
      {"a 0.1 s tap on the left", {{0, 100, 0, 6}}, {"straight left"}},
      {"held 0.2 s on the left", {{0, 100, 0, 13}}, {"wind left", "straight left"}},
      {"held 1 s on the right", {{0, width - 100, 0, 64}}, {"wind right", "strong right"}},
      {"released exactly 0.25 s after", {{0, width - 100, 0, 16}}, {"wind right", "strong right"}},
      {"released just before 0.25 s", {{0, width - 100, 0, 15}}, {"wind right", "straight right"}},
      {"exactly at half the width", {{0, half, 0, 3}}, {"straight right"}},
      {"just left of half the width", {{0, half - 1, 0, 3}}, {"straight left"}},
      // The second finger restarts the left side's timing for both.
      {"a second finger on the left", {{0, 100, 0, 70}, {1, 200, 64, 100}},
       {"wind left", "straight left", "wind left", "strong left"}},
      {"a finger index past the ten slots", {{12, 100, 0, 30}, {-15, width - 100, 0, 6}}, {}},
      {"the lowest finger index", {{std::numeric_limits<int>::min(), 100, 0, 30}}, {}},
      {"a negative index takes its slot", {{-3, 100, 0, 6}}, {"straight left"}},
  };
  // One game for all: each case ends at rest, its punch back and its side unwound.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture trace;
    TouchInput& touch = Input().Touch();
    int last = 0;
    for (const Finger& f : c.fingers) last = std::max(last, f.up);
    for (int frame = 0; frame <= last; ++frame) {
      for (const Finger& f : c.fingers) {
        if (frame == f.down) touch.FeedDown(f.index, {f.x, 300});
        if (frame == f.up) touch.FeedUp(f.index);
      }
      Frames(1, kDt);
    }
    RunFor(0.75, kDt);
    std::vector<std::string> seen;
    for (const auto& e : trace.Events()) {
      if (e.value("who", "") != "PlayerFighter") continue;
      if (e["event"] == "ragdollWindUp") seen.push_back("wind " + e["hand"].get<std::string>());
      if (e["event"] == "ragdollPunch")
        seen.push_back(e["kind"].get<std::string>() + " " + e["hand"].get<std::string>());
    }
    EXPECT_EQ(seen, c.expected);
  }
}

// A finger that goes down on a control (the stick here) never winds up or punches; it is told
// in every frame it is held and once more on release.
TEST_F(RumbleScene, AFingerThatBeganOnAControlNeitherWindsNorPunches) {
  TraceCapture trace;
  LogCapture log;
  TouchInput& touch = Input().Touch();
  touch.FeedDown(0, StickCentre());
  Frames(1);
  Frames(30);
  touch.FeedUp(0);
  Frames(20);
  EXPECT_TRUE(trace.OfType("ragdollWindUp").empty());
  EXPECT_TRUE(trace.OfType("ragdollPunch").empty());
  const auto lines = log.Lines();
  const auto told = std::count(lines.begin(), lines.end(), "You just tapped the screen on top of the GUI!");
  EXPECT_EQ(told, 31 + 1);
}

// The player walks to its enemy on the stick and punches with holds: the punches land,
// head hits take health and the last one kills. Played twice from the same seed, it gives the
// same physics and the same report.
TEST_F(RumbleScene, AScriptedFightLandsHeadHitsKillsAndReplaysTheSame) {
  const Vec2 stick = StickCentre();
  auto at = [](int frame, const char* type, float x, float y, int finger) {
    return "{\"frame\": " + std::to_string(frame) + ", \"type\": \"" + type + "\", \"finger\": " +
           std::to_string(finger) + ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}";
  };
  std::vector<std::string> entries = {at(10, "down", stick.x, stick.y, 0), at(11, "move", stick.x + 130, stick.y, 0),
                                      at(26, "up", stick.x + 130, stick.y, 0)};
  // Strong punches, right and left by turns, one every 80 frames.
  for (int k = 0; k < 12; ++k) {
    const float x = k % 2 ? 300.0f : 1000.0f;
    entries.push_back(at(120 + 80 * k, "down", x, 300, 1));
    entries.push_back(at(160 + 80 * k, "up", x, 300, 1));
  }
  std::string script = "{\"entries\": [";
  for (size_t i = 0; i < entries.size(); ++i) script += (i ? ", " : "") + entries[i];
  script += "]}";

  auto run = [&](nlohmann::json& report, std::vector<nlohmann::json>& heads, bool& died) {
    const fs::path reportFile = dir_ / "report.json";
    Start(script, reportFile.string());
    TraceCapture trace;
    Frames(1100);
    const uint64_t hash = PhysicsHash();
    heads = trace.OfType("ragdollHeadHit");
    died = !trace.OfType("ragdollDeath").empty();
    EXPECT_EQ(game_->Finish(), 0);
    report = nlohmann::json::parse(std::ifstream(reportFile));
    return hash;
  };
  nlohmann::json first, second;
  std::vector<nlohmann::json> heads, heads2;
  bool died = false, died2 = false;
  const uint64_t a = run(first, heads, died);
  const uint64_t b = run(second, heads2, died2);
  EXPECT_EQ(a, b);
  EXPECT_EQ(first["rumbleFighters"], second["rumbleFighters"]);

  ASSERT_GE(heads.size(), 3u) << "strong punches on the head land";
  EXPECT_EQ(heads.front()["who"], "Enemy");
  EXPECT_TRUE(died) << "the third head hit empties the enemy's 75 health";
  ASSERT_EQ(first["rumbleFighters"].size(), 2u);
  for (const auto& f : first["rumbleFighters"]) {
    SCOPED_TRACE(f.dump());
    for (const char* key : {"name", "hp", "maxHP", "stamina", "maxStamina", "alive", "position"})
      EXPECT_TRUE(f.contains(key)) << key;
    if (f["name"] == "Enemy") {
      EXPECT_FALSE(f["alive"].get<bool>());
      EXPECT_LE(f["hp"].get<float>(), 0);
    } else {
      EXPECT_TRUE(f["alive"].get<bool>());
    }
  }
}

}  // namespace
}  // namespace rf
