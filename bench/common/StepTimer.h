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

// Each iteration steps two scenes once each, the one to go first changing every iteration so
// that neither always meets the cache the other left; the time of each side, in seconds.
struct InTurns {
  double first = 0, second = 0;
};
template <class FirstStep, class SecondStep>
InTurns TimeInTurns(benchmark::State& state, FirstStep first, SecondStep second) {
  using Clock = std::chrono::steady_clock;
  InTurns r;
  bool firstLeads = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const bool runFirst = (k == 0) == firstLeads;
      const auto t0 = Clock::now();
      if (runFirst)
        first();
      else
        second();
      (runFirst ? r.first : r.second) += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    firstLeads = !firstLeads;
  }
  return r;
}

}  // namespace rf::bench
