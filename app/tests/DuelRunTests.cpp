// Whole duels run headless through the game's own start-up, content, physics and screens, at a
// fixed frame time and seed: the autoplay bot wins level 1 through real contacts and takes a
// card; a player who stands still is beaten; the same seed and touches replay the same run.
// Everything is read from the trace and the game's state; the tests only touch the screen
// (through the bot) and never call the game's operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/AppOptions.h"
#include "app/Autoplay.h"
#include "app/Game.h"
#include "app/Replay.h"
#include "data/EnemyData.h"
#include "data/ItemCard.h"
#include "duel/ActorControl.h"
#include "duel/EnemyControl.h"
#include "match/DataCards.h"
#include "match/GameManager.h"
#include "match/LevelManagerDuel.h"
#include "match/UIManager.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Slider.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace rf {
namespace {

constexpr double kFrame = 1.0 / 60;
// A delay of game time fires in the first frame that ends at or past it: at most one frame
// late, and a frame at a slowed time scale is shorter still.
constexpr double kOneFrame = kFrame + 1e-6;

// The game started headless as a player starts it: the start-up scene with the ad service, then
// the duel "Tes"; over the shipped content (and mods), a store of its own and a fixed seed.
class DuelRun {
 public:
  // With `keepFights`, the run keeps its fights on a shelf in its folder, as a window does.
  DuelRun(bool autoplay, std::vector<std::string> mods = {}, unsigned long long seed = 7, bool keepFights = false) {
    SetLogToStderr(false);
    Input().Reset();
    dir_ = fs::temp_directory_path() / ("ragfight_duel_run_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                        std::to_string(serial_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    app::AppOptions o;
    o.headless = true;
    o.scene = "Start";
    o.content = RAGFIGHT_CONTENT_DIR;
    o.prefs = PrefsPath();
    o.seed = seed;
    o.mods = std::move(mods);
    o.autoplay = autoplay;
    if (keepFights) o.fightShelf = (dir_ / "fights").string();
    // Longer than any test runs (headless without a budget stops after a short demonstration).
    o.seconds = 600;
    game_ = std::make_unique<app::Game>(o);
    started_ = game_->Start() == 0;
    if (!started_) return;
    // The start-up scene hands over to the menu in its first frame; from there to the duel.
    for (int i = 0; i < 10 && Engine::Current().ActiveScene().Name() != "Menu"; ++i) Frame();
    started_ = Engine::Current().LoadSceneNow("Tes");
  }
  ~DuelRun() {
    game_.reset();
    fs::remove_all(dir_);
  }

  bool Started() const { return started_; }
  std::string PrefsPath() const { return (dir_ / "prefs.json").string(); }
  const fs::path& Dir() const { return dir_; }
  // Runs one frame; false once the game asked to stop.
  bool Frame() { return game_->Frame(kFrame); }
  // Runs frames until `done` holds (true) or `seconds` of game time have passed (false).
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = Time::TimeSinceStart() + seconds;
    while (Time::TimeSinceStart() < end) {
      if (done()) return true;
      if (!Frame()) return done();
    }
    return done();
  }
  void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
  }
  app::Autoplay* Bot() { return Engine::Current().GetSystem<app::Autoplay>(); }
  app::Game& Game() { return *game_; }
  // Finishes the run and tears it down; its folder stays until the run object goes.
  int End() {
    const int status = game_->Finish();
    game_.reset();
    return status;
  }
  const TraceCapture& Trace() const { return trace_; }

  // The events of a type that match a field, in order.
  std::vector<json> Events(const std::string& type, const std::string& key = "", const json& value = {}) const {
    std::vector<json> out;
    for (const json& e : trace_.OfType(type))
      if (key.empty() || (e.contains(key) && e[key] == value)) out.push_back(e);
    return out;
  }
  // Game time of the first such event at or after `from`, or −1.
  double FirstTime(const std::string& type, const std::string& key, const json& value, double from = 0) const {
    for (const json& e : Events(type, key, value))
      if (e["time"].get<double>() >= from - 1e-9) return e["time"].get<double>();
    return -1;
  }
  // The "sound" events of a category between two game times (both included).
  int Sounds(const std::string& category, double from, double to) const {
    int n = 0;
    for (const json& e : Events("sound", "category", category)) {
      const double t = e["time"].get<double>();
      if (t >= from - 1e-9 && t <= to + 1e-9) ++n;
    }
    return n;
  }

