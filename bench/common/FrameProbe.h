#pragma once
// The frame timeline (FrameTimeline.h) reported as benchmark counters.
#include <benchmark/benchmark.h>

#include "bench/common/FrameTimeline.h"

namespace rf::bench {

// Writes where the frames' time went as counters: each bucket per frame, physics per step, the
// game's logic as a share of one physics step, and the steps per frame.
inline void ReportTimeline(benchmark::State& state, const Timeline& t, double frames) {
  const double perFrame = 1e6 / frames;
  const double physicsPerStep = t.steps ? 1e6 * t.seconds[kPhysics] / static_cast<double>(t.steps) : 0;
  state.counters["physics_us/step"] = physicsPerStep;
  state.counters["logic_us/frame"] = t.seconds[kComponents] * perFrame;
  state.counters["input_us/frame"] = t.seconds[kFrameStart] * perFrame;
  state.counters["services_us/frame"] = t.seconds[kServices] * perFrame;
  state.counters["drawing_us/frame"] = t.seconds[kDrawing] * perFrame;
  state.counters["logic/physics"] = physicsPerStep > 0 ? t.seconds[kComponents] * perFrame / physicsPerStep : 0;
  state.counters["steps/frame"] = static_cast<double>(t.steps) / frames;
}

}  // namespace rf::bench
