// The sound-effect path: picking a source from a pool, a one-shot on it, and the per-frame
// bookkeeping of every source; with the heap allocations each makes (the goal is none).
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "runtime/audio/AudioChannel.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioPool.h"
#include "runtime/audio/AudioSystem.h"


namespace {

// A pool of `range(0)` sources: each iteration plays one clip the way the game's sound service
// does and runs one frame of bookkeeping.
void BM_PoolPlayAndFrame(benchmark::State& state) {
  rf::AudioSystem system;
  std::vector<std::unique_ptr<rf::AudioChannel>> owned;
  std::vector<rf::AudioChannel*> pool;
  for (int i = 0; i < state.range(0); ++i) {
    owned.push_back(std::make_unique<rf::AudioChannel>(system, "pool"));
    pool.push_back(owned.back().get());
  }
  auto clip = rf::AudioClip::Silent("hit", 0.2);
  // Warm up so every source has its one-shots in steady state.
  for (int i = 0; i < 100; ++i) {
    pool[static_cast<size_t>(rf::PickSource(pool).index)]->PlayOneShot(clip, "hit");
    system.Update(1.0 / 60);
  }
  const long long before = rf::bench::Allocations();
  for (auto _ : state) {
    const rf::PoolPick pick = rf::PickSource(pool);
    rf::AudioChannel* s = pool[static_cast<size_t>(pick.index)];
    if (pick.free) s->SetPitch(1.1f);
    s->PlayOneShot(clip, "hit");
    system.Update(1.0 / 60);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(rf::bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PoolPlayAndFrame)->Arg(3)->Arg(8);

// One frame of bookkeeping for many sources, each sounding a few one-shots.
void BM_FrameWithBusySources(benchmark::State& state) {
  rf::AudioSystem system;
  std::vector<std::unique_ptr<rf::AudioChannel>> sources;
  // Long enough to outlast any run; one sample a second keeps it small.
  auto clip = rf::AudioClip::Silent("long", 1e6, 1);
  for (int i = 0; i < state.range(0); ++i) {
    sources.push_back(std::make_unique<rf::AudioChannel>(system));
    for (int k = 0; k < 4; ++k) sources.back()->PlayOneShot(clip);
  }
  for (auto _ : state) system.Update(1.0 / 60);
}
BENCHMARK(BM_FrameWithBusySources)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