 private:
  inline static int serial_ = 0;
  TraceCapture trace_;
  fs::path dir_;
  std::unique_ptr<app::Game> game_;
  bool started_ = false;
};

// The statistics the upgrade cards raise, by catalogue position.
std::vector<float> Stats(const ActorControl& pc) {
  return {pc.maxHP, pc.attackDamage, pc.maxSTM, pc.mvSpeed, pc.counterRate, pc.evasionRate, pc.blockRate};
}

TEST(DuelRun, TheBotWinsLevelOneTakesACardAndMeetsTheNextEnemy) {
  DuelRun run(true);
  ASSERT_TRUE(run.Started());
  GameManager* gm = GameManager::gameManager;
  LevelManagerDuel* ladder = LevelManagerDuel::levelManager;
  UIManager* ui = UIManager::uiManager;
  ASSERT_TRUE(gm && ladder && ui);
  ASSERT_GE(ladder->levels.size(), 2u);

  // Level 1, fought with the stick and the strike buttons until the enemy falls.
  ASSERT_TRUE(run.RunUntil([&] { return !run.Events("death", "who", "Enemy").empty(); }, 40))
      << "the bot did not beat the first enemy: " << run.Events("strike", "by", "Player").size()
      << " strikes landed, " << run.Events("strike", "by", "Enemy").size() << " taken, enemy health "
      << gm->enHP;
  ASSERT_TRUE(gm->playerControl);
  const double won = run.FirstTime("death", "who", "Enemy");
  // A fight, not three quick blows: the bot lands about a strike a second, a new player less.
  EXPECT_GE(won, 12.0) << "level 1 fell too quickly";
  Object* firstEnemy = gm->enemy.Get();
  ASSERT_TRUE(firstEnemy);

  // Beaten through the player's strikes only, each a contact of an armed limb with the enemy.
  const std::vector<json> landed = run.Events("strike", "by", "Player");
  ASSERT_FALSE(landed.empty());
  EXPECT_LE(landed.back()["enHP"].get<float>(), 0.0f);
  EXPECT_DOUBLE_EQ(landed.back()["time"].get<double>(), won);
  EXPECT_GT(run.Events("click", "control", "LPunch").size(), 0u) << "the bot strikes through the buttons";
  EXPECT_TRUE(run.Events("death", "who", "Player").empty());

  // 10 gems, paid with the win and stored at once.
  const std::vector<json> gems = run.Events("gems");
  ASSERT_EQ(gems.size(), 1u);
  EXPECT_EQ(gems[0]["amount"], 10);
  EXPECT_EQ(gems[0]["balance"], 10);
  EXPECT_DOUBLE_EQ(gems[0]["time"].get<double>(), won);
  {
    PreferenceStore stored;
    stored.Open(run.PrefsPath());
    EXPECT_EQ(stored.GetInt("gem"), 10) << "the balance is on disk";
  }

  // The level-complete panel 1 s after the win; the draw and the bot's choice follow.
  ASSERT_TRUE(run.RunUntil([&] { return !run.Events("click", "control", "Slot0").empty() ||
                                        !run.Events("click", "control", "Slot1").empty() ||
                                        !run.Events("click", "control", "Slot2").empty(); },
                           8))
      << "no card was chosen";
  const double opened = run.FirstTime("panel", "name", "Complete", won);
  ASSERT_GT(opened, 0);
  EXPECT_EQ(run.Events("panel", "name", "Complete")[0]["alpha"], 1.0);
  EXPECT_GE(opened - won, 1.0 - 1e-6);
  EXPECT_LE(opened - won, 1.0 + kOneFrame);

  // Three different cards of the seven, with 30 shuffles and 3 reveal clicks before the choice,
  // and the click of the tap that chose.
  const std::vector<json> draws = run.Events("cardDraw");
  ASSERT_EQ(draws.size(), 1u);
  std::set<int> cards;
  for (const json& id : draws[0]["cards"]) {
    EXPECT_GE(id.get<int>(), 0);
    EXPECT_LT(id.get<int>(), 7);
    cards.insert(id.get<int>());
  }
  EXPECT_EQ(cards.size(), 3u);
  int slot = -1;
  double chosen = -1;
  for (int i = 0; i < 3; ++i)
    if (double t = run.FirstTime("click", "control", "Slot" + std::to_string(i)); t >= 0) {
      slot = i;
      chosen = t;
    }
  ASSERT_GE(slot, 0);
  EXPECT_EQ(run.Sounds("random", opened, chosen), 30);
  // The fight's sounds: its call and its music at the start, footsteps on the way in, a
  // fanfare for the win and the gems ringing with the prize.
  const double began = run.FirstTime("title", "level", 1);
  EXPECT_EQ(run.Sounds("fight", began, began + 0.2), 1);
  EXPECT_EQ(run.Sounds("music", began, began + 0.2), 1);
  EXPECT_GT(run.Sounds("step", began, won), 2);
  EXPECT_EQ(run.Sounds("win", won, won), 1);
  EXPECT_EQ(run.Sounds("gems", opened, opened), 1);
  EXPECT_EQ(run.Sounds("click", opened, chosen), 4);

  // The chosen card's statistic went up; the others did not move.
  const int position = DataCards::data->GetChoosenID(slot);
  ASSERT_EQ(position, draws[0]["cards"][slot].get<int>());
  ActorControl& pc = *gm->playerControl;
  const std::vector<float> after = Stats(pc);
  // The fighter as its template made it: the default character, never upgraded before.
  auto character = Resources::Load<ItemCard>("Item/Brenno");
  ASSERT_TRUE(character && character->model);
  const ActorControl* authored = character->model->Prototype().GetComponent<ActorControl>();
  ASSERT_TRUE(authored);
  const std::vector<float> before = Stats(*authored);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("catalogue position " + std::to_string(i));
    const float step = i < 4 ? 1.0f : 0.1f;
    EXPECT_NEAR(after[static_cast<size_t>(i)] - before[static_cast<size_t>(i)], i == position ? step : 0.0f, 1e-5);
  }

  // 1 s after the choice: "LEVEL 2" and the second rung's enemy in place of the first.
  ASSERT_TRUE(run.RunUntil([&] { return !run.Events("title", "level", 2).empty(); }, 3));
  const double titled = run.FirstTime("title", "level", 2);
  EXPECT_EQ(run.Events("title", "level", 2)[0]["text"], "LEVEL 2");
  EXPECT_EQ(ladder->textLevel->text, "LEVEL 2");
  EXPECT_GE(titled - chosen, 1.0 - 1e-6);
  EXPECT_LE(titled - chosen, 1.0 + kOneFrame);
  run.RunFor(0.1);
  ASSERT_TRUE(gm->enemy && gm->enemyControl);
  EXPECT_NE(gm->enemy.Get(), firstEnemy);
  EXPECT_FALSE(gm->enemyControl->isDead);
  EXPECT_FLOAT_EQ(gm->enemyControl->maxHP, ladder->levels[1]->maxHP);
  EXPECT_FLOAT_EQ(gm->enHP, ladder->levels[1]->maxHP);
  EXPECT_TRUE(ui->gamePad->ActiveInHierarchy()) << "the controls are back";
}

