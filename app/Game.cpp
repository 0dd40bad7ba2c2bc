#include "app/Game.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/FightShelf.h"
#include "app/Modules.h"
#include "app/Version.h"
#include "duel/EnemyControl.h"
#include "match/GameManager.h"
#include "match/LevelManagerDuel.h"
#include "ragdoll/IKRigger.h"
#include "ragdoll/RagdollSystem.h"
#include "rumble/LevelManagerNew.h"
#include "rumble/RumbleReferee.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Random.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/core/WatchAgain.h"
#include "runtime/input/InputSystem.h"
#include "runtime/render/InputEvents.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Window.h"
#include "runtime/storage/DurableWrite.h"
#include "runtime/storage/PreferenceStore.h"
#include "sandbox/SandboxReport.h"

namespace fs = std::filesystem;

namespace rf::app {

nlohmann::json RumbleFighters(Scene& s) {
  nlohmann::json fighters = nlohmann::json::array();
  for (size_t i = 0; i < s.RootCount(); ++i)
    s.GetRoot(i)->Walk([&](Object& o) {
      if (const auto* body = o.GetComponent<RagdollSystem>()) {
        const Vec3 p = o.transform().Position();
        nlohmann::json fighter = {{"name", o.name}, {"hp", body->HP}, {"maxHP", body->maxHP},
                                  {"stamina", body->stamina}, {"maxStamina", body->maxStamina},
                                  {"alive", !body->isDead}, {"position", {p.x, p.y, p.z}}};
        // Its feet: where each is, where it should stand, where it is heading; and how many stand.
        if (const auto* legs = o.GetComponent<IKRigger>()) {
          const nlohmann::json feet = legs->Report();
          fighter["legsOnGround"] = feet["legsOnGround"];
          fighter["feet"] = feet["feet"];
        }
        fighters.push_back(std::move(fighter));
      }
    });
  return fighters;
}

std::string FindContentRoot(const std::string& fromOptions) {
  if (!fromOptions.empty()) return fromOptions;
  if (const char* env = std::getenv("RAGFIGHT_CONTENT"); env && *env) return env;
  std::error_code ec;
  // An installed game: the content sits at a fixed place relative to the executable, so the
  // tree runs under any prefix and from any working folder.
  if (const fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec) {
    const fs::path installed = (exe.parent_path() / RAGFIGHT_INSTALLED_CONTENT).lexically_normal();
    if (fs::exists(installed / "build.json", ec)) return installed.string();
  }
  if (fs::exists("content/build.json", ec)) return "content";
  return RAGFIGHT_SOURCE_CONTENT;
}

namespace {

// Why a folder the run reads from cannot serve, or empty.
std::string CheckFolder(const std::string& what, const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) ? "" : what + ": no folder \"" + path + "\"";
}

// Why a file the run writes at its end cannot be made, or empty: its folder must be there
// and the path must not itself be a folder.
std::string CheckOutput(const std::string& what, const std::string& path) {
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec))
    return what + ": no folder \"" + folder.string() + "\" to write \"" + path + "\" in";
  if (fs::is_directory(path, ec)) return what + ": \"" + path + "\" is a folder";
  return "";
}

// Logs every way the paths on the command line cannot give the run that was asked for;
// false when there was one.
bool CheckPaths(const AppOptions& o, const std::string& contentRoot) {
  std::vector<std::string> refused = {
      CheckFolder(o.content.empty() ? "content (from $RAGFIGHT_CONTENT or the default)" : "--content", contentRoot)};
  for (const std::string& mod : o.mods) refused.push_back(CheckFolder("--mod", mod));
  std::error_code ec;
  if (!o.input.empty()) {
    // Only a plain file is read: a FIFO or a device would hang the start or never end.
    const fs::file_status input = fs::status(o.input, ec);
    if (fs::is_directory(input))
      refused.push_back("--input: \"" + o.input + "\" is a folder, not a script");
    else if (fs::exists(input) && !fs::is_regular_file(input))
      refused.push_back("--input: \"" + o.input + "\" is not a regular file");
  }
  if (!o.trace.empty()) refused.push_back(CheckOutput("--trace", o.trace));
  if (!o.report.empty()) refused.push_back(CheckOutput("--report", o.report));
  if (!o.screenshot.empty()) refused.push_back(CheckOutput("--screenshot", o.screenshot));
  if (!o.record.empty()) refused.push_back(CheckOutput("--record", o.record));
  bool ok = true;
  for (const std::string& why : refused) {
    if (why.empty()) continue;
    Log(why);
    ok = false;
  }
  return ok;
}

