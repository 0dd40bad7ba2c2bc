// Whole rumbles run headless through the game's own start-up and shipped content, at a fixed
// frame time and seed: the menu's Rumble control leads to the tutorial or to the rumble; the
// autoplay bot, on the glass only, beats an enemy of each level's look on most seeds while the
// camera keeps its fighter in view; a player who only stands is beaten on the first level within
// a minute on every seed tried and gets the defeat panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppOptions.h"
#include "app/Autoplay.h"
#include "app/Game.h"
#include "ragdoll/IKRigger.h"
#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/core/WatchAgain.h"
#include "runtime/input/InputSystem.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraMath.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UiSystem.h"
#include "rumble/GameManagerNew.h"
#include "rumble/RumbleReferee.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

constexpr double kFrame = 1.0 / 60;

// The game started headless on a scene, over the shipped content, with a store of its own in
// which a few ints are set first; with `record`, it records its fights.
class RumbleRun {
 public:
  RumbleRun(const std::string& scene, bool autoplay, std::vector<std::pair<std::string, int>> stored = {},
            uint32_t seed = 7, bool record = false) {
    SetLogToStderr(false);
    Input().Reset();
    dir_ = fs::temp_directory_path() / ("ragfight_rumble_run_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                        std::to_string(serial_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string prefs = (dir_ / "prefs.json").string();
    if (!stored.empty()) {
      PreferenceStore store;
      store.Open(prefs);
      for (const auto& [key, value] : stored) store.SetInt(key, value);
      store.Save();
    }
    app::AppOptions o;
    o.headless = true;
    o.scene = scene;
    o.content = RAGFIGHT_CONTENT_DIR;
    o.prefs = prefs;
    o.seed = seed;
    o.autoplay = autoplay;
    o.seconds = 120;  // past the tests' own budgets
    if (record) o.record = (dir_ / "run.json").string();
    game_ = std::make_unique<app::Game>(o);
    started_ = game_->Start() == 0;
  }
  ~RumbleRun() {
    game_.reset();
    fs::remove_all(dir_);
  }
  bool Started() const { return started_; }
  bool Frame() { return game_->Frame(kFrame); }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = Time::TimeSinceStart() + seconds;
    while (Time::TimeSinceStart() < end) {
      if (done()) return true;
      if (!Frame()) return done();
    }
    return done();
  }
  const TraceCapture& Trace() const { return trace_; }
  app::Autoplay* Bot() { return Engine::Current().GetSystem<app::Autoplay>(); }
  app::Game& Game() { return *game_; }

 private:
  inline static int serial_ = 0;
  TraceCapture trace_;
  fs::path dir_;
  std::unique_ptr<app::Game> game_;
  bool started_ = false;
};

