/*
 * Keeps one process-wide clock that BeginFrame advances and the getters read. Pauses are counted
 * apart from the time scale, and a PauseHold remembers the reset count it was taken under, so it
 * can tell whether its pause still exists. DeltaTime switches to the fixed step length while
 * SetInFixedStep is on, so that flag has to be turned off again after the steps.
 */
#include "runtime/core/Time.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "runtime/core/Trace.h"

namespace rf {
namespace {
struct Clock {
  float dt = 0;
  float unscaledDt = 0;
  float fixedDt = 0.02f;
  double time = 0;
  double unscaledTime = 0;
  float scale = 1;
  long long frames = 0;
  int pauses = 0;
  bool inFixedStep = false;
};
Clock& C() {
  static Clock clock;
  return clock;
}
// Resets so far: a pause hold taken before the last reset holds nothing any more.
int gEpoch = 0;
}  // namespace

float Time::DeltaTime() { return C().inFixedStep ? C().fixedDt : C().dt; }
float Time::UnscaledDeltaTime() { return C().unscaledDt; }
float Time::FixedDeltaTime() { return C().fixedDt; }
double Time::TimeSinceStart() { return C().time; }
double Time::UnscaledTimeSinceStart() { return C().unscaledTime; }
float Time::TimeScale() { return C().scale; }
long long Time::FrameCount() { return C().frames; }

void Time::SetTimeScale(float scale) {
  // NaN or infinity leaves the scale as it was; a negative value such as -2 becomes 0.
  if (!std::isfinite(scale)) return;
  scale = std::max(0.0f, scale);
  if (scale == C().scale) return;
  C().scale = scale;
  if (Trace::Enabled()) Trace::Emit("timeScale", {{"scale", scale}});
}

void Time::Pause() {
  if (C().pauses++ == 0) Trace::Emit("pause", {{"paused", true}});
}

void Time::Unpause() {
  assert(C().pauses > 0 && "Time::Unpause without a pause held");
  if (C().pauses <= 0) return;
  if (--C().pauses == 0) Trace::Emit("pause", {{"paused", false}});
}

Time::Reading Time::Read() { return {C().time, C().unscaledTime, C().scale, C().frames}; }

void Time::Restore(const Reading& r) {
  C().time = r.time;
  C().unscaledTime = r.unscaledTime;
  C().scale = std::isfinite(r.scale) ? std::max(0.0f, r.scale) : 1.0f;
  C().frames = r.frames;
}

bool Time::Paused() { return C().pauses > 0; }
int Time::PauseCount() { return C().pauses; }

Time::PauseHold& Time::PauseHold::operator=(PauseHold&& o) noexcept {
  if (this != &o) {
    // The pause this hold already has must go first, or its count would never be given back.
    Release();
    held_ = o.held_;
    epoch_ = o.epoch_;
    o.held_ = false;
  }
  return *this;
}

void Time::PauseHold::Take() {
  // After a reset held_ can still be true with an old epoch; the hold then takes a fresh pause.
  if (held_ && epoch_ == gEpoch) return;
  held_ = true;
  epoch_ = gEpoch;
  Time::Pause();
}

bool Time::PauseHold::Held() const { return held_ && epoch_ == gEpoch; }

void Time::PauseHold::Release() {
  if (!held_) return;
  held_ = false;
  // A reset of the clock let go of every pause; a hold that outlived it has nothing left to let go.
  if (epoch_ == gEpoch) Time::Unpause();
}

void Time::Reset(float fixedStep) {
  C() = Clock{};
  C().fixedDt = fixedStep;
  // The pause count is back at 0, so older holds must no longer match, or their Release would drop
  // a pause somebody else took since.
  ++gEpoch;
}

void Time::BeginFrame(double realDt) {
  Clock& c = C();
  c.unscaledDt = static_cast<float>(realDt);
  // With realDt 0.02 and scale 0.5, dt is 0.01; while paused it is 0, yet unscaledTime still grows
  // by 0.02.
  c.dt = c.pauses > 0 ? 0.0f : static_cast<float>(realDt) * c.scale;
  c.time += c.dt;
  c.unscaledTime += realDt;
  ++c.frames;
}

void Time::SetInFixedStep(bool inStep) { C().inFixedStep = inStep; }

}  // namespace rf