// The two fighters are solid to each other: over a level fought by the bot, from the first
// exchange to the fallen enemy lying before the player, no part of one sinks into the other
// more than a few centimetres (once nothing stopped a fist 20 cm inside a chest).
TEST(DuelRun, TheFightersNeverSinkIntoEachOther) {
  DuelRun run(true);
  ASSERT_TRUE(run.Started());
  PhysicsSystem* physics = PhysicsSystem::Current();
  ASSERT_TRUE(physics);
  auto fighterOf = [&](ColliderId id) -> const Object* {
    const Collider* c = physics->ColliderOf(id);
    const ActorControl* owner = c ? c->object().GetComponentInParent<ActorControl>() : nullptr;
    return owner ? &owner->object() : nullptr;
  };
  auto twoFighters = [&](ColliderId a, ColliderId b) {
    const Object* fa = fighterOf(a);
    const Object* fb = fighterOf(b);
    return fa && fb && fa != fb;
  };
  float deepest = 0;
  double when = 0;
  run.RunUntil(
      [&] {
        const float d = physics->world().DeepestPenetration(twoFighters);
        if (d > deepest) {
          deepest = d;
          when = Time::TimeSinceStart();
        }
        const auto won = run.Events("death", "who", "Enemy");
        return !won.empty() && Time::TimeSinceStart() > won[0]["time"].get<double>() + 1.5;
      },
      40);
  ASSERT_FALSE(run.Events("death", "who", "Enemy").empty()) << "the bot did not beat the first enemy";
  EXPECT_LT(deepest, 0.06f) << "at " << when << " s";
}

