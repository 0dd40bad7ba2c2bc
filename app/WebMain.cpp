// ragfight in a phone's browser: the same game as the desktop executable, on the page's canvas,
// one frame per animation frame of the browser, with saves kept by the page.
//
// The page's address may ask for a first scene (`?scene=Tes`), a fixed frame time (`?dt=0.0166`)
// and no drawing (`?headless=1`), like the desktop game's --scene, --dt and --headless. Each
// session is recorded as a replay, which `?replay=last` plays again (--record and --replay), and its
// last fights too, each played alone by `?replay=fight-<n>`. Also exports ragfight_query() for the
// page's own checks and the browser tests: what the game shows and what the player's fighter
// does, as JSON. The saves' own notices (nothing kept, another tab owns them, writes failing)
// come from runtime/platform/web/saves.js.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/FightShelf.h"
#include "app/Game.h"
#include "duel/ActorControl.h"
#include "duel/AttackingBody.h"
#include "match/GameManager.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Haptics.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/WatchAgain.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/storage/ProgressFiles.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/platform/web/WebFrameLoop.h"
#include "runtime/platform/web/WebPage.h"
#include "runtime/platform/web/WebSaves.h"
#include "runtime/platform/web/WebTouch.h"
#include "sandbox/SandboxReport.h"

