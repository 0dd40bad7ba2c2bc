#pragma once
// The game's input: the touch service and the virtual axes and buttons, advanced once per
// frame from the window's devices or, when a script is attached, from the script alone.
//
// Desktop bindings:
//   keyboard — A/D and the left/right arrows drive "Horizontal", W/S and the up/down arrows
//              "Vertical"; U "LPunch", I "RPunch",
//              J "LKick", K "RKick" (punches on the upper row, kicks below, left hand first);
//              Escape and P "Pause";
//   gamepad  — the left stick (and the d-pad) drives "Horizontal" and "Vertical", the right
//              stick "LookHorizontal" and "LookVertical"; X "LPunch", Y "RPunch",
//              A "LKick", B "RKick", Start "Pause" (through the standard gamepad mapping);
//   mouse    — the left button is finger 0.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/input/InputRecorder.h"
#include "runtime/input/InputScript.h"
#include "runtime/input/RawInput.h"
#include "runtime/input/TouchInput.h"
#include "runtime/input/VirtualInput.h"

namespace rf {

class InputSystem {
 public:
  // Fills a RawInput with the devices' state now (the window's sampler).
  using RawSource = std::function<void(RawInput&)>;
  // The screen centre of the on-screen control with this name, if there is one (from the UI).
  using ControlLocator = std::function<std::optional<Vec2>(std::string_view name)>;

  // Fingers followed at once: indices 0..9; further touches are ignored until one lifts.
  static constexpr int kMaxFingers = 10;
  // Stick deflection below which a gamepad reads 0; beyond it the range is rescaled to 0..1.
  static constexpr float kStickDeadZone = 0.2f;

  TouchInput& Touch() { return touch_; }
  VirtualInput& Virtual() { return virtual_; }

  // Where device state comes from each frame; none (headless) leaves only scripts and setters.
  void SetRawSource(RawSource source) { rawSource_ = std::move(source); }
  // How scripted clicks find on-screen controls by name.
  void SetControlLocator(ControlLocator locator) { locator_ = std::move(locator); }

  // Plays a script from the next frame on. From then on the devices are ignored, so a run
  // replays the same way every time.
  void AttachScript(InputScript script);
  void DetachScript();
  // Records every frame's input into `recorder` from the next frame on (null: stops); the
  // caller keeps it alive while it is set.
  void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }
  const InputScript* Script() const { return script_ ? &*script_ : nullptr; }

  // Touch-screen changes as events (for platforms that report touches so, the browser say),
  // by the platform's touch id, in screen pixels; played in the next BeginFrame, so even a tap
  // shorter than a frame counts. Each touch takes the lowest free finger index (0..9) while it
  // lasts.
  // Ignored while a script plays.
  void TouchStarted(long long id, Vec2 screenPosition);
  void TouchMoved(long long id, Vec2 screenPosition);
  void TouchEnded(long long id, Vec2 screenPosition);

  // The screen size in pixels: from the devices each frame, else as set (1280 × 720 at first).
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // Advances input to a new frame (the engine calls it before any handler of the frame):
  // plays the script entries due, reads the devices, delivers the finger events and
  // publishes this frame's button presses.
  void BeginFrame(long long frame, double gameTime);
  // The frame and game time of the last BeginFrame.
  long long Frame() const { return frame_; }
  double GameTime() const { return gameTime_; }

  // Forgets every finger (raising nothing) and clears every feed: a fresh start.
  void Reset();

 private:
  void PlayScript();
  void PlayTouchEvents();
  void ReadDevices(const RawInput& raw);
  int FreeFinger() const;
  void ScriptProblem(const InputScript::Entry& e, const std::string& problem) const;

  TouchInput touch_;
  VirtualInput virtual_;
  RawSource rawSource_;
  ControlLocator locator_;
  std::optional<InputScript> script_;
  InputRecorder* recorder_ = nullptr;
  std::vector<const InputScript::Entry*> due_;
  struct PendingUp {
    int finger;
    Vec2 position;
  };
  std::vector<PendingUp> clickUps_;

  RawInput raw_;
  bool mouseWasDown_ = false;
  struct TouchSlot {
    long long id;
    int finger;
    Vec2 position;
    bool seen;        // in this frame's polled touches
    bool fromEvents;  // reported by TouchStarted, ended by TouchEnded
  };
  std::vector<TouchSlot> touches_;
  struct TouchChange {
    int phase;  // 0 started, 1 moved, 2 ended
    long long id;
    Vec2 position;
  };
  std::vector<TouchChange> touchEvents_;

  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  long long frame_ = 0;
  double gameTime_ = 0;
};

// The game's one input system.
InputSystem& Input();

}  // namespace rf
