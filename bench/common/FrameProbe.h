#pragma once
// Where a frame of the real game goes, in the order the engine runs it. Probe systems at both
// ends of each system pass mark the timeline; the time since the previous mark goes to a bucket:
// input (the frame start), the game's logic (every component's frame and fixed step), physics,
// services (tweens, sound, deferred destruction) and drawing (headless: the render list and the
// widgets' layout).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "runtime/core/Engine.h"

namespace rf::bench {

enum Bucket { kFrameStart, kComponents, kPhysics, kServices, kDrawing, kBuckets };

struct Timeline {
  using Clock = std::chrono::steady_clock;
  Clock::time_point mark;
  double seconds[kBuckets] = {};
  long long steps = 0;
  void Close(Bucket b) {
    const Clock::time_point now = Clock::now();
    seconds[b] += std::chrono::duration<double>(now - mark).count();
    mark = now;
  }
  void Reset() { *this = Timeline{}; }
};

class Probe : public EngineSystem {
 public:
  Probe(Timeline& t, bool first) : t_(t), first_(first) {}
  int Order() const override { return first_ ? -100000 : 100000; }
  // Input and the systems' frame starts.
  void BeginFrame() override {
    if (first_)
      t_.mark = Timeline::Clock::now();
    else
      t_.Close(kFrameStart);
  }
  // Before it: the components' fixed steps; within: physics.
  void FixedStep(float) override {
    if (first_) {
      t_.Close(kComponents);
    } else {
      t_.Close(kPhysics);
      ++t_.steps;
    }
  }
  // Before it: the components' frames; within: tweens and sound.
  void LateFrame() override { t_.Close(first_ ? kComponents : kServices); }
  // Before it: deferred destruction; within: drawing.
  void Render() override { t_.Close(first_ ? kServices : kDrawing); }

 private:
  Timeline& t_;
  bool first_;
};

// Puts the two probes around every system of the engine.
inline void InstallProbes(Engine& engine, Timeline& t) {
  engine.AddSystem(std::make_unique<Probe>(t, true));
  engine.AddSystem(std::make_unique<Probe>(t, false));
}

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
