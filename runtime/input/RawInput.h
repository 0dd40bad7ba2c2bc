#pragma once
// What the window (or a test) reports of the player's devices at the start of a frame, in
// plain values: the input system turns it into fingers, virtual axes and virtual buttons.
// Key codes and the gamepad layout are the window's (runtime/render/InputEvents.h).
#include <array>

#include "runtime/core/Math.h"
#include "runtime/render/InputEvents.h"

namespace rf {

// One touch on a touch screen, by the platform's id.
struct RawTouch {
  long long id = 0;
  Vec2 position{0, 0};  // screen pixels, top-left origin
};

struct RawInput {
  // Maximum touches read per frame.
  static constexpr int kMaxTouches = 10;

  // The screen (framebuffer) size in pixels, which finger positions are measured in.
  int screenWidth = 0;
  int screenHeight = 0;

  // The mouse, as finger 0: its position in screen pixels (top-left origin) and its left button.
  bool mousePresent = false;
  Vec2 mousePosition{0, 0};
  bool mouseLeftDown = false;

  // Keys held now, by the window's key code (keys::kA, keys::kLeft, ...).
  std::array<bool, keys::kCount> keysDown{};

  // Gamepads through the standard mapping.
  std::array<GamepadState, pad::kMaxPads> gamepads{};

  // Touches on a touch screen, the first `touchCount` entries.
  std::array<RawTouch, kMaxTouches> touches{};
  int touchCount = 0;
};

}  // namespace rf
