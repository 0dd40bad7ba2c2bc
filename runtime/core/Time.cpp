#include "runtime/core/Time.h"

#include <algorithm>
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
  bool inFixedStep = false;
};
Clock& C() {
  static Clock clock;
  return clock;
}
}  // namespace

float Time::DeltaTime() { return C().inFixedStep ? C().fixedDt : C().dt; }
float Time::UnscaledDeltaTime() { return C().unscaledDt; }
float Time::FixedDeltaTime() { return C().fixedDt; }
double Time::TimeSinceStart() { return C().time; }
double Time::UnscaledTimeSinceStart() { return C().unscaledTime; }
float Time::TimeScale() { return C().scale; }
long long Time::FrameCount() { return C().frames; }

void Time::SetTimeScale(float scale) {
  if (!std::isfinite(scale)) return;
  scale = std::max(0.0f, scale);
  if (scale == C().scale) return;
  C().scale = scale;
  if (Trace::Enabled()) Trace::Emit("timeScale", {{"scale", scale}});
}

void Time::Reset(float fixedStep) {
  C() = Clock{};
  C().fixedDt = fixedStep;
}

void Time::BeginFrame(double realDt) {
  Clock& c = C();
  c.unscaledDt = static_cast<float>(realDt);
  c.dt = static_cast<float>(realDt) * c.scale;
  c.time += c.dt;
  c.unscaledTime += realDt;
  ++c.frames;
}

void Time::SetInFixedStep(bool inStep) { C().inFixedStep = inStep; }

}  // namespace rf
