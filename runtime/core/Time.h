#pragma once
// Game time. Frame time is scaled by the global time scale; during a fixed physics step
// DeltaTime() is the fixed step length. Set by the engine's frame loop.
//
// Game time can also be paused, apart from the time scale: while any holder keeps a pause (the
// pause menu, a full-screen ad, a hidden page), frames play no game time, so no fixed step runs
// and nothing that counts game time moves (tweens, animation, timers), whatever the time scale
// is or a tween writes to it. Real time goes on. Time runs again once every holder let go.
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

  // Takes one pause: from the next frame on, game time stands still until it is let go.
  static void Pause();
  // Lets go of one pause taken with Pause(); letting go of more than were taken is a bug.
  static void Unpause();
  // True while at least one pause is held.
  static bool Paused();
  // How many pauses are held.
  static int PauseCount();

  // One pause held for the life of the value; movable, so a component can keep it as a field.
  class PauseHold {
   public:
    PauseHold() = default;
    ~PauseHold() { Release(); }
    PauseHold(PauseHold&& o) noexcept : held_(o.held_), epoch_(o.epoch_) { o.held_ = false; }
    PauseHold& operator=(PauseHold&& o) noexcept;
    PauseHold(const PauseHold&) = delete;
    PauseHold& operator=(const PauseHold&) = delete;
    // Takes the pause if not held yet.
    void Take();
    // Lets go of it if held.
    void Release();
    // True while this hold keeps game time still.
    bool Held() const;

   private:
    bool held_ = false;
    int epoch_ = 0;  // the clock's reset count when taken: a reset already let go of it
  };

  // The clock's running values, to start a later run at the same point of game time.
  struct Reading {
    double time = 0;
    double unscaledTime = 0;
    float scale = 1;
    long long frames = 0;
  };
  static Reading Read();
  // Sets the running values (the pauses held are kept).
  static void Restore(const Reading& r);

  // The engine's clock controls. Reset also lets go of every pause.
  static void Reset(float fixedStep);
  static void BeginFrame(double realDt);
  static void SetInFixedStep(bool inStep);
};

}  // namespace rf