// Writes a whole file; false, with the reason, when it cannot (a full disk shows at the close).
bool WriteFile(const std::string& path, const std::string& text, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int error = errno;
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) why = std::strerror(error);
  return ok;
}

// The scenes whose every load is a fight of its own.
bool IsFightScene(std::string_view name) { return name == "Tes" || name == "Beta"; }

// Tells the game of each scene change at the point where a fight's starting state is taken:
// the old scene gone, the new one not yet alive.
class SceneChangeWatch final : public EngineSystem {
 public:
  explicit SceneChangeWatch(Game& game) : game_(game) {}
  // After the physics world has started afresh.
  int Order() const override { return 100; }
  void SceneUnloaded(std::string_view next) override { game_.SceneLoading(next); }
  void LateFrame() override { game_.FollowFight(); }

 private:
  Game& game_;
};

}  // namespace

Game::Game(AppOptions options) : options_(std::move(options)) {}

Game::~Game() {
  if (offersFights_) {
    WatchAgain::SetFightBackend(nullptr);
    WatchAgain::SetShelfBackend(nullptr, nullptr);
  }
  Input().SetRecorder(nullptr);
  // The input system outlives the game: a replay's timeline must not drive the next one.
  if (replay_) Input().DetachScript();
  engine_.reset();
  Trace::Close();
  CloseLogFile();
}

int Game::Start() {
  if (!options_.log.empty() && !OpenLogFile(options_.log)) {
    Log("Cannot open the log file " + options_.log);
    return 2;
  }
  if (const int status = StartReplay(); status != 0) return status;
  contentRoot_ = FindContentRoot(options_.content);
  if (!CheckPaths(options_, contentRoot_)) return 2;
  if (!options_.trace.empty() && !Trace::Open(options_.trace)) {
    Log("Cannot open the trace file " + options_.trace + ": " + std::strerror(errno));
    return 2;
  }
  // The build and seed first, so a replay or a bug report names what produced it.
  Trace::Emit("start", {{"version", GameVersion()}, {"seed", options_.seed}});
  // A corrupt store is set aside and logged inside Open; the game goes on with defaults. A
  // store path that is not a regular file (a folder, a link, a device) is refused, left as it
  // is, and the run does not start.
  // A replay starts from the values its fight started from, in memory only: watching a fight
  // again never changes the player's progress.
  if (replay_) {
    if (std::string why; !Prefs().OpenInMemory(replay_->store, why)) {
      Log("--replay: " + options_.replay + " has a bad /store (" + why + ")");
      return 2;
    }
  } else if (!Prefs().Open(options_.prefs.empty() ? DefaultPreferencePath() : options_.prefs) && Prefs().Refused()) {
    return 2;
  }
  headless_ = options_.headless;
#ifndef __EMSCRIPTEN__
  if (!headless_ && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    Log("No display found: running headless");
    headless_ = true;
  }
#endif
  fixedDt_ = options_.dt ? *options_.dt : (headless_ ? 1.0 / 60.0 : 0.0);
#ifndef __EMSCRIPTEN__
  // A window keeps its last fights beside the store, across runs, for the menu's list of fights.
  if (!headless_ && !replay_ && options_.fightShelf.empty()) {
    const fs::path store = options_.prefs.empty() ? DefaultPreferencePath() : options_.prefs;
    options_.fightShelf = (store.parent_path() / "replays").string();
    windowShelf_ = true;
    std::error_code ec;
    fs::create_directories(options_.fightShelf, ec);
  }
#endif

  RegisterTypes();
  EngineOptions eo;
  eo.contentRoot = contentRoot_;
  eo.modRoots = options_.mods;
  eo.seed = options_.seed;
  eo.headless = headless_;
  engine_ = std::make_unique<Engine>(eo);
  // A refused input script is a usage error: the run would not be what was asked for.
  if (!InstallSystems(*engine_, options_, headless_)) return 2;
  if (options_.autoplay && !InstallAutoplay(*engine_, !options_.input.empty())) return 2;
  headless_ = engine_->Headless();
  if (replay_) {
    InputScriptResult script = InputScript::Parse(replay_->input, options_.replay);
    if (!script) {
      Log("--replay: " + script.error);
      return 2;
    }
    Input().AttachScript(std::move(*script.script));
    Input().SetScreenSize(replay_->screenWidth, replay_->screenHeight);
    ShowReplayState();
  }

  const auto& build = engine_->BuildList();
  if (build.empty()) {
    Log("The build list is empty: nothing to run");
    return 1;
  }
  if (!options_.scene.empty() && engine_->FindInBuild(options_.scene) < 0) {
    std::string names;
    for (const std::string& name : build) names += (names.empty() ? "" : ", ") + name;
    Log("--scene: \"" + options_.scene + "\" is not in the build (" + names + ")");
    return 2;
  }
  const std::string first = options_.scene.empty() ? build.front() : options_.scene;
  // A fight of a longer run picks up where that run was when the fight began.
  if (replay_ && replay_->start) {
    Random::SetState(replay_->start->random);
    Time::Restore(replay_->start->clock);
    engine_->SetFixedStepDebt(replay_->start->stepDebt);
  }
  // A run records when it writes its replay, or keeps its fights on a shelf.
  if (!options_.record.empty() || !options_.fightShelf.empty()) {
    Replay r;
    r.version = GameVersion();
    r.seed = options_.seed;
    r.scene = first;
    r.dt = fixedDt_;
    r.screenWidth = Input().ScreenWidth();
    r.screenHeight = Input().ScreenHeight();
    r.store = Prefs().ExportText();
    recording_ = std::move(r);
    Input().SetRecorder(&recorder_);
    engine_->AddSystem(std::make_unique<SceneChangeWatch>(*this));
    // A window, or any run with a shelf, can show its fights again; a headless run that only
    // writes its record has nowhere to show them.
    if (!headless_ || !options_.fightShelf.empty()) OfferKeptFights();
  }
  if (!engine_->LoadSceneNow(first)) return 1;
  return 0;
}

