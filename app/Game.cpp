#include "app/Game.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Autoplay.h"
#include "app/Modules.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace rf::app {

std::string FindContentRoot(const std::string& fromOptions) {
  if (!fromOptions.empty()) return fromOptions;
  if (const char* env = std::getenv("RAGFIGHT_CONTENT"); env && *env) return env;
  std::error_code ec;
  if (fs::exists("content/build.json", ec)) return "content";
  return RAGFIGHT_SOURCE_CONTENT;
}

Game::Game(AppOptions options) : options_(std::move(options)) {}

Game::~Game() {
  engine_.reset();
  Trace::Close();
  CloseLogFile();
}

int Game::Start() {
  if (!options_.log.empty() && !OpenLogFile(options_.log)) {
    Log("Cannot open the log file " + options_.log);
    return 2;
  }
  if (!options_.trace.empty() && !Trace::Open(options_.trace)) {
    Log("Cannot open the trace file " + options_.trace);
    return 2;
  }
  // A corrupt store is set aside and logged inside Open; the game goes on with defaults. A
  // store path that is not a regular file (a folder, a link, a device) is refused, left as it
  // is, and the run does not start.
  if (!Prefs().Open(options_.prefs.empty() ? DefaultPreferencePath() : options_.prefs) && Prefs().Refused())
    return 2;
  headless_ = options_.headless;
#ifndef __EMSCRIPTEN__
  if (!headless_ && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    Log("No display found: running headless");
    headless_ = true;
  }
#endif
  fixedDt_ = options_.dt ? *options_.dt : (headless_ ? 1.0 / 60.0 : 0.0);

  RegisterTypes();
  EngineOptions eo;
  eo.contentRoot = FindContentRoot(options_.content);
  eo.modRoots = options_.mods;
  eo.seed = options_.seed;
  eo.headless = headless_;
  engine_ = std::make_unique<Engine>(eo);
  // A refused input script is a usage error: the run would not be what was asked for.
  if (!InstallSystems(*engine_, options_, headless_)) return 2;
  if (options_.autoplay && !InstallAutoplay(*engine_, !options_.input.empty())) return 2;
  headless_ = engine_->Headless();

  const auto& build = engine_->BuildList();
  const std::string first = !options_.scene.empty() ? options_.scene : (build.empty() ? "" : build.front());
  if (first.empty()) {
    Log("The build list is empty: nothing to run");
    return 1;
  }
  if (!engine_->LoadSceneNow(first)) return 1;
  return 0;
}

bool Game::Frame(double realDt) {
  const double dt = fixedDt_ > 0 ? fixedDt_ : realDt;
  const bool goOn = engine_->Frame(dt);
  ++frames_;
  elapsed_ += dt;
  if (options_.frames && frames_ >= *options_.frames) return false;
  if (options_.seconds && elapsed_ + 1e-9 >= *options_.seconds) return false;
  // Headless with no budget: a short demonstration run.
  if (headless_ && !options_.frames && !options_.seconds && elapsed_ >= 10.0) return false;
  return goOn;
}

int Game::Finish() {
  // What the bot's run came to, for the person who started it and in the report.
  Autoplay* bot = engine_->GetSystem<Autoplay>();
  if (bot) std::fputs(bot->Summary().Text().c_str(), stdout);
  if (!options_.report.empty()) {
    Scene& s = engine_->ActiveScene();
    size_t objects = 0;
    for (size_t i = 0; i < s.RootCount(); ++i) s.GetRoot(i)->Walk([&](Object&) { ++objects; });
    nlohmann::json report = {{"scene", s.Name()},         {"sceneIndex", s.BuildIndex()},
                             {"frames", frames_},         {"gameTime", Time::TimeSinceStart()},
                             {"timeScale", Time::TimeScale()}, {"objects", objects}};
    if (bot) report["autoplay"] = bot->Summary().ToJson();
    std::ofstream out(options_.report);
    out << report.dump(2) << "\n";
    if (!out) {
      Log("Cannot write the report " + options_.report);
      return 1;
    }
  }
  Log("Ran " + std::to_string(frames_) + " frames, " + std::to_string(Time::TimeSinceStart()) +
      " s of game time, ending in scene '" + engine_->ActiveScene().Name() + "'");
  return 0;
}

}  // namespace rf::app