namespace {

rf::app::Game* game = nullptr;
bool watchingFight = false;  // the page plays one kept fight (`?replay=fight-<n>`)

// The device's vibration, where the browser and the device have one.
// The player's copy of their progress: a download of the store, and a file picked to load
// (web/page/loader.js hands its text to ragfight_load_progress).
EM_JS(void, OfferProgressFile, (const char* text), {
  if (window.ragfightPage) window.ragfightPage.saveProgress(UTF8ToString(text));
});
EM_JS(void, PickProgressFile, (), {
  if (window.ragfightPage) window.ragfightPage.pickProgress();
});

// Reloads the page on the session's replay once it is on disk.
EM_JS(void, PageWatchAgain, (), {
  if (window.ragfightPage) window.ragfightPage.watchAgain();
});
// ...or on one kept fight's.
EM_JS(void, PageWatchFight, (double number), {
  if (window.ragfightPage) window.ragfightPage.watchFight(number);
});
// A kept fight watched to its end: the page starts over at the game's menu.
EM_JS(void, PageBackToMenu, (), {
  if (window.ragfightPage) window.ragfightPage.backToMenu();
});

EM_JS(void, VibrateDevice, (int milliseconds), {
  if (navigator.vibrate) navigator.vibrate(milliseconds);
});

// What the player's strikes did so far, from the fighter controller's log lines ("Punching.",
// "Kicking.") and the limb it armed.
struct StrikeRecord {
  long punches = 0;
  long kicks = 0;
  std::string last;  // the last strike: "punchLeft", "punchRight" or "kick"
};
StrikeRecord strikes;
rf::LogCapture* strikeLines = nullptr;

// The scenes shown so far, oldest first (the last few).
std::deque<std::string> scenesShown;

void NoteScene(const std::string& name) {
  scenesShown.push_back(name);
  if (scenesShown.size() > 16) scenesShown.pop_front();
}

// The page's session is recorded as a replay (`kLastReplay`), kept at each scene change and when
// the page is hidden, so it outlives the page; `?replay=last` plays it again.
constexpr const char* kLastReplay = "/save/replays/last.json";
// The last fights, each a replay of its own (`fight-<n>.json`), kept beside the session's.
constexpr const char* kFightShelf = "/save/replays";

class SceneHistory : public rf::EngineSystem {
 public:
  void SceneChanged() override {
    NoteScene(rf::Engine::Current().ActiveScene().Name());
    if (game) game->KeepRecording();
  }
};

// The on-screen strike buttons, and how often each went down so far.
constexpr const char* kStrikeButtons[] = {"LPunch", "RPunch", "LKick", "RKick"};
long buttonPresses[std::size(kStrikeButtons)] = {};

void NotePresses() {
  for (size_t i = 0; i < std::size(kStrikeButtons); ++i)
    if (rf::Input().Virtual().GetButtonDown(kStrikeButtons[i])) ++buttonPresses[i];
}

rf::ActorControl* PlayerControl() {
  rf::GameManager* manager = rf::GameManager::gameManager;
  return manager ? manager->playerControl.Get() : nullptr;
}

// Reads the strike lines logged during the frame, then forgets them.
void NoteStrikes() {
  if (strikeLines->Lines().empty()) return;
  bool struck = false;
  for (const std::string& line : strikeLines->Lines()) {
    if (line == "Punching.") {
      ++strikes.punches;
      struck = true;
    } else if (line == "Kicking.") {
      ++strikes.kicks;
      struck = true;
    }
  }
  strikeLines->Clear();
  if (!struck) return;
  // The strike armed its limb; a second strike in the same frame disarmed the first one's.
  if (rf::ActorControl* pc = PlayerControl()) {
    auto armed = [](const rf::Ref<rf::AttackingBody>& ab) { return ab.Get() && ab.Get()->active; };
    if (armed(pc->abHandL)) strikes.last = "punchLeft";
    if (armed(pc->abHandR)) strikes.last = "punchRight";
    // Both kicks strike with the right foot.
    if (armed(pc->abLegR) || armed(pc->abLegL)) strikes.last = "kick";
  }
}

// The browser's fingers (and mouse), in drawing-buffer pixels, go to the touch service as
// events, so even a tap shorter than a frame reaches the on-screen controls.
void FeedTouch(const rf::web::TouchEvent& e) {
  const rf::Vec2 at(e.x, e.y);
  switch (e.phase) {
    case rf::web::TouchPhase::Down:
      rf::Input().TouchStarted(e.id, at);
      break;
    case rf::web::TouchPhase::Move:
      rf::Input().TouchMoved(e.id, at);
      break;
    case rf::web::TouchPhase::Up:
      rf::Input().TouchEnded(e.id, at);
      break;
  }
}

// Keeps the on-screen controls clear of the screen's notch and rounded corners. The page's
// insets are CSS pixels times the device pixel ratio, the same drawing-buffer pixels the
// touches and the input system's screen size use. Read again whenever the screen's size changes
// (a rotation moves the notch to another edge).
void FollowSafeArea() {
  static int width = -1;
  static int height = -1;
  const int w = rf::Input().ScreenWidth();
  const int h = rf::Input().ScreenHeight();
  if (w == width && h == height) return;
  rf::UiSystem* ui = rf::UiSystem::Find();
  if (!ui) return;
  width = w;
  height = h;
  const rf::web::SafeArea inset = rf::web::SafeInsets();
  ui->SetSafeInsets(static_cast<float>(inset.left), static_cast<float>(inset.top),
                    static_cast<float>(inset.right), static_cast<float>(inset.bottom));
}

nlohmann::json Vec(rf::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json PlayerState() {
  rf::ActorControl* pc = PlayerControl();
  if (!pc) return nullptr;
  rf::Object& root = pc->object();
  const rf::Rigidbody* body = pc->rbody.Get();
  nlohmann::json armed = nlohmann::json::array();
  const std::pair<const char*, const rf::Ref<rf::AttackingBody>*> limbs[] = {
      {"handL", &pc->abHandL}, {"handR", &pc->abHandR}, {"legL", &pc->abLegL}, {"legR", &pc->abLegR}};
  for (const auto& [name, ab] : limbs)
    if (ab->Get() && ab->Get()->active) armed.push_back(name);
  nlohmann::json animation = nullptr;
  if (const rf::Animator* a = pc->_animatedAnimator.Get()) {
    const rf::AnimatorStateInfo now = a->CurrentState(0);
    const rf::AnimatorStateInfo next = a->NextState(0);
    animation = {{"state", now.valid ? std::string(now.name) : ""},
                 {"next", next.valid ? std::string(next.name) : ""}};
  }
  return {{"position", Vec(body ? body->position() : root.transform().Position())},
          {"stamina", pc->curStamina},
          {"moving", pc->_moving},
          {"backing", pc->_backing},
          {"idle", pc->_idle},
          {"armed", armed},
          {"animation", animation}};
}

// The stick's axis and the strike buttons: held now, and presses so far.
nlohmann::json Buttons() {
  const rf::VirtualInput& input = rf::Input().Virtual();
  nlohmann::json out = {{"Horizontal", input.GetAxis("Horizontal")}};
  for (size_t i = 0; i < std::size(kStrikeButtons); ++i)
    out[kStrikeButtons[i]] = {{"held", input.GetButton(kStrikeButtons[i])}, {"presses", buttonPresses[i]}};
  return out;
}

nlohmann::json GameState() {
  rf::Engine& engine = game->engine();
  const rf::Scene& scene = engine.ActiveScene();
  return {{"scene", scene.Name()},
          {"sceneIndex", scene.BuildIndex()},
          {"scenesShown", scenesShown},
          {"frames", rf::web::FramesRun()},
          {"gameTime", rf::Time::TimeSinceStart()},
          {"timeScale", rf::Time::TimeScale()},
          {"paused", rf::web::Paused()},
          {"timePaused", rf::Time::Paused()},
          {"started", rf::web::Started()},
          {"screen", {rf::Input().ScreenWidth(), rf::Input().ScreenHeight()}},
          {"fingers", rf::Input().Touch().FingerCount()},
          {"input", Buttons()},
          {"durable", rf::web::SavesDurable()},
          {"savesOwned", rf::web::SavesOwned()},
          {"replaying", game->Replaying()},
          {"framesPlayed", game->FramesPlayed()},
          {"replayPaused", game->ReplayPaused()},
          {"replaySpeed", game->ReplaySpeed()},
          {"persistent", rf::web::SavesPersistent() < 0 ? nlohmann::json(nullptr)
                                                        : nlohmann::json(rf::web::SavesPersistent() == 1)},
          {"prefs",
           {{"gem", rf::Prefs().GetInt("gem", 0)},
            {"TutorialDone", rf::Prefs().GetInt("TutorialDone", 0)},
            {"char", rf::Prefs().GetString("char", "-")}}},
          {"strikes", {{"punches", strikes.punches}, {"kicks", strikes.kicks}, {"last", strikes.last}}},
          {"player", PlayerState()},
          {"rumble", rf::app::RumbleFighters(engine.ActiveScene())},
          {"sandbox", rf::SandboxReport()}};
}

// The fights kept on the page, oldest first: each one's number (`?replay=fight-<n>`) and scene,
// and what the menu's list shows of it: mode, level, outcome, length, when (seconds since 1970),
// and whether it can be played (with the reason when it cannot).
nlohmann::json KeptFights() {
  const rf::app::FightShelf shelf(kFightShelf);
  const std::vector<rf::KeptFight> rows = shelf.List();
  nlohmann::json out = nlohmann::json::array();
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    std::ifstream file(shelf.PathOf(row->number));
    const nlohmann::json replay = nlohmann::json::parse(file, nullptr, false);
    const bool named = replay.is_object() && replay.contains("scene") && replay["scene"].is_string();
    out.push_back({{"number", row->number},
                   {"scene", named ? replay["scene"] : nlohmann::json(nullptr)},
                   {"mode", row->mode},
                   {"level", row->level},
                   {"outcome", row->outcome},
                   {"seconds", row->seconds},
                   {"playedAt", row->playedAt},
                   {"playable", row->playable},
                   {"refused", row->refused}});
  }
  return out;
}

// The screen rectangle of an on-screen control, in drawing-buffer pixels (top-left origin).
nlohmann::json ControlRect(std::string_view name) {
  rf::UiSystem* ui = rf::UiSystem::Find();
  if (!ui) return nullptr;
  const auto rect = ui->FindControlRect(name);
  if (!rect) return nullptr;
  return {{"x", rect->position.x}, {"y", rect->position.y}, {"width", rect->size.x}, {"height", rect->size.y}};
}

// The first scene: the page's `?scene=Name` when it names a scene of the build (the browser's
// --scene, for trying one scene at once), else the build's first.
std::string FirstScene(const std::string& contentRoot) {
  const std::string asked = rf::web::PageParameter("scene");
  if (asked.empty()) return {};
  std::ifstream file(contentRoot + "/build.json");
  const nlohmann::json build = nlohmann::json::parse(file, nullptr, false);
  if (build.is_object() && build.contains("scenes") && build["scenes"].is_array()) {
    for (const nlohmann::json& scene : build["scenes"])
      if (scene.is_string() && scene.get<std::string>() == asked) return asked;
  }
  rf::Log("The page asks for scene '" + asked + "', which is not in the build: starting as usual");
  return {};
}

// The page's `?dt=SECONDS`: a fixed game time per frame, as --dt gives the desktop game (frames
// then play the same game time however fast the browser draws them); none when absent or not a
// time between 1 ms and 0.25 s.
std::optional<double> FixedFrameTime() {
  const std::string asked = rf::web::PageParameter("dt");
  if (asked.empty()) return std::nullopt;
  char* end = nullptr;
  const double dt = std::strtod(asked.c_str(), &end);
  if (end == asked.c_str() || *end != '\0' || !(dt >= 0.001 && dt <= rf::web::kLongestFrame)) {
    rf::Log("The page asks for a frame time of '" + asked + "' s, which is not between 0.001 and 0.25: frames take real time");
    return std::nullopt;
  }
  return dt;
}

}  // namespace