int Game::StartReplay() {
  if (options_.replay.empty()) return 0;
  std::string error;
  replay_ = LoadReplay(options_.replay, error);
  if (!replay_) {
    Log(error);
    return 2;
  }
  options_.seed = replay_->seed;
  options_.scene = replay_->scene;
  options_.frames = replay_->frames;
  options_.seconds.reset();
  if (replay_->dt > 0)
    options_.dt = replay_->dt;
  else
    options_.dt.reset();
  return 0;
}

void Game::SceneLoading(std::string_view next) {
  if (!recording_) return;
  // The frame now running loads the scene; it is the last of the fight before.
  EndFight(frames_ + 1);
  if (!IsFightScene(next)) return;
  FightMark m;
  m.scene = std::string(next);
  m.frame = engine_ && Time::FrameCount() > 0 ? frames_ + 1 : 0;
  m.start.random = Random::State();
  m.start.clock = Time::Read();
  m.start.stepDebt = engine_ ? engine_->FixedStepDebt() : 0;
  m.store = Prefs().ExportText();
  m.input = recorder_.MarkNow();
  m.summary.mode = next == "Tes" ? "duel" : "rumble";
  m.summary.outcome = "left";
  m.summary.playedAt = static_cast<long long>(std::time(nullptr));
  fight_ = std::move(m);
}

void Game::FollowFight() {
  if (!fight_) return;
  FightSummary& s = fight_->summary;
  if (fight_->scene == "Tes") {
    const GameManager* gm = GameManager::gameManager;
    if (const LevelManagerDuel* levels = LevelManagerDuel::levelManager) s.level = levels->curLevel + 1;
    const EnemyControl* enemy = gm ? gm->enemyControl.Get() : nullptr;
    // A level won stays won until the next one starts; a beaten player ends the run.
    s.outcome = gm && gm->isOver ? "lost" : enemy && enemy->isDead ? "won" : "left";
    return;
  }
  if (const LevelManagerNew* levels = LevelManagerNew::levelManager) s.level = levels->curLevel + 1;
  if (!fight_->refereeSought && engine_) {
    fight_->refereeSought = true;
    Scene& scene = engine_->ActiveScene();
    for (size_t i = 0; i < scene.RootCount() && !fight_->referee; ++i)
      if (RumbleReferee* found = scene.GetRoot(i)->GetComponentInChildren<RumbleReferee>(true)) fight_->referee = found;
  }
  if (const RumbleReferee* referee = fight_->referee.Get()) {
    const std::string& how = referee->Outcome();
    s.outcome = how == "cleared" ? "won" : how == "defeat" ? "lost" : "left";
  }
}

