// The puppet's cost beside the physics it drives: N fighters (the default character's ragdoll
// of fifteen parts, its animated body playing the guard), stepped at the game's 50 steps per
// second. Each benchmark times one side of the same step:
//   PuppetStep   the puppets' muscles and pins (every muscle's joint target and pin force)
//   PhysicsStep  the physics system's step of the whole scene (bodies, joints, contacts)
//   Frame        one engine frame of 1/50 s: animation, puppets, physics, everything
// Counters: ns per muscle-step (PuppetStep), per fighter-step (all), and heap allocations per
// step of the timed side.
#include "bench/common/StepTimer.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "runtime/puppet/tests/PuppetWorld.h"


namespace rf::test {
namespace {

// N fighters in their guard, two metres apart, settled for a second of game time.
struct Stage {
  PuppetWorld world;
  std::vector<PuppetController*> puppets;
  explicit Stage(int n) {
    world.frame = kStep;
    auto controller = Content::Current().Load<AnimatorController>("anims/Fighter");
    for (int i = 0; i < n; ++i) {
      Object& f = world.Spawn("PuppetTest/Rig", {2.0f * float(i % 8), 0, 2.0f * float(i / 8)});
      f.GetChild(0)->GetComponent<Animator>()->controller = controller;
      puppets.push_back(&PuppetOf(f));
    }
    world.Run(1);
  }
  size_t Muscles() const {
    size_t n = 0;
    for (const PuppetController* p : puppets) n += p->muscles.size();
    return n;
  }
  void PuppetsStep() {
    for (PuppetController* p : puppets) p->OnFixedStep();
  }
  void PhysicsStep() { world.physics.FixedStep(kStep); }
};

using Clock = std::chrono::steady_clock;

// Steps the puppets and the physics in turn, timing only the one that `timed` names; returns the
// timed seconds and counts the allocations and steps made during the timed part.
using bench::Timed;
using bench::TimeSteps;

void BM_PuppetStep(benchmark::State& state) {
  Stage s(static_cast<int>(state.range(0)));
  const Timed r = TimeSteps(state, [&] { s.PuppetsStep(); }, [&] { s.PhysicsStep(); }, false);
  state.counters["ns/muscle-step"] = 1e9 * r.seconds / static_cast<double>(r.steps * s.Muscles());
  state.counters["allocs/step"] = static_cast<double>(r.allocations) / static_cast<double>(r.steps);
  state.counters["muscles"] = static_cast<double>(s.Muscles());
}

void BM_PhysicsStep(benchmark::State& state) {
  Stage s(static_cast<int>(state.range(0)));
  const Timed r = TimeSteps(state, [&] { s.PhysicsStep(); }, [&] { s.PuppetsStep(); }, true);
  state.counters["ns/fighter-step"] = 1e9 * r.seconds / static_cast<double>(r.steps * s.puppets.size());
  state.counters["allocs/step"] = static_cast<double>(r.allocations) / static_cast<double>(r.steps);
}

void BM_Frame(benchmark::State& state) {
  Stage s(static_cast<int>(state.range(0)));
  long long allocations = 0, frames = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    const long long before = rf::bench::Allocations();
    s.world.engine.Frame(kStep);
    allocations += rf::bench::Allocations() - before;
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  state.counters["ns/fighter-step"] = 1e9 * seconds / static_cast<double>(frames * s.puppets.size());
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

BENCHMARK(BM_PuppetStep)->Arg(2)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep)->Arg(2)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rf::test

BENCHMARK_MAIN();
