#pragma once
// Raw input as the window reports it: mouse, keyboard, scroll and gamepads, in plain structs.
// Codes are plain ints so no windowing-library header is needed to read them.
#include <array>
#include <functional>

namespace rf {

// Key codes (US layout names; printable keys are their upper-case ASCII value).
namespace keys {
constexpr int kUnknown = -1;
constexpr int kSpace = 32;
constexpr int k0 = 48;
constexpr int k1 = 49;
constexpr int k2 = 50;
constexpr int k3 = 51;
constexpr int k4 = 52;
constexpr int k9 = 57;
constexpr int kA = 65;
constexpr int kD = 68;
constexpr int kF = 70;
constexpr int kG = 71;
constexpr int kI = 73;
constexpr int kJ = 74;
constexpr int kK = 75;
constexpr int kL = 76;
constexpr int kP = 80;
constexpr int kS = 83;
constexpr int kU = 85;
constexpr int kW = 87;
constexpr int kZ = 90;
constexpr int kEscape = 256;
constexpr int kEnter = 257;
constexpr int kTab = 258;
constexpr int kBackspace = 259;
constexpr int kRight = 262;
constexpr int kLeft = 263;
constexpr int kDown = 264;
constexpr int kUp = 265;
constexpr int kF1 = 290;
constexpr int kF11 = 300;
constexpr int kF12 = 301;
constexpr int kLeftShift = 340;
constexpr int kLeftControl = 341;
constexpr int kLeftAlt = 342;
constexpr int kRightShift = 344;
constexpr int kRightControl = 345;
constexpr int kRightAlt = 346;
// One past the highest key code; arrays indexed by key use this size.
constexpr int kCount = 349;
}  // namespace keys

// Mouse buttons.
namespace mouse {
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kMiddle = 2;
constexpr int kCount = 8;
}  // namespace mouse

// Modifier bits carried by key and button events.
namespace mods {
constexpr int kShift = 0x1;
constexpr int kControl = 0x2;
constexpr int kAlt = 0x4;
constexpr int kSuper = 0x8;
}  // namespace mods

// Gamepad buttons and axes in the standard (Xbox-like) layout of the gamepad mapping database.
namespace pad {
constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kX = 2;
constexpr int kY = 3;
constexpr int kLeftBumper = 4;
constexpr int kRightBumper = 5;
constexpr int kBack = 6;
constexpr int kStart = 7;
constexpr int kGuide = 8;
constexpr int kLeftThumb = 9;
constexpr int kRightThumb = 10;
constexpr int kDpadUp = 11;
constexpr int kDpadRight = 12;
constexpr int kDpadDown = 13;
constexpr int kDpadLeft = 14;
constexpr int kButtonCount = 15;

constexpr int kLeftX = 0;
constexpr int kLeftY = 1;  // down is positive
constexpr int kRightX = 2;
constexpr int kRightY = 3;
constexpr int kLeftTrigger = 4;   // -1 released .. 1 fully pressed
constexpr int kRightTrigger = 5;
constexpr int kAxisCount = 6;

// Highest number of gamepads the window polls.
constexpr int kMaxPads = 4;
}  // namespace pad

// What happened to a key or button.
enum class InputAction { Release, Press, Repeat };

// A mouse button went down or up at a cursor position (window pixels, origin top-left).
struct MouseButtonEvent {
  int button = mouse::kLeft;
  InputAction action = InputAction::Press;
  int modifiers = 0;
  double x = 0;
  double y = 0;
};

// The cursor moved to a position (window pixels, origin top-left).
struct CursorEvent {
  double x = 0;
  double y = 0;
};

// A key changed state; `key` is one of rf::keys (or another code of the same table).
struct KeyEvent {
  int key = keys::kUnknown;
  int scancode = 0;
  InputAction action = InputAction::Press;
  int modifiers = 0;
};

// The wheel or touchpad scrolled (positive y is away from the user).
struct ScrollEvent {
  double dx = 0;
  double dy = 0;
};

// One gamepad through the standard mapping; all released and centred when not connected.
struct GamepadState {
  bool connected = false;
  std::array<bool, pad::kButtonCount> buttons{};
  std::array<float, pad::kAxisCount> axes{};
};

// Handlers the window calls from PollEvents (main thread); any may be left empty.
struct InputCallbacks {
  std::function<void(const MouseButtonEvent&)> onMouseButton;
  std::function<void(const CursorEvent&)> onCursor;
  std::function<void(const KeyEvent&)> onKey;
  std::function<void(const ScrollEvent&)> onScroll;
  // Window size in window pixels and framebuffer size in device pixels.
  std::function<void(int width, int height, int fbWidth, int fbHeight)> onResize;
};

}  // namespace rf