Replay Game::FightSoFar(const FightMark& mark, long long frames) const {
  Replay r = *recording_;
  r.scene = mark.scene;
  r.store = mark.store;
  r.start = mark.start;
  r.frames = std::max(0LL, frames - mark.frame);
  if (r.dt <= 0) {
    const size_t from = std::min(recording_->frameTimes.size(), static_cast<size_t>(mark.frame));
    r.frameTimes.assign(recording_->frameTimes.begin() + static_cast<std::ptrdiff_t>(from),
                        recording_->frameTimes.end());
    r.frameTimes.resize(std::min(r.frameTimes.size(), static_cast<size_t>(r.frames)));
  }
  r.input = recorder_.TimelineJson(mark.input, mark.start.clock.frames + 1);
  r.summary = mark.summary;
  r.summary->seconds = ReplaySeconds(r);
  return r;
}

std::vector<Replay> Game::Fights() const {
  std::vector<Replay> all(fights_.begin(), fights_.end());
  if (fight_ && recording_) all.push_back(FightSoFar(*fight_, frames_));
  if (all.size() > kFightsKept) all.erase(all.begin(), all.end() - kFightsKept);
  return all;
}

void Game::EndFight(long long frames) {
  if (!fight_) return;
  Replay done = FightSoFar(*fight_, frames);
  fight_.reset();
  KeepFight(done);
  fights_.push_back(std::move(done));
  if (fights_.size() > kFightsKept) fights_.pop_front();
}

void Game::KeepFight(const Replay& fight) {
  ++fightsFinished_;
  const std::string text = ReplayText(fight);
  // A shelf keeps the last fights across runs and reloads (the page's, or a window's own).
  if (!options_.fightShelf.empty()) {
    FightShelf shelf(options_.fightShelf);
    if (const auto number = shelf.Keep(text)) lastFightFile_ = shelf.PathOf(*number);
  }
  // run.json keeps its fights as run.fight-1.json, run.fight-2.json, ... The page's record is its
  // session, whose fights are on its shelf alone.
  if (options_.record.empty() || (!options_.fightShelf.empty() && !windowShelf_)) return;
  fs::path path(options_.record);
  const std::string ext = path.extension().string();
  path.replace_filename(path.stem().string() + ".fight-" + std::to_string(fightsFinished_) + (ext.empty() ? ".json" : ext));
  const DurableWriteResult written = WriteFileDurably(path.string(), text);
  if (!written.ok)
    Log("Cannot write the replay " + path.string() + ": " + written.error);
  else if (options_.fightShelf.empty())
    lastFightFile_ = path.string();
}

void Game::OfferKeptFights() {
  offersFights_ = true;
  WatchAgain::SetFightBackend([this] {
    EndFightHere();
    watchNext_ = lastFightFile_;
    if (!watchNext_.empty()) Stop();
  });
  if (options_.fightShelf.empty()) return;
  WatchAgain::SetShelfBackend([shelf = options_.fightShelf] { return FightShelf(shelf).List(); },
                              [this](long long number) {
                                const std::string path = FightShelf(options_.fightShelf).PathOf(number);
                                std::error_code ec;
                                if (!fs::is_regular_file(path, ec)) return;
                                watchNext_ = path;
                                Stop();
                              });
}

bool Game::KeepRecording() {
  if (!recording_ || options_.record.empty()) return true;
  recording_->frames = frames_;
  recording_->input = recorder_.TimelineJson();
  const DurableWriteResult written = WriteFileDurably(options_.record, ReplayText(*recording_));
  if (!written.ok) Log("Cannot write the replay " + options_.record + ": " + written.error);
  return written.ok;
}

bool Game::WriteRecording() {
  Input().SetRecorder(nullptr);
  // The fight still going when the run ends is one too.
  EndFight(frames_);
  return KeepRecording();
}

bool Game::Frame(double realDt) {
  if (stopped_) return false;
  if (!replay_) return Step(realDt);
  FollowReplayKeys();
  if (replayPaused_) {
    // Nothing of the fight moves; the window still answers (and keeps its last picture).
    if (Window* w = ReplayWindow()) {
      w->PollEvents();
      return !w->ShouldClose();
    }
    return true;
  }
  for (int i = 1; i < replaySpeed_; ++i)
    if (!Step(realDt)) return false;
  return Step(realDt);
}

bool Game::Step(double realDt) {
  double dt = fixedDt_ > 0 ? fixedDt_ : realDt;
  // A replay of a run in real time plays each frame's own time.
  if (replay_ && replay_->dt <= 0) dt = replay_->frameTimes[static_cast<size_t>(frames_)];
  if (recording_ && recording_->dt <= 0) recording_->frameTimes.push_back(dt);
  const bool goOn = engine_->Frame(dt);
  ++frames_;
  // The screen's size as the first frame found it (a page learns its canvas then).
  if (recording_ && frames_ == 1) {
    recording_->screenWidth = Input().ScreenWidth();
    recording_->screenHeight = Input().ScreenHeight();
  }
  elapsed_ += dt;
  if (options_.frames && frames_ >= *options_.frames) return false;
  if (options_.seconds && elapsed_ + 1e-9 >= *options_.seconds) return false;
  // Headless with no budget: a short demonstration run.
  if (headless_ && !options_.frames && !options_.seconds && elapsed_ >= 10.0) return false;
  return goOn;
}