extern "C" {

// Loads a progress file's text into the store, checked as a store read from disk; answers
// {"ok": bool, "message": text for the player}. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ragfight_load_progress(const char* text) {
  static std::string answer;
  nlohmann::json out;
  std::string message;
  if (!rf::web::SavesOwned()) {
    out = {{"ok", false}, {"message", "The game is open in another tab: load the progress there."}};
  } else if (!rf::web::SavesDurable()) {
    // The page starts again on a loaded file, which would find nothing kept.
    out = {{"ok", false}, {"message", "This browser is not keeping data for this page: progress cannot be loaded."}};
  } else {
    const bool ok = rf::ProgressFiles::Load(text ? text : "", message);
    out = {{"ok", ok}, {"message", message}};
  }
  answer = out.dump();
  return answer.c_str();
}

// The replay's controls on the page: `paused` 1 pauses, 0 plays (other values leave it);
// `speed` 1 or 2 (other values leave it). No effect unless a replay plays.
EMSCRIPTEN_KEEPALIVE void ragfight_replay_control(int paused, int speed) {
  if (!game) return;
  if (paused == 0 || paused == 1) game->SetReplayPaused(paused == 1);
  game->SetReplaySpeed(speed);
}

// Answers a question about the running game as JSON: "state" (scene, time, pause, the player's
// fighter, its strikes, the saved progress), "fights" (the fights kept, to play again) or "control:<name>" (where that on-screen control is,
// null when it is not on screen). The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ragfight_query(const char* question) {
  static std::string answer;
  const std::string_view q = question ? question : "";
  constexpr std::string_view kControl = "control:";
  nlohmann::json out;
  if (!game) {
    out = nullptr;
  } else if (q == "state") {
    out = GameState();
  } else if (q == "fights") {
    out = KeptFights();
  } else if (q.substr(0, kControl.size()) == kControl) {
    out = ControlRect(q.substr(kControl.size()));
  } else {
    out = {{"error", "unknown question"}};
  }
  answer = out.dump();
  return answer.c_str();
}

}

