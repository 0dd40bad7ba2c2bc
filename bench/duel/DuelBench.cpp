// One frame of the real duel: the game started headless on "Tes" over the shipped content, the
// player's fighter standing in its guard and the first enemy walking up and striking at it
// (health out of reach, so the fight never ends), at the game's 60 frames and 50 physics steps
// a second.
//   DuelFrame        the whole engine frame, timed, with probe systems at both ends of each
//                    system pass splitting it into: input (the frame start), the game's logic
//                    (every component's frame and fixed step: fighters, enemy behaviour, hit
//                    receivers, puppets' muscles, animation, screens), physics, services
//                    (tweens, sound, deferred destruction) and drawing (headless: the render
//                    list and the widgets' layout)
//   DuelPhysicsStep  the physics system's step alone (bodies, joints, contacts and their
//                    moments), timed inside the same frames
//   DuelFrameAsInThePage  the frames the browser build's cost is read over, timed the same way:
//                    a fresh duel left to itself (the player stands, the enemy comes and
//                    strikes), 250 frames after the player's fighter is there, then 300 timed
//                    (the page runs 600 frames in all)
// The goal: the game's logic per frame under a quarter of one physics step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "bench/common/FrameProbe.h"
#include "match/GameManager.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"

namespace rf {
namespace {

using bench::kPhysics;
using Clock = std::chrono::steady_clock;
using bench::Timeline;
constexpr double kFrame = 1.0 / 60;

// The duel, warmed up until the enemy is at the player and fighting.
class Duel {
 public:
  // warm: let the fight start (both fighters kept alive); else just the first frame.
  explicit Duel(bool warm = true) {
    SetLogToStderr(false);
    prefs_ = std::filesystem::temp_directory_path() / ("ragfight_bench_duel_" + std::to_string(::getpid()) + ".json");
    app::AppOptions o;
    o.headless = true;
    o.scene = "Tes";
    o.content = RAGFIGHT_CONTENT_DIR;
    o.prefs = prefs_.string();
    game_ = std::make_unique<app::Game>(o);
    ok_ = game_->Start() == 0;
    if (!ok_) return;
    bench::InstallProbes(game_->engine(), timeline);
    Frame();
    GameManager* gm = GameManager::gameManager;
    ok_ = gm && gm->player && gm->enemy;
    for (int i = 0; i < 180 && ok_ && warm; ++i) {
      Endless();
      Frame();
    }
  }
  ~Duel() {
    game_.reset();
    std::filesystem::remove(prefs_);
  }
  bool Ok() const { return ok_; }
  void Frame() { game_->engine().Frame(kFrame); }
  // Neither fighter can fall: the fight goes on for as long as the benchmark runs.
  static void Endless() {
    if (GameManager* gm = GameManager::gameManager) {
      gm->plHP = 1e9f;
      gm->enHP = 1e9f;
    }
  }

  Timeline timeline;

 private:
  std::filesystem::path prefs_;
  std::unique_ptr<app::Game> game_;
  bool ok_ = false;
};

void BM_DuelFrame(benchmark::State& state) {
  Duel duel;
  if (!duel.Ok()) {
    state.SkipWithError("the duel did not start with both fighters");
    return;
  }
  duel.timeline.Reset();
  long long frames = 0;
  for (auto _ : state) {
    Duel::Endless();
    duel.Frame();
    ++frames;
  }
  bench::ReportTimeline(state, duel.timeline, static_cast<double>(frames));
}

void BM_DuelPhysicsStep(benchmark::State& state) {
  Duel duel;
  if (!duel.Ok()) {
    state.SkipWithError("the duel did not start with both fighters");
    return;
  }
  for (auto _ : state) {
    // Frames until one has stepped the physics, timing that step alone.
    duel.timeline.Reset();
    while (duel.timeline.steps == 0) {
      Duel::Endless();
      duel.Frame();
    }
    state.SetIterationTime(duel.timeline.seconds[kPhysics] / static_cast<double>(duel.timeline.steps));
  }
}

// One iteration: the 300 timed frames of a fresh duel (the iteration time is theirs alone).
void BM_DuelFrameAsInThePage(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    Duel duel(false);
    if (!duel.Ok()) {
      state.SkipWithError("the duel did not start with both fighters");
      return;
    }
    for (int i = 0; i < 250; ++i) duel.Frame();
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 300; ++i) duel.Frame();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    seconds += s;
    state.SetIterationTime(s);
  }
  state.counters["us/frame"] = 1e6 * seconds / (300.0 * double(state.iterations()));
}

BENCHMARK(BM_DuelFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_DuelFrameAsInThePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DuelPhysicsStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace rf

BENCHMARK_MAIN();