void Game::SetReplayPaused(bool paused) {
  if (!replay_ || paused == replayPaused_) return;
  replayPaused_ = paused;
  Log(paused ? "Replay paused" : "Replay playing");
  ShowReplayState();
}

void Game::SetReplaySpeed(int speed) {
  if (!replay_ || (speed != 1 && speed != 2) || speed == replaySpeed_) return;
  replaySpeed_ = speed;
  Log(speed == 2 ? "Replay at double speed" : "Replay at normal speed");
  ShowReplayState();
}

Window* Game::ReplayWindow() {
  if (headless_) return nullptr;
  RenderSystem* render = engine_->GetSystem<RenderSystem>();
  return render && render->window().HasContext() ? &render->window() : nullptr;
}

void Game::FollowReplayKeys() {
  Window* w = ReplayWindow();
  if (!w) return;
  const bool pause = w->KeyDown(keys::kP) || w->KeyDown(keys::kSpace);
  const bool fast = w->KeyDown(keys::k2);
  if (pause && !pauseKeyDown_) SetReplayPaused(!replayPaused_);
  if (fast && !fastKeyDown_) SetReplaySpeed(replaySpeed_ == 2 ? 1 : 2);
  pauseKeyDown_ = pause;
  fastKeyDown_ = fast;
}

void Game::ShowReplayState() {
  if (Window* w = ReplayWindow())
    w->SetTitle(std::string("ragfight - replay") + (replayPaused_ ? " (paused)" : replaySpeed_ == 2 ? " (2x)" : ""));
}

int Game::Finish() {
  // What the bot's run came to, for the person who started it and in the report.
  int status = 0;
  Autoplay* bot = engine_->GetSystem<Autoplay>();
  if (bot) std::fputs(bot->Summary().Text().c_str(), stdout);
  if (!options_.report.empty()) {
    Scene& s = engine_->ActiveScene();
    size_t objects = 0;
    for (size_t i = 0; i < s.RootCount(); ++i) s.GetRoot(i)->Walk([&](Object&) { ++objects; });
    // The rumble's fighters as they stand at the end.
    const nlohmann::json fighters = RumbleFighters(s);
    nlohmann::json report = {{"scene", s.Name()},         {"sceneIndex", s.BuildIndex()},
                             {"frames", frames_},         {"gameTime", Time::TimeSinceStart()},
                             {"timeScale", Time::TimeScale()}, {"objects", objects},
                             {"version", GameVersion()},  {"content", contentRoot_}};
    if (!fighters.empty()) report["rumbleFighters"] = fighters;
    if (bot) report["autoplay"] = bot->Summary().ToJson();
    if (nlohmann::json sandbox = SandboxReport(); !sandbox.is_null()) report["sandbox"] = sandbox;
    if (std::string why; !WriteFile(options_.report, report.dump(2) + "\n", why)) {
      Log("Cannot write the report " + options_.report + ": " + why);
      status = 1;
    }
  }
  Log("Ran " + std::to_string(frames_) + " frames, " + std::to_string(Time::TimeSinceStart()) +
      " s of game time, ending in scene '" + engine_->ActiveScene().Name() + "'");
  // A picture asked for and not saved fails the run, as a report or trace that cannot be written
  // does; a run ended to watch a fight again took its picture's place on purpose.
  if (RenderSystem* render = engine_->GetSystem<RenderSystem>();
      render && !options_.screenshot.empty() && watchNext_.empty() && !render->LastScreenshotWritten()) {
    Log("No screenshot saved to " + options_.screenshot +
        (render->ScreenshotPending() ? ": the run ended after " + std::to_string(frames_) + " frames, before the frame asked for"
                                     : ""));
    status = 1;
  }
  if (recording_ && !WriteRecording()) status = 1;
  // The scene's teardown is traced too; then the trace is done.
  engine_.reset();
  if (std::string why; !Trace::Close(&why)) {
    Log("Cannot write the trace file " + options_.trace + ": " + why);
    status = 1;
  }
  if (std::string why; !CloseLogFile(&why)) {
    Log("Cannot write the log file " + options_.log + ": " + why);
    status = 1;
  }
  return status;
}

}  // namespace rf::app
