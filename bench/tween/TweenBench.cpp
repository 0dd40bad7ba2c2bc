// The cost of advancing many running tweens once per frame, and what a frame allocates.
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Object.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenSystem.h"


namespace {

constexpr double kDt = 1.0 / 60;

// A headless engine with the tween service over an empty content folder.
struct Bench {
  Bench() : engine(Options()) { engine.AddSystem(std::make_unique<rf::TweenSystem>()); }
  static rf::EngineOptions Options() {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "ragfight_bench_tween";
    fs::create_directories(root);
    std::ofstream(root / "build.json") << R"({"scenes": []})";
    rf::EngineOptions o;
    o.contentRoot = root.string();
    return o;
  }
  rf::Engine engine;
};

// Runs one frame per iteration; only allocations made inside the frames count, not the
// framework's own.
void Measure(benchmark::State& state, Bench& b, int tweens) {
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = rf::bench::Allocations();
    b.engine.Frame(kDt);
    allocations += rf::bench::Allocations() - before;
  }
  state.counters["ns_per_tween_frame"] = benchmark::Counter(
      static_cast<double>(tweens) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["running"] = static_cast<double>(rf::Tween::RunningCount());
}

// Float tweens through a getter and a setter, long enough never to finish.
void BM_FloatTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Bench b;
  std::vector<float> values(n, 0.0f);
  for (int i = 0; i < n; ++i) {
    float* v = &values[i];
    rf::Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1, 1e6f);
  }
  b.engine.RunFrames(10, kDt);
  Measure(state, b, n);
  benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_FloatTweens)->Arg(10000);

// World-position tweens of root objects.
void BM_MoveTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Bench b;
  for (int i = 0; i < n; ++i)
    rf::Tween::Move(rf::Object::Create("o"), {static_cast<float>(i), 1, 0}, 1e6f);
  b.engine.RunFrames(10, kDt);
  Measure(state, b, n);
}
BENCHMARK(BM_MoveTweens)->Arg(10000);

// Short tweens whose completion starts the next one: records come back from the pool.
struct Churn {
  std::vector<float> values;
  void Start(int i) {
    float* v = &values[i];
    rf::Tween::To([v] { return *v; }, [v](float x) { *v = x; }, *v + 1, 0.25f + 0.01f * (i % 16))
        .OnComplete([this, i] { Start(i); });
  }
};

void BM_ChurningTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Bench b;
  Churn churn{std::vector<float>(n, 0.0f)};
  for (int i = 0; i < n; ++i) churn.Start(i);
  b.engine.RunFrames(600, kDt);  // every tween has been replaced many times
  Measure(state, b, n);
}
BENCHMARK(BM_ChurningTweens)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