// A mod that makes the first rung hit hard enough to end the run in one blow, with no
// rewarded video to offer a continue.
fs::path WriteDefeatMod(const fs::path& dir) {
  const fs::path mod = dir / "hard_first_rung";
  fs::create_directories(mod / "records/Enemies");
  fs::create_directories(mod / "ads");
  const fs::path content = RAGFIGHT_CONTENT_DIR;
  json rung = json::parse(std::ifstream(content / "records/Enemies/01_Rookie.json"));
  rung["attackDamage"] = 1000;
  std::ofstream(mod / "records/Enemies/01_Rookie.json") << rung.dump(1);
  json ads = json::parse(std::ifstream(content / "ads/settings.json"));
  ads["rewardedVideo"]["fill"] = 0;
  std::ofstream(mod / "ads/settings.json") << ads.dump(1);
  return mod;
}

TEST(DuelRun, AStandingPlayerIsBeatenAndTheRunEnds) {
  const fs::path modDir = fs::temp_directory_path() / ("ragfight_defeat_mod_" + std::to_string(::getpid()));
  const fs::path mod = WriteDefeatMod(modDir);
  DuelRun run(false, {mod.string()});
  ASSERT_TRUE(run.Started());
  // Past the pacing, so the interstitial asked for at the end is shown and a new one requested.
  Prefs().SetInt("adsCounter", 5);
  GameManager* gm = GameManager::gameManager;
  UIManager* ui = UIManager::uiManager;
  ASSERT_TRUE(gm && ui);

  ASSERT_TRUE(run.RunUntil([&] { return !run.Events("death", "who", "Player").empty(); }, 20))
      << "the first rung did not beat a player who stands still";
  const double beaten = run.FirstTime("death", "who", "Player");
  EXPECT_TRUE(gm->isOver);
  const std::vector<json> taken = run.Events("strike", "by", "Enemy");
  ASSERT_FALSE(taken.empty());
  EXPECT_LE(taken.back()["plHP"].get<float>(), 0.0f);

  run.RunFor(1.5);
  // No video, so no continue offer: the end-of-run screen and an interstitial 0.5 s later.
  const double shown = run.FirstTime("panel", "name", "Reward", beaten);
  ASSERT_GT(shown, 0);
  EXPECT_GE(shown - beaten, 0.5 - 1e-6);
  EXPECT_LE(shown - beaten, 0.5 + kOneFrame);

  // Meanwhile the slow motion: down to 0.25, then back up (an interstitial on the screen
  // pauses the game from the moment it opens).
  float lowest = 1;
  double deepest = -1;
  for (const json& e : run.Events("timeScale")) {
    const double t = e["time"].get<double>();
    if (t < beaten || t >= shown) continue;
    if (e["scale"].get<float>() < lowest) {
      lowest = e["scale"].get<float>();
      deepest = t;
    }
  }
  EXPECT_FLOAT_EQ(lowest, 0.25f);
  bool climbs = false;
  for (const json& e : run.Events("timeScale"))
    if (e["time"].get<double>() > deepest && e["time"].get<double>() < shown && e["scale"].get<float>() > 0.25f)
      climbs = true;
  EXPECT_TRUE(climbs) << "the time scale did not start back towards 1";

  for (const json& e : run.Events("panel", "name", "Again")) EXPECT_EQ(e["alpha"], 0.0) << "a continue was offered";
  const double asked = run.FirstTime("adRequest", "kind", "interstitial", beaten);
  ASSERT_GT(asked, 0) << "no interstitial was requested after the defeat";
  EXPECT_DOUBLE_EQ(asked, shown);
  ASSERT_TRUE(ui->blevel);
  EXPECT_EQ(ui->blevel->text, "LEVEL <color=orange><size=35>1</color></size>");
  ASSERT_TRUE(ui->runGems && ui->bestLevel);
  EXPECT_EQ(ui->runGems->text, "+0 THIS RUN");
  EXPECT_EQ(ui->bestLevel->text, "BEST: LEVEL 1");
  EXPECT_TRUE(ui->uiReward->object().ActiveInHierarchy());
  EXPECT_FALSE(ui->gamePad->ActiveInHierarchy());
  fs::remove_all(modDir);
}

