// The rumble of the real game: "Beta" started headless over the shipped content, with a mod
// whose one level brings 8 enemies, at the game's 60 frames and 50 physics steps a second. The
// enemies close in on the player's fighter and punch; every body's health is out of reach, so
// the fight never ends.
//   RumbleFrame        the whole engine frame (its median, and where its time goes: input, the
//                      game's logic, physics, services, drawing), and what it allocates
//   RumblePhysicsStep  the physics system's step alone, timed inside the same frames
//   RumbleSpawnEight   8 copies of the level's enemy made as the match makes them, and the
//                      frame that brings their bodies into the physics
// The goals: a median frame of at most 2 ms, the game's logic under a quarter of one physics
// step, nothing allocated per frame, and spawning 8 in at most 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "bench/common/AllocationCount.h"
#include "bench/common/FrameProbe.h"
#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"
#include "rumble/Samsak.h"

namespace rf {
namespace {

using bench::Timeline;
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;

class Rumble {
 public:
  Rumble() {
    SetLogToStderr(false);
    prefs_ = std::filesystem::temp_directory_path() / ("ragfight_bench_rumble_" + std::to_string(::getpid()) + ".json");
    app::AppOptions o;
    o.headless = true;
    o.scene = "Beta";
    o.content = RAGFIGHT_CONTENT_DIR;
    o.mods = {RAGFIGHT_BENCH_RUMBLE_MOD};
    o.prefs = prefs_.string();
    game_ = std::make_unique<app::Game>(o);
    ok_ = game_->Start() == 0;
    if (!ok_) return;
    bench::InstallProbes(game_->engine(), timeline);
    Frame();
    GameManagerNew* gm = GameManagerNew::gameManager;
    ok_ = gm && gm->player.ragdoll && gm->enemies.size() == 8;
    if (!ok_) return;
    Endless(*gm->player.ragdoll);
    for (ActorClass& e : gm->enemies)
      if (RagdollSystem* body = e.ragdoll.Get()) Endless(*body);
    if (Object* bag = Object::FindWithTag("Samsak"))
      if (Samsak* s = bag->Root()->GetComponent<Samsak>()) s->HP = s->maxHP = 1e9f;
    // Long enough for the enemies to reach the player and trade punches.
    for (int i = 0; i < 300; ++i) Frame();
  }
  ~Rumble() {
    game_.reset();
    std::filesystem::remove(prefs_);
  }
  bool Ok() const { return ok_; }
  void Frame() { game_->engine().Frame(kFrame); }
  static void Endless(RagdollSystem& body) { body.HP = body.maxHP = 1e9f; }

  Timeline timeline;

 private:
  std::filesystem::path prefs_;
  std::unique_ptr<app::Game> game_;
  bool ok_ = false;
};

void BM_RumbleFrame(benchmark::State& state) {
  Rumble rumble;
  if (!rumble.Ok()) {
    state.SkipWithError("the rumble did not start with the player and 8 enemies");
    return;
  }
  std::vector<double> frameSeconds;
  frameSeconds.reserve(1 << 20);
  rumble.timeline.Reset();
  const long long allocationsBefore = bench::Allocations();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    rumble.Frame();
    if (frameSeconds.size() < frameSeconds.capacity())
      frameSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  const long long allocations = bench::Allocations() - allocationsBefore;
  const double frames = static_cast<double>(state.iterations());
  std::nth_element(frameSeconds.begin(), frameSeconds.begin() + frameSeconds.size() / 2, frameSeconds.end());
  state.counters["median_ms/frame"] = frameSeconds.empty() ? 0 : 1e3 * frameSeconds[frameSeconds.size() / 2];
  bench::ReportTimeline(state, rumble.timeline, frames);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}

void BM_RumblePhysicsStep(benchmark::State& state) {
  Rumble rumble;
  if (!rumble.Ok()) {
    state.SkipWithError("the rumble did not start with the player and 8 enemies");
    return;
  }
  for (auto _ : state) {
    rumble.timeline.Reset();
    while (rumble.timeline.steps == 0) rumble.Frame();
    state.SetIterationTime(rumble.timeline.seconds[bench::kPhysics] / static_cast<double>(rumble.timeline.steps));
  }
}

void BM_RumbleSpawnEight(benchmark::State& state) {
  Rumble rumble;
  if (!rumble.Ok()) {
    state.SkipWithError("the rumble did not start with the player and 8 enemies");
    return;
  }
  const LevelManagerNew* levels = LevelManagerNew::levelManager;
  const Level* level = levels ? levels->GetCurLevel() : nullptr;
  if (!level || !level->enemy) {
    state.SkipWithError("the level has no enemy template");
    return;
  }
  std::vector<Object*> copies;
  for (auto _ : state) {
    for (int k = 0; k < 8; ++k) {
      // Out of the fight's way, a body's width apart.
      Object* copy = Object::Instantiate(*level->enemy, Vec3{20.0f + 1.2f * static_cast<float>(k), 0, 20}, Identity());
      benchmark::DoNotOptimize(ActorClass::Of(*copy));
      copies.push_back(copy);
    }
    rumble.Frame();
    state.PauseTiming();
    for (Object* c : copies) Object::Destroy(c);
    copies.clear();
    rumble.Frame();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_RumbleFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_RumblePhysicsStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_RumbleSpawnEight)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace rf

BENCHMARK_MAIN();
