#pragma once
// The value-tweening service: owns every running tween and advances them once per frame, in game
// time, after the components' OnFrame. Add one to the engine at start-up:
//   engine.AddSystem(std::make_unique<rf::TweenSystem>());
// Game code talks to it through rf::Tween and the handles it returns.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Engine.h"

namespace rf {

struct TweenRecord;

class TweenSystem final : public EngineSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The live tween service, or null when none was added.
  static TweenSystem* Current();

  // Advances every tween by this frame's scaled time (Time::DeltaTime()).
  void LateFrame() override;
  // Advances every tween by dt game seconds; completion callbacks run inside. Tweens created
  // during the current frame wait for the next one.
  void Update(float dt);
  // Stops every tween without completing it; safe inside tween callbacks. Tweens created after
  // the call keep running.
  void KillAll();
  // Tweens, sequences and timers still running (sequence members not counted).
  size_t RunningCount() const;
  // Records held in the pool, free or in use (benchmarks, tests).
  size_t PoolSize() const { return chunks_.size() * kChunk; }

  // Tween module use: records and their handles.
  TweenRecord* Acquire();
  TweenRecord* Resolve(uint32_t index, uint64_t serial) const;
  static void Kill(TweenRecord& r);
  static void MarkLayoutDirty(TweenRecord* r);

 private:
  static constexpr size_t kChunk = 256;
  // Steps of a sequence each record has room for from the start.
  static constexpr size_t kSequenceSteps = 4;
  bool Step(TweenRecord& r, double t);
  bool StepSequence(TweenRecord& s, double local);
  bool Complete(TweenRecord& r);
  void Release(TweenRecord& r);

  std::vector<std::unique_ptr<TweenRecord[]>> chunks_;  // stable addresses
  std::vector<TweenRecord*> free_;
  std::vector<TweenRecord*> active_;  // top-level records, in creation order
  bool updating_ = false;
};

}  // namespace rf