TEST(DuelRun, TheBotStopsOnTheEndOfRunScreenAndTalliesTheRun) {
  const fs::path modDir = fs::temp_directory_path() / ("ragfight_bot_defeat_mod_" + std::to_string(::getpid()));
  const fs::path mod = WriteDefeatMod(modDir);
  DuelRun run(true, {mod.string()});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.RunUntil([&] { return run.Bot()->Stopped(); }, 30)) << "the bot did not reach the end of the run";
  EXPECT_FALSE(run.Frame()) << "the run stops with the bot";
  const app::AutoplaySummary& s = run.Bot()->Summary();
  EXPECT_TRUE(s.beaten);
  EXPECT_EQ(s.levelReached, 1);
  EXPECT_EQ(s.Outcome(), "beaten on level 1");
  EXPECT_EQ(s.hitsTaken, static_cast<int>(run.Events("strike", "by", "Enemy").size()) - s.dodges);
  EXPECT_EQ(s.hitsLanded, static_cast<int>(run.Events("strike", "by", "Player").size()));
  EXPECT_GE(s.strikesThrown, s.hitsLanded);
  fs::remove_all(modDir);
}

// A mod whose first rung ends the run in one blow, with a rewarded video ready.
fs::path WriteContinueMod(const fs::path& dir) {
  const fs::path mod = WriteDefeatMod(dir);
  json ads = json::parse(std::ifstream(mod / "ads/settings.json"));
  ads["rewardedVideo"]["fill"] = 1;
  ads["rewardedVideo"]["loadDelay"] = 0.1;
  ads["videoSeconds"] = 1;
  std::ofstream(mod / "ads/settings.json") << ads.dump(1);
  return mod;
}

// Touches the centre of a named on-screen control for one frame, as a finger would.
void Tap(DuelRun& run, const std::string& control) {
  static long long id = 9000;
  auto rect = UiSystem::Find()->FindControlRect(control);
  ASSERT_TRUE(rect) << "no control named " << control;
  Input().TouchStarted(++id, rect->Center());
  run.Frame();
  Input().TouchEnded(id, rect->Center());
  run.Frame();
}

TEST(DuelRun, AWatchedVideoContinuesTheRunOnce) {
  const fs::path modDir = fs::temp_directory_path() / ("ragfight_continue_mod_" + std::to_string(::getpid()));
  const fs::path mod = WriteContinueMod(modDir);
  DuelRun run(false, {mod.string()});
  ASSERT_TRUE(run.Started());
  GameManager* gm = GameManager::gameManager;
  UIManager* ui = UIManager::uiManager;
  ASSERT_TRUE(gm && ui);
  run.RunFor(0.5);  // the first video loads

  ASSERT_TRUE(run.RunUntil([&] { return !run.Events("death", "who", "Player").empty(); }, 20));
  // Hits taken give a short buzz, the finishing blow a longer one (vibration is on by default).
  const double beaten = run.Events("death", "who", "Player")[0]["time"].get<double>();
  EXPECT_GE(run.FirstTime("vibrate", "ms", 120, beaten), beaten);
  EXPECT_FALSE(run.Events("vibrate", "ms", 40).empty());
  // A video is ready: the continue offer, not the end of the run.
  ASSERT_TRUE(run.RunUntil([&] { return ui->uiAgain && ui->uiAgain->alpha >= 1; }, 3)) << "no continue offer";
  EXPECT_TRUE(gm->isOver);
  Tap(run, "Watch");
  ASSERT_TRUE(run.RunUntil([&] { return !run.Events("continue").empty(); }, 5)) << "watching did not continue";
  // The offer is gone the moment the fight resumes: nothing of it to tap over the fight.
  EXPECT_FALSE(ui->uiAgain->object().activeSelf());
  EXPECT_FALSE(UiSystem::Find()->FindControlRect("NoThanks").has_value());
  EXPECT_FALSE(Time::Paused()) << "the video's pause was let go";
  EXPECT_FALSE(gm->isOver);
  EXPECT_TRUE(GameManager::alreadyContinue);
  EXPECT_FLOAT_EQ(gm->plHP, gm->playerControl->maxHP);
  EXPECT_TRUE(gm->playerControl->healthBar->ActiveInHierarchy());
  EXPECT_TRUE(ui->gamePad->ActiveInHierarchy()) << "the controls are back";
  EXPECT_FLOAT_EQ(gm->playerControl->HPbar->Value(), gm->plHP);

  // The next defeat of the same run offers no second continue: the end-of-run screen comes.
  const size_t deaths = run.Events("death", "who", "Player").size();
  ASSERT_TRUE(run.RunUntil([&] { return run.Events("death", "who", "Player").size() > deaths; }, 20))
      << "the continued fight did not go on";
  const double beatenAgain = run.Events("death", "who", "Player").back()["time"].get<double>();
  run.RunFor(1.0);
  EXPECT_GT(run.FirstTime("panel", "name", "Reward", beatenAgain), 0) << "no end-of-run screen";
  for (const json& e : run.Events("panel", "name", "Again")) {
    if (e["time"].get<double>() >= beatenAgain) {
      EXPECT_EQ(e["alpha"], 0.0) << "a second continue was offered";
    }
  }
  EXPECT_TRUE(gm->isOver);
  EXPECT_EQ(ui->blevel->text, "LEVEL <color=orange><size=35>1</color></size>");
  fs::remove_all(modDir);
}

