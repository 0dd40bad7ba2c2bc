#pragma once
// Times one side of a step that the benchmark runs in two parts (say a fighter's own components
// and the physics), counting the allocations of the timed side only. For manual-time benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/common/AllocationCount.h"

namespace rf::bench {

struct Timed {
  double seconds = 0;
  long long allocations = 0, steps = 0;
};

// Each iteration runs `other` (before the timed side, or after it) and `timed`, timing `timed`.
template <class TimedStep, class OtherStep>
Timed TimeSteps(benchmark::State& state, TimedStep timed, OtherStep other, bool otherFirst = true) {
  using Clock = std::chrono::steady_clock;
  Timed r;
  for (auto _ : state) {
    if (otherFirst) other();
    const long long before = Allocations();
    const auto t0 = Clock::now();
    timed();
    const auto t1 = Clock::now();
    r.allocations += Allocations() - before;
    ++r.steps;
    const double t = std::chrono::duration<double>(t1 - t0).count();
    r.seconds += t;
    state.SetIterationTime(t);
    if (!otherFirst) other();
  }
  return r;
}

}  // namespace rf::bench
