#pragma once
// Where a frame of the real game goes, in the order the engine runs it. Probe systems at both
// ends of each system pass mark the timeline; the time since the previous mark goes to a bucket:
// input (the frame start), the game's logic (every component's frame and fixed step), physics,
// services (tweens, sound, deferred destruction) and drawing (headless: the render list and the
// widgets' layout).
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

}  // namespace rf::bench