// The physics state hashes and the duel's events of a run of the bot, frame by frame.
std::vector<std::string> Replay(unsigned long long seed, int frames) {
  DuelRun run(true, {}, seed);
  EXPECT_TRUE(run.Started());
  for (int i = 0; i < frames; ++i) run.Frame();
  std::vector<std::string> lines;
  for (const json& e : run.Trace().Events()) {
    const std::string type = e["event"];
    if (type == "physicsHash" || type == "strike" || type == "death" || type == "click" || type == "title")
      lines.push_back(e.dump());
  }
  return lines;
}

// The physics hashes and the fight's events among trace events, without the world's step count
// (which counts the steps of the whole run).
std::vector<std::string> FightLines(const std::vector<json>& events) {
  std::vector<std::string> lines;
  for (json e : events) {
    const std::string type = e["event"];
    if (type != "physicsHash" && type != "strike" && type != "death" && type != "click" && type != "gems") continue;
    e.erase("step");
    lines.push_back(e.dump());
  }
  return lines;
}

// A duel lost, then the menu: its list of fights shows it, newest first, with how it ended, and
// tapping the row plays that same fight again.
TEST(DuelRun, ALostDuelIsListedInTheMenuAndItsRowPlaysItAgain) {
  const fs::path modDir = fs::temp_directory_path() / ("ragfight_listed_mod_" + std::to_string(::getpid()));
  const fs::path mod = WriteDefeatMod(modDir);
  const long long before = static_cast<long long>(std::time(nullptr));
  DuelRun run(false, {mod.string()}, 7, /*keepFights=*/true);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.RunUntil([&] { return !run.Events("death", "who", "Player").empty(); }, 20));
  run.RunFor(1.5);
  const size_t fightEnd = run.Trace().Events().size();
  // Back to the menu, as the end-of-run screen's home control does.
  ASSERT_TRUE(SceneManager::LoadScene("Menu"));
  ASSERT_TRUE(run.RunUntil([] { return Engine::Current().ActiveScene().Name() == "Menu"; }, 1));
  run.RunFor(0.2);
  Tap(run, "Fights");
  Object* canvas = Engine::Current().ActiveScene().FindRoot("Canvas");
  Object* rows = canvas ? canvas->FindChild("FightList/Panel/Box/Rows") : nullptr;
  ASSERT_TRUE(rows && UiSystem::Find()->FindControlRect("Row0")) << "the list did not open on one row";
  EXPECT_FALSE(UiSystem::Find()->FindControlRect("Row1")) << "only one fight was played";
  EXPECT_EQ(rows->FindChild("Row0/Title")->GetComponent<Text>()->text, "DUEL - LEVEL 1");
  const std::string detail = rows->FindChild("Row0/Detail")->GetComponent<Text>()->text;
  EXPECT_EQ(detail.rfind("LOST   0:", 0), 0u) << detail;
  EXPECT_NE(detail.find("TODAY"), std::string::npos) << detail;

  const fs::path kept = run.Dir() / "fights" / "fight-1.json";
  std::string error;
  const std::optional<app::Replay> fight = app::LoadReplay(kept.string(), error);
  ASSERT_TRUE(fight && fight->summary) << error;
  EXPECT_EQ(fight->summary->outcome, "lost");
  EXPECT_EQ(fight->summary->mode, "duel");
  EXPECT_NEAR(fight->summary->seconds, fight->frames * kFrame, 1e-6);
  EXPECT_GE(fight->summary->playedAt, before);
  EXPECT_LE(fight->summary->playedAt, static_cast<long long>(std::time(nullptr)));

  Tap(run, "Row0");
  EXPECT_FALSE(run.Frame()) << "picking a fight ends the run, to play it";
  EXPECT_EQ(run.Game().WatchNext(), kept.string());
  // The fight's own lines: from the duel's load to where it was left.
  std::vector<json> fought;
  bool inFight = false;
  for (size_t i = 0; i < fightEnd; ++i) {
    const json& e = run.Trace().Events()[i];
    if (e["event"] == "sceneLoad") inFight = e["scene"] == "Tes";
    if (inFight) fought.push_back(e);
  }
  EXPECT_EQ(run.End(), 0);

  TraceCapture watchedTrace;
  {
    app::AppOptions o;
    o.headless = true;
    o.content = RAGFIGHT_CONTENT_DIR;
    o.mods = {mod.string()};
    o.replay = kept.string();
    app::Game replay(o);
    ASSERT_EQ(replay.Start(), 0);
    while (replay.Frame(kFrame)) {
    }
    EXPECT_EQ(replay.Finish(), 0);
  }
  const std::vector<std::string> a = FightLines(fought);
  const std::vector<std::string> b = FightLines(watchedTrace.Events());
  ASSERT_GT(std::count_if(a.begin(), a.end(), [](const std::string& l) { return l.find("\"death\"") != std::string::npos; }), 0);
  ASSERT_GT(std::count_if(a.begin(), a.end(), [](const std::string& l) { return l.find("physicsHash") != std::string::npos; }),
            100);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "the fight and its replay part at line " << i;
  fs::remove_all(modDir);
}