int main() {
  rf::web::InitPage();
  // Before the game's window, so the page's fingers are known to be fingers before the window
  // sees the mouse its browser library makes of them. A desktop browser's mouse comes the same
  // way, as events: a click shorter than a frame still reaches the controls.
  rf::web::InstallTouch(FeedTouch, /*withMouse=*/true);
  static rf::LogCapture lines;
  strikeLines = &lines;

  rf::app::AppOptions options;
  options.content = "/content";
  options.prefs = std::string(rf::web::kSaveFolder) + "/prefs.json";
  options.scene = FirstScene(options.content);
  options.dt = FixedFrameTime();
  // `?headless=1`: the same game without drawing or sound, for measuring it beside the desktop
  // game's --headless.
  options.headless = rf::web::PageParameter("headless") == "1";
  // `?replay=last` plays the session kept last, `?replay=fight-<n>` one of the fights kept; the
  // name is checked, so nothing from the address but a fight's number reaches a path.
  const std::string askedReplay = rf::web::PageParameter("replay");
  const rf::app::FightShelf shelf(kFightShelf);
  if (askedReplay == "last") {
    options.replay = kLastReplay;
  } else if (const auto number = rf::app::FightShelf::Number(askedReplay)) {
    options.replay = shelf.PathOf(*number);
    watchingFight = true;
  } else {
    if (!askedReplay.empty())
      rf::web::Notice("That replay is not one this page keeps (it plays \"last\" or \"fight-\" and a number): playing as usual.");
    std::error_code ec;
    std::filesystem::create_directories(kFightShelf, ec);
    options.record = kLastReplay;
    options.fightShelf = kFightShelf;
  }
  // Outlives main(): the page keeps running it after main() returns.
  static rf::app::Game running(options);
  if (const int status = running.Start(); status != 0) {
    if (!options.replay.empty()) rf::web::Notice("That replay cannot be played (another build made it, or it is gone).");
    return status;
  }
  game = &running;
  NoteScene(running.engine().ActiveScene().Name());
  running.engine().AddSystem(std::make_unique<SceneHistory>());
  // A hidden page holds game time still through the same pause as the pause menu and the ads, so
  // a game paused by both runs again only when neither holds it.
  rf::web::SetPauseHandler([](bool hidden) {
    static rf::Time::PauseHold hold;
    if (hidden)
      hold.Take();
    else
      hold.Release();
    // A hidden page may be closed without another word: the session's replay goes to disk too.
    if (hidden && game && game->KeepRecording()) rf::web::FlushSaves();
  });
  rf::Haptics::SetBackend([](int milliseconds) { VibrateDevice(milliseconds); });
  if (!running.Replaying()) {
    rf::WatchAgain::SetBackend([] {
      // The replay is read back after a reload: without kept saves (another tab owns them, or
      // the browser keeps nothing) it would not be there.
      if (!rf::web::SavesDurable()) {
        rf::web::Notice("This session is not kept by this page, so it cannot be watched again.");
        return;
      }
      if (game && game->KeepRecording()) PageWatchAgain();
    });
    rf::WatchAgain::SetFightBackend([] {
      if (!rf::web::SavesDurable()) {
        rf::web::Notice("This fight is not kept by this page, so it cannot be watched again.");
        return;
      }
      if (!game) return;
      game->EndFightHere();
      const std::vector<long long> kept = rf::app::FightShelf(kFightShelf).Kept();
      if (kept.empty() || !game->KeepRecording()) {
        rf::web::Notice("This fight could not be kept, so it cannot be watched again.");
        return;
      }
      rf::web::FlushSaves();
      PageWatchFight(static_cast<double>(kept.back()));
    });
    // The menu's list of kept fights; a row plays its fight the way "watch again" does.
    rf::WatchAgain::SetShelfBackend([] { return rf::app::FightShelf(kFightShelf).List(); },
                                    [](long long number) {
                                      if (!rf::web::SavesDurable()) {
                                        rf::web::Notice("This page keeps no fights, so none can be watched again.");
                                        return;
                                      }
                                      rf::web::FlushSaves();
                                      PageWatchFight(static_cast<double>(number));
                                    });
  }
  rf::ProgressFiles::SetBackend({[](const std::string& text) { OfferProgressFile(text.c_str()); },
                                 [] { PickProgressFile(); }, [] { return rf::web::SavesPersistent(); }});
  rf::web::RunFrameLoop([](double realDt) {
    FollowSafeArea();
    const bool goOn = game->Frame(realDt);
    NoteStrikes();
    NotePresses();
    if (!goOn && game->Replaying()) {
      // A kept fight ends back at the menu, where it was picked; the session's replay stays on
      // its last frame.
      if (watchingFight) {
        rf::web::Notice("The replay is over: back to the menu.");
        PageBackToMenu();
      } else {
        rf::web::Notice("The replay is over: reload the page to play.");
      }
    }
    return goOn;
  });
  return 0;
}
