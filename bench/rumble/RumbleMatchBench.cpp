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

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/common/AllocationCount.h"
#include "bench/common/FrameProbe.h"
#include "bench/rumble/RumbleGame.h"
#include "runtime/core/Object.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"

namespace rf {
namespace {

using Clock = std::chrono::steady_clock;

void BM_RumbleFrame(benchmark::State& state) {
  bench::RumbleGame rumble;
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
  bench::RumbleGame rumble;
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
  bench::RumbleGame rumble;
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