TEST(DuelRun, TheSameSeedAndTouchesReplayTheSameDuel) {
  const std::vector<std::string> a = Replay(11, 420);
  const std::vector<std::string> b = Replay(11, 420);
  ASSERT_GT(std::count_if(a.begin(), a.end(), [](const std::string& l) { return l.find("physicsHash") != std::string::npos; }),
            250);
  ASSERT_TRUE(std::any_of(a.begin(), a.end(), [](const std::string& l) { return l.find("\"strike\"") != std::string::npos; }))
      << "the run should have come to blows";
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "the runs part at line " << i;
}

// The executable with --autoplay: the summary on standard output and in the report, and no
// second driver beside the bot.
TEST(AutoplayApp, PrintsAndReportsWhatHappened) {
  const fs::path dir = fs::temp_directory_path() / ("ragfight_autoplay_app_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string common = std::string(RAGFIGHT_EXE) + " --headless --autoplay --prefs " + (dir / "p.json").string();
  std::string out;
  {
    FILE* p = ::popen((common + " --scene Tes --seconds 8 --report " + (dir / "r.json").string() + " 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(p);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ASSERT_EQ(::pclose(p), 0);
  }
  const json report = json::parse(std::ifstream(dir / "r.json"));
  ASSERT_TRUE(report.contains("autoplay"));
  const json& a = report["autoplay"];
  EXPECT_GE(a["levelReached"].get<int>(), 1);
  EXPECT_GE(a["levelReached"].get<int>(), a["levelsWon"].get<int>());
  EXPECT_GT(a["strikesThrown"].get<int>(), 0);
  EXPECT_NE(out.find("Autoplay: " + a["outcome"].get<std::string>()), std::string::npos) << out;
  EXPECT_NE(out.find("levels won: " + std::to_string(a["levelsWon"].get<int>())), std::string::npos) << out;
  EXPECT_NE(out.find("hits landed: " + std::to_string(a["hitsLanded"].get<int>())), std::string::npos) << out;

  std::ofstream(dir / "script.json") << R"({"entries": []})";
  const int status = std::system((common + " --frames 3 --input " + (dir / "script.json").string() + " >/dev/null 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "a script beside the bot is a usage error";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rf