TEST(RumbleGame, TheMenusRumbleControlLeadsToTheTutorialUntilItIsPassedThenToTheRumble) {
  struct Case {
    int tutorialDone;
    const char* scene;
  } cases[] = {{0, "1_Tutorial"}, {1, "Beta"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    RumbleRun run("Menu", false, {{"TutorialDone", c.tutorialDone}});
    ASSERT_TRUE(run.Started());
    run.Frame();
    Object* control = Object::Find("Rumble");
    ASSERT_NE(control, nullptr);
    control->GetComponent<Button>()->Click();
    run.RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(Engine::Current().ActiveScene().Name(), c.scene);
    if (std::string(c.scene) == "Beta") {
      // The rumble is under way: the first level's two enemies face the player.
      ASSERT_NE(GameManagerNew::gameManager, nullptr);
      EXPECT_EQ(GameManagerNew::gameManager->enemies.size(), 2u);
      EXPECT_NE(GameManagerNew::gameManager->activeEnemy.gameObject.Get(), nullptr);
      // Every record carries the fighter's legs.
      EXPECT_NE(GameManagerNew::gameManager->player.iKRigger.Get(), nullptr);
      for (const ActorClass& e : GameManagerNew::gameManager->enemies) EXPECT_NE(e.iKRigger.Get(), nullptr);
    }
  }
}

// Counts the frames, after the start, on which the player's head is off the screen or behind the
// stick, and those on which the head of the enemy it faces (while that one stands) is off the
// screen, through the camera's own projection.
struct HeadWatch {
  int framesSeen = 0, framesOut = 0, foeOut = 0;
  std::string firstOut;

  void operator()() {
    const GameManagerNew* gm = GameManagerNew::gameManager;
    RagdollSystem* body = gm ? gm->player.ragdoll.Get() : nullptr;
    UiSystem* ui = UiSystem::Find();
    const Camera* camera = Camera::Main();
    if (!body || !ui || !camera || Time::TimeSinceStart() < 0.25) return;
    const Vec2 screen = ui->ScreenSize();
    auto project = [&](RagdollSystem* b) {
      const Vec3 head = b->bodyParts[RagdollSystem::kHead].t->transform().Position();
      return WorldToScreen(camera->View(), static_cast<int>(screen.x), static_cast<int>(screen.y), head);
    };
    auto onScreen = [&](Vec3 at) {
      return at.z > 0 && at.x >= 0 && at.x <= screen.x && at.y >= 0 && at.y <= screen.y;
    };
    if (RagdollSystem* foe = gm->activeEnemy.ragdoll.Get(); foe && !foe->isDead && !onScreen(project(foe)))
      ++foeOut;
    const Vec3 at = project(body);
    const std::optional<UiRect> stick = ui->FindControlRect("Fixed Joystick");
    const bool onStick = stick && at.x >= stick->position.x && at.x <= stick->Max().x &&
                         at.y >= stick->position.y && at.y <= stick->Max().y;
    ++framesSeen;
    if (stick && onScreen(at) && !onStick) return;
    if (framesOut++ == 0)
      firstOut = "t=" + std::to_string(Time::TimeSinceStart()) + " at (" + std::to_string(at.x) + ", " +
                 std::to_string(at.y) + ", " + std::to_string(at.z) + ")";
  }
  void Check(int minFrames) const {
    EXPECT_GT(framesSeen, minFrames);
    EXPECT_EQ(foeOut, 0) << "frames with the faced enemy's head out of the picture";
    EXPECT_EQ(framesOut, 0) << "the player's head left the picture or went behind the stick, first " << firstOut;
  }
};

// The bot fights through the stick and the screen halves only, and beats an enemy of a level's
// look within 30 s on at least two of three seeds (the fights are chaotic: one seed at a
// threshold flips with any retuning); the camera keeps the fight in view throughout. Each look
// is a test of its own, so they run side by side.
void TheBotBeatsAnEnemyOnMostSeeds(int level, int headHits) {
  int wins = 0, runs = 0;
  for (uint32_t seed : {1u, 2u, 3u}) {
    if (wins == 2 || runs - wins == 2) break;  // the share is settled
    ++runs;
    SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
    RumbleRun run("Beta", true, {{"rumbleLevel", level - 1}}, seed);
    ASSERT_TRUE(run.Started());
    HeadWatch watch;
    auto beaten = [&] {
      watch();
      for (const auto& e : run.Trace().OfType("ragdollDeath"))
        if (e["who"] != "PlayerFighter") return true;
      return false;
    };
    const bool won = run.RunUntil(beaten, 30);
    watch.Check(60);
    if (!won) continue;
    ++wins;
    // The summary as the first enemy falls; the next opponent may yet win.
    const app::AutoplaySummary& s = run.Bot()->Summary();
    EXPECT_TRUE(s.rumble);
    EXPECT_EQ(s.rumbleLevel, level);
    EXPECT_GE(s.enemiesBeaten, 1);
    EXPECT_GE(s.headHitsLanded, headHits);
    EXPECT_GT(s.punchesThrown, s.headHitsLanded);
    EXPECT_FALSE(s.beaten);
    EXPECT_EQ(s.Outcome(), "fighting on rumble level " + std::to_string(level) + " when the run ended");
    EXPECT_NE(s.Text().find("enemies beaten"), std::string::npos);
    EXPECT_EQ(s.ToJson()["enemiesBeaten"], s.enemiesBeaten);
    // Once, on to the next opponent, with the first one lying in the picture or out of it.
    if (level == 1 && wins == 1) {
      HeadWatch on;
      run.RunUntil([&] { return on(), false; }, 15);
      on.Check(800);
    }
  }
  EXPECT_GE(wins, 2) << "level " << level << ": an enemy down within 30 s on " << wins << " of " << runs << " seeds";
}

// Three head hits beat a Scrapper or a Bruiser, five a Lanky.
TEST(RumbleGame, TheBotBeatsAScrapperOnMostSeeds) { TheBotBeatsAnEnemyOnMostSeeds(1, 3); }
TEST(RumbleGame, TheBotBeatsABruiserOnMostSeeds) { TheBotBeatsAnEnemyOnMostSeeds(2, 3); }
TEST(RumbleGame, TheBotBeatsALankyOnMostSeeds) { TheBotBeatsAnEnemyOnMostSeeds(3, 5); }

// Another seed, on which the bot walks its fighter a long way across the floor.
TEST(RumbleGame, TheCameraFollowsTheBotAcrossTheFloor) {
  RumbleRun run("Beta", true, {}, 1);
  ASSERT_TRUE(run.Started());
  HeadWatch watch;
  run.RunUntil([&] { return watch(), false; }, 16);
  watch.Check(900);
}

// A player who never touches the screen is beaten on the first level within a minute and gets
// the defeat panel, on each of three seeds (a test each, so they run side by side). Where the
// platform can play a fight again, the panel's "watch again" shows and asks for it.
void AStandingPlayerIsBeatenWithinAMinute(uint32_t seed) {
  int watched = 0;
  WatchAgain::SetFightBackend([&watched] { ++watched; });
  struct Unset {
    ~Unset() { WatchAgain::SetFightBackend(nullptr); }
  } unset;
  RumbleRun run("Beta", false, {}, seed, /*record=*/true);
  ASSERT_TRUE(run.Started());
  auto panelUp = [] {
    Object* p = Object::Find("Defeat");
    return p && p->ActiveInHierarchy();
  };
  ASSERT_TRUE(run.RunUntil(panelUp, 62)) << "still standing after a minute";
  const auto ends = run.Trace().OfType("rumbleEnd");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["outcome"], "defeat");
  EXPECT_EQ(ends[0]["level"], 1);
  EXPECT_LT(ends[0]["seconds"].get<double>(), 60);
  EXPECT_TRUE(GameManagerNew::gameManager->player.ragdoll->isDead);
  EXPECT_TRUE(run.Trace().OfType("gems").empty());
  run.RunUntil([] { return false; }, 0.1);
  Object* watch = Object::Find("Defeat")->FindChild("WatchFight");
  ASSERT_TRUE(watch && watch->ActiveInHierarchy());
  watch->GetComponent<Button>()->Click();
  EXPECT_EQ(watched, 1);
  // The fight as a list of fights tells it.
  const std::vector<app::Replay> fights = run.Game().Fights();
  ASSERT_EQ(fights.size(), 1u);
  ASSERT_TRUE(fights[0].summary);
  EXPECT_EQ(fights[0].summary->mode, "rumble");
  EXPECT_EQ(fights[0].summary->level, 1);
  EXPECT_EQ(fights[0].summary->outcome, "lost");
}

TEST(RumbleGame, APlayerWhoOnlyStandsIsBeatenAndGetsTheDefeatPanelOnSeed1) { AStandingPlayerIsBeatenWithinAMinute(1); }
TEST(RumbleGame, APlayerWhoOnlyStandsIsBeatenAndGetsTheDefeatPanelOnSeed2) { AStandingPlayerIsBeatenWithinAMinute(2); }
TEST(RumbleGame, APlayerWhoOnlyStandsIsBeatenAndGetsTheDefeatPanelOnSeed3) { AStandingPlayerIsBeatenWithinAMinute(3); }

}  // namespace
}  // namespace rf
