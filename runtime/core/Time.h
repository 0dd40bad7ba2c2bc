#pragma once
// Game time. Frame time is scaled by the global time scale; during a fixed physics step
// DeltaTime() is the fixed step length. Set by the engine's frame loop.
namespace rf {

class Time {
 public:
  // Scaled seconds of the current frame (the fixed step length inside a fixed step).
  static float DeltaTime();
  // Real seconds of the current frame, ignoring the time scale.
  static float UnscaledDeltaTime();
  // Length of one fixed physics step in game seconds.
  static float FixedDeltaTime();
  // Game seconds since the engine started (scaled).
  static double TimeSinceStart();
  // Real seconds since the engine started.
  static double UnscaledTimeSinceStart();
  // The global time scale (1 = normal speed, 0 = paused); never negative.
  static float TimeScale();
  static void SetTimeScale(float scale);
  // Frames run since the engine started.
  static long long FrameCount();

  // The engine's clock controls.
  static void Reset(float fixedStep);
  static void BeginFrame(double realDt);
  static void SetInFixedStep(bool inStep);
};

}  // namespace rf
