/*
 * Turns what the player or a script does into finger changes for the touch service and per-source
 * axis and button values for the virtual input. BeginFrame drives it: it queues the lifts of last
 * frame's clicks, plays either the script or the devices, lets the recorder look while the finger
 * changes are still pending, then delivers them and latches the button presses. Touches reported
 * as events and touches polled from the devices share one slot list, and the mouse competes with
 * them for finger 0.
 */
#include "runtime/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"

namespace rf {
namespace {

struct KeyBinding {
  int key;
  const char* button;
};
constexpr KeyBinding kKeyButtons[] = {{keys::kU, "LPunch"}, {keys::kI, "RPunch"}, {keys::kJ, "LKick"},
                                      {keys::kK, "RKick"},  {keys::kEscape, "Pause"}, {keys::kP, "Pause"}};

struct PadBinding {
  int button;
  const char* name;
};
constexpr PadBinding kPadButtons[] = {{pad::kX, "LPunch"}, {pad::kY, "RPunch"}, {pad::kA, "LKick"},
                                      {pad::kB, "RKick"},  {pad::kStart, "Pause"}};

// Subtracting the dead zone makes the output start from 0 at its edge instead of jumping to 0.2. A
// raw 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5. NaN and infinity read as 0, and a
// finite value past 1 is capped at 1.
float StickValue(float raw) {
  if (!std::isfinite(raw)) return 0;
  const float a = std::fabs(raw);
  if (a < InputSystem::kStickDeadZone) return 0;
  const float scaled = std::min(1.0f, (a - InputSystem::kStickDeadZone) / (1.0f - InputSystem::kStickDeadZone));
  return raw < 0 ? -scaled : scaled;
}

}  // namespace

void InputSystem::AttachScript(InputScript script) {
  script_ = std::move(script);
  // Whatever the devices held is let go; the script alone drives from here.
  virtual_.ClearFeed(InputFeed::Keyboard);
  virtual_.ClearFeed(InputFeed::Gamepad);
  // The lifts are only queued here and go out in the next Deliver, ahead of the script's entries,
  // so a script that puts down the same finger starts a new touch.
  if (mouseWasDown_) touch_.FeedUp(0);
  mouseWasDown_ = false;
  for (const TouchSlot& t : touches_) touch_.FeedUp(t.finger);
  touches_.clear();
  touchEvents_.clear();
}

void InputSystem::TouchStarted(long long id, Vec2 p) { touchEvents_.push_back({0, id, p}); }
void InputSystem::TouchMoved(long long id, Vec2 p) { touchEvents_.push_back({1, id, p}); }
void InputSystem::TouchEnded(long long id, Vec2 p) { touchEvents_.push_back({2, id, p}); }

// The mouse has no slot in touches_, so its hold on finger 0 is checked apart. With the mouse down
// and a touch on finger 2, the answer is 1; with all ten taken it is -1.
int InputSystem::FreeFinger() const {
  int finger = 0;
  auto taken = [&](int f) {
    if (f == 0 && mouseWasDown_) return true;
    return std::any_of(touches_.begin(), touches_.end(), [&](const TouchSlot& t) { return t.finger == f; });
  };
  while (finger < kMaxFingers && taken(finger)) ++finger;
  return finger < kMaxFingers ? finger : -1;
}

// Events play in arrival order, and an ended touch frees its slot at once. With nothing else down,
// a start and end of id 7 followed by a start of id 8 feed down, up, down, all on finger 0. A move
// or end whose id has no slot is dropped.
void InputSystem::PlayTouchEvents() {
  for (const TouchChange& c : touchEvents_) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const TouchSlot& t) { return t.fromEvents && t.id == c.id; });
    if (c.phase == 0) {
      if (it != touches_.end()) {
        it->position = c.position;
        touch_.FeedMove(it->finger, c.position);
        continue;
      }
      const int finger = FreeFinger();
      if (finger < 0) continue;  // an eleventh finger is not followed
      touches_.push_back({c.id, finger, c.position, false, true});
      touch_.FeedDown(finger, c.position);
    } else if (it != touches_.end()) {
      it->position = c.position;
      if (c.phase == 1) {
        touch_.FeedMove(it->finger, c.position);
      } else {
        touch_.FeedUp(it->finger, c.position);
        touches_.erase(it);
      }
    }
  }
  touchEvents_.clear();
}

void InputSystem::DetachScript() { script_.reset(); }

void InputSystem::SetScreenSize(int width, int height) {
  if (width > 0 && height > 0) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
}

