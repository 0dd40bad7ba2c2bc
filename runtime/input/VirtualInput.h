#pragma once
// Virtual axes and buttons by name ("Horizontal", "LPunch", ...), fed by on-screen controls,
// scripted input, the keyboard and gamepads.
//
// An axis reads the value of largest magnitude among its feeds, clamped to −1..1. A button is
// held while any feed holds it; it "went down" in the one frame after it turned from released
// to held: Latch(), at the start of each frame, publishes the presses made since the previous
// Latch(), so a press and release within one frame still count.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rf {

// Where a virtual value comes from; each feed holds its own value, so one releasing a button
// does not release another's hold.
enum class InputFeed { Controls, Script, Keyboard, Gamepad };

class VirtualInput {
 public:
  static constexpr int kFeedCount = 4;

  // Starts with the game's names defined: the axes "Horizontal", "Vertical", "LookHorizontal"
  // and "LookVertical" (a camera's orbit), the buttons
  // "LPunch", "RPunch", "LKick" and "RKick".
  VirtualInput();

  // The axis value, −1..1; 0 for a name never defined (logged once per name).
  float GetAxis(std::string_view name) const;
  // True in the one frame after the button was pressed; false for unknown names (logged once).
  bool GetButtonDown(std::string_view name) const;
  // True while any feed holds the button.
  bool GetButton(std::string_view name) const;

  // Sets one feed's value of an axis (clamped to −1..1; NaN ignored), defining it if new.
  // It stays until set again.
  void SetAxis(std::string_view name, float value, InputFeed feed = InputFeed::Controls);
  // One feed starts or stops holding a button (defining it if new); repeats are ignored.
  void PressButton(std::string_view name, InputFeed feed = InputFeed::Controls);
  void ReleaseButton(std::string_view name, InputFeed feed = InputFeed::Controls);
  // Drops everything one feed holds: its axis values go to 0 and its buttons are released.
  void ClearFeed(InputFeed feed);

  // One feed's own value of an axis, and whether that feed holds a button (0 and false for
  // names never defined): what a recording of the devices keeps.
  float FeedAxis(std::string_view name, InputFeed feed) const;
  bool FeedHolds(std::string_view name, InputFeed feed) const;
  // The names defined so far, in the order they were.
  std::vector<std::string> AxisNames() const;
  std::vector<std::string> ButtonNames() const;

  // Publishes the presses since the previous call; the input system calls it once per frame.
  void Latch();

 private:
  struct Axis {
    std::string name;
    std::array<float, kFeedCount> values{};
  };
  struct Button {
    std::string name;
    std::array<bool, kFeedCount> held{};
    bool pressedSinceLatch = false;
    bool wentDown = false;
    bool Held() const { return held[0] || held[1] || held[2] || held[3]; }
  };
  const Axis* FindAxis(std::string_view name) const;
  const Button* FindButton(std::string_view name) const;
  Button& GetOrAddButton(std::string_view name);
  void WarnUnknown(std::string_view kind, std::string_view name) const;

  std::vector<Axis> axes_;
  std::vector<Button> buttons_;
  mutable std::vector<std::pair<std::string, std::string>> warned_;  // kind and name warned of
};

}  // namespace rf
