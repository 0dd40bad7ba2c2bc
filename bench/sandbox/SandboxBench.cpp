// The sandbox's costs, headless:
//   SandboxFrame           one frame of the real scene "Sandbox" (the character standing, the
//                          cannon firing at it, the props) at 60 frames and 50 physics steps a
//                          second; the median frame is the goal (1 ms or less)
//   CharacterBesideFighter one physics step of a world holding only the sandbox character,
//                          and of one holding only a duel fighter's puppet (the default
//                          character's rig in its guard), measured one after the other in the
//                          same run; the goal: the character at most 1.2 times the fighter,
//                          with nothing allocated per step
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "app/AppOptions.h"
#include "app/Game.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/input/InputSystem.h"
#include "runtime/puppet/tests/PuppetWorld.h"
#include "sandbox/SandboxTypes.h"

namespace rf {
namespace {

using Clock = std::chrono::steady_clock;

void BM_SandboxFrame(benchmark::State& state) {
  SetLogToStderr(false);
  Input().Reset();
  const auto prefs = std::filesystem::temp_directory_path() / ("ragfight_bench_sandbox_" + std::to_string(::getpid()) + ".json");
  app::AppOptions o;
  o.headless = true;
  o.scene = "Sandbox";
  o.content = RAGFIGHT_CONTENT_DIR;
  o.prefs = prefs.string();
  {
    app::Game game(o);
    if (game.Start() != 0) {
      state.SkipWithError("the sandbox did not start");
      return;
    }
    // Past the fifth shot, so every ball is made and the cannon reuses them.
    for (int i = 0; i < 60 * 16; ++i) game.engine().Frame(test::kFrame);
    std::vector<double> frames;
    frames.reserve(1 << 16);
    long long allocations = 0;
    for (auto _ : state) {
      const long long before = bench::Allocations();
      const auto t0 = Clock::now();
      game.engine().Frame(test::kFrame);
      const auto t1 = Clock::now();
      allocations += bench::Allocations() - before;
      if (frames.size() < frames.capacity()) frames.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_us/frame"] = frames.empty() ? 0 : 1e6 * frames[frames.size() / 2];
    state.counters["p95_us/frame"] = frames.empty() ? 0 : 1e6 * frames[frames.size() * 95 / 100];
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  }
  std::filesystem::remove(prefs);
}

struct StepCost {
  double microseconds = 0;   // per physics step
  double allocations = 0;    // per physics step
};

// One world with one figure standing on the ground: warmed up for a second, then `steps` frames
// of one physics step each are timed.
StepCost MeasureSteps(const char* templatePath, bool sandbox, int steps) {
  test::PuppetWorld world([sandbox] {
    if (sandbox) RegisterSandboxTypes();
  });
  world.frame = test::kStep;
  Object& figure = world.Spawn(templatePath, {0, 0, 0}, 0);
  if (!sandbox) {
    figure.GetChild(0)->GetComponent<Animator>()->controller =
        Content::Current().Load<AnimatorController>("anims/Fighter");
  }
  world.Run(1);
  const long long before = bench::Allocations();
  const auto t0 = Clock::now();
  for (int i = 0; i < steps; ++i) world.engine.Frame(test::kStep);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return {1e6 * seconds / steps, static_cast<double>(bench::Allocations() - before) / steps};
}

void BM_CharacterBesideFighter(benchmark::State& state) {
  Input().Reset();
  StepCost fighter, character;
  for (auto _ : state) {
    fighter = MeasureSteps("PuppetTest/Rig", false, 500);
    character = MeasureSteps("Sandbox/Character", true, 500);
  }
  state.counters["fighter_us/step"] = fighter.microseconds;
  state.counters["character_us/step"] = character.microseconds;
  state.counters["character/fighter"] = character.microseconds / fighter.microseconds;
  state.counters["character_allocs/step"] = character.allocations;
  state.counters["fighter_allocs/step"] = fighter.allocations;
}

BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacterBesideFighter)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rf

BENCHMARK_MAIN();