void InputSystem::BeginFrame(long long frame, double gameTime) {
  frame_ = frame;
  gameTime_ = gameTime;
  // Clicks let go one frame after they touched.
  for (const PendingUp& up : clickUps_) touch_.FeedUp(up.finger, up.position);
  clickUps_.clear();

  if (script_) {
    PlayScript();
    // Touch events that came in while the script plays are thrown away each frame, or they would
    // all play at once after DetachScript.
    touchEvents_.clear();
  } else {
    PlayTouchEvents();
    if (rawSource_) {
      rawSource_(raw_);
      ReadDevices(raw_);
    }
  }
  if (recorder_) recorder_->Capture(frame_, *this);
  touch_.Deliver();
  // Latching after Deliver lets a button pressed by a finger handler count as this frame's press.
  virtual_.Latch();
}

void InputSystem::ScriptProblem(const InputScript::Entry& e, const std::string& problem) const {
  std::string where = "input script \"" + script_->FileName() + "\": entry " + std::to_string(e.index);
  if (e.line > 0) where += " (line " + std::to_string(e.line) + ")";
  Log(where + ": " + problem);
}

void InputSystem::PlayScript() {
  due_.clear();
  script_->TakeDue(frame_, gameTime_, due_);
  for (const InputScript::Entry* e : due_) {
    switch (e->kind) {
      case InputScript::Kind::Down:
        touch_.FeedDown(e->finger, e->position);
        break;
      case InputScript::Kind::Move:
        if (!touch_.WillBeDown(e->finger)) {
          ScriptProblem(*e, "finger " + std::to_string(e->finger) + " is not down; move skipped");
          break;
        }
        touch_.FeedMove(e->finger, e->position);
        break;
      case InputScript::Kind::Up:
        if (!touch_.WillBeDown(e->finger)) {
          ScriptProblem(*e, "finger " + std::to_string(e->finger) + " is not down; up skipped");
          break;
        }
        if (e->hasPosition)
          touch_.FeedUp(e->finger, e->position);
        else
          touch_.FeedUp(e->finger);
        break;
      case InputScript::Kind::Axis:
        virtual_.SetAxis(e->name, e->value, InputFeed::Script);
        break;
      case InputScript::Kind::Press:
        virtual_.PressButton(e->name, InputFeed::Script);
        break;
      case InputScript::Kind::Release:
        virtual_.ReleaseButton(e->name, InputFeed::Script);
        break;
      case InputScript::Kind::Click: {
        const std::optional<Vec2> centre = locator_ ? locator_(e->name) : std::nullopt;
        if (!centre) {
          ScriptProblem(*e, "no on-screen control named \"" + e->name + "\"; click skipped");
          break;
        }
        // A lift queued at the start of this frame already counts here, so one finger can click in
        // frame 300 and again in 301.
        if (touch_.WillBeDown(e->finger)) {
          ScriptProblem(*e, "finger " + std::to_string(e->finger) + " is already down; click skipped");
          break;
        }
        touch_.FeedDown(e->finger, *centre);
        // The lift waits a frame so that the finger gets an update as well as its down and up.
        clickUps_.push_back({e->finger, *centre});
        break;
      }
    }
  }
}

void InputSystem::ReadDevices(const RawInput& raw) {
  SetScreenSize(raw.screenWidth, raw.screenHeight);

  // The mouse is finger 0, unless a touch already holds that finger.
  const bool touchHoldsZero =
      std::any_of(touches_.begin(), touches_.end(), [](const TouchSlot& t) { return t.finger == 0; });
  // A mouse press under way goes on, but a new one cannot begin while a touch has finger 0. If the
  // mouse vanishes while down, this turns false and the finger is lifted.
  const bool mouseDown = raw.mousePresent && raw.mouseLeftDown && (mouseWasDown_ || !touchHoldsZero);
  if (mouseDown && !mouseWasDown_)
    touch_.FeedDown(0, raw.mousePosition);
  else if (mouseDown)
    touch_.FeedMove(0, raw.mousePosition);
  else if (mouseWasDown_)
    touch_.FeedUp(0, raw.mousePosition);
  mouseWasDown_ = mouseDown;

  // Touches keep the finger they started with; a new one takes the lowest free index.
  for (TouchSlot& t : touches_) t.seen = false;
  const int count = std::clamp(raw.touchCount, 0, RawInput::kMaxTouches);
  for (int i = 0; i < count; ++i) {
    const RawTouch& rt = raw.touches[static_cast<size_t>(i)];
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const TouchSlot& t) { return !t.fromEvents && t.id == rt.id; });
    if (it != touches_.end()) {
      it->seen = true;
      it->position = rt.position;
      touch_.FeedMove(it->finger, rt.position);
      continue;
    }
    const int finger = FreeFinger();
    if (finger < 0) continue;
    touches_.push_back({rt.id, finger, rt.position, true, false});
    touch_.FeedDown(finger, rt.position);
  }
  // Polled touches report no end, so a slot missing from this sample is lifted at its last known
  // position. This runs after new touches got their fingers, so if finger 0's touch vanishes just
  // as another arrives, the new one takes a different index.
  for (const TouchSlot& t : touches_)
    if (!t.fromEvents && !t.seen) touch_.FeedUp(t.finger, t.position);
  std::erase_if(touches_, [](const TouchSlot& t) { return !t.fromEvents && !t.seen; });

  // Keyboard.
  auto key = [&](int k) { return k >= 0 && k < keys::kCount && raw.keysDown[static_cast<size_t>(k)]; };
  const float right = (key(keys::kD) || key(keys::kRight)) ? 1.0f : 0.0f;
  const float left = (key(keys::kA) || key(keys::kLeft)) ? 1.0f : 0.0f;
  // Opposite keys cancel: A and D together give 1 - 1 = 0.
  virtual_.SetAxis("Horizontal", right - left, InputFeed::Keyboard);
  const float up = (key(keys::kW) || key(keys::kUp)) ? 1.0f : 0.0f;
  const float down = (key(keys::kS) || key(keys::kDown)) ? 1.0f : 0.0f;
  virtual_.SetAxis("Vertical", up - down, InputFeed::Keyboard);
  for (const KeyBinding& b : kKeyButtons) {
    // A button with two keys is held while either is.
    bool down = false;
    // Judging each key alone would let P, when up, release the Pause that Escape had just pressed,
    // making a new press every frame.
    for (const KeyBinding& other : kKeyButtons)
      down = down || (std::string_view(other.button) == b.button && key(other.key));
    if (down)
      virtual_.PressButton(b.button, InputFeed::Keyboard);
    else
      virtual_.ReleaseButton(b.button, InputFeed::Keyboard);
  }

  // Gamepads: any connected pad drives; the strongest stick wins.
  float stick = 0, stickY = 0, lookX = 0, lookY = 0;
  bool held[std::size(kPadButtons)] = {};
  // Compares by size and keeps the sign; on a tie the earlier pad stays, so -0.5 then 0.5 leaves
  // -0.5.
  auto stronger = [](float& best, float v) {
    if (std::fabs(v) > std::fabs(best)) best = v;
  };
  for (const GamepadState& p : raw.gamepads) {
    if (!p.connected) continue;
    float x = StickValue(p.axes[pad::kLeftX]);
    // The d-pad counts only while the stick is inside its dead zone.
    if (x == 0) x = (p.buttons[pad::kDpadRight] ? 1.0f : 0.0f) - (p.buttons[pad::kDpadLeft] ? 1.0f : 0.0f);
    stronger(stick, x);
    // The pad's y grows downward; the game's grows upward.
    float y = -StickValue(p.axes[pad::kLeftY]);
    if (y == 0) y = (p.buttons[pad::kDpadUp] ? 1.0f : 0.0f) - (p.buttons[pad::kDpadDown] ? 1.0f : 0.0f);
    stronger(stickY, y);
    stronger(lookX, StickValue(p.axes[pad::kRightX]));
    stronger(lookY, -StickValue(p.axes[pad::kRightY]));
    for (size_t i = 0; i < std::size(kPadButtons); ++i) held[i] = held[i] || p.buttons[kPadButtons[i].button];
  }
  // Written even when no pad is connected, so unplugging one in use returns its axes to 0 and lets
  // its buttons go.
  virtual_.SetAxis("Horizontal", stick, InputFeed::Gamepad);
  virtual_.SetAxis("Vertical", stickY, InputFeed::Gamepad);
  virtual_.SetAxis("LookHorizontal", lookX, InputFeed::Gamepad);
  virtual_.SetAxis("LookVertical", lookY, InputFeed::Gamepad);
  for (size_t i = 0; i < std::size(kPadButtons); ++i) {
    if (held[i])
      virtual_.PressButton(kPadButtons[i].name, InputFeed::Gamepad);
    else
      virtual_.ReleaseButton(kPadButtons[i].name, InputFeed::Gamepad);
  }
}

// Keeps the script, recorder, device source and touch handlers. Since held states are forgotten, a
// key or mouse button still held at the next device read counts as a new press.
void InputSystem::Reset() {
  touch_.Clear();
  for (InputFeed f : {InputFeed::Controls, InputFeed::Script, InputFeed::Keyboard, InputFeed::Gamepad})
    virtual_.ClearFeed(f);
  virtual_.Latch();
  clickUps_.clear();
  mouseWasDown_ = false;
  touches_.clear();
  touchEvents_.clear();
}

InputSystem& Input() {
  static InputSystem system;
  return system;
}

}  // namespace rf
