#pragma once
// Reads the window's devices into a RawInput: the sampler the app gives the input system
// (Input().SetRawSource) when it has a window. Header-only, so the input module itself does
// not link the renderer; whoever includes this links it anyway.
#include "runtime/input/RawInput.h"
#include "runtime/render/Window.h"

namespace rf {

// Fills `raw` from the window's current state; cursor positions are turned from window
// pixels into framebuffer pixels, which fingers are measured in.
inline void ReadWindowInput(const Window& window, RawInput& raw) {
  raw.screenWidth = window.FramebufferWidth();
  raw.screenHeight = window.FramebufferHeight();
  const float sx = window.Width() > 0 ? static_cast<float>(window.FramebufferWidth()) / window.Width() : 1.0f;
  const float sy = window.Height() > 0 ? static_cast<float>(window.FramebufferHeight()) / window.Height() : 1.0f;
  const CursorEvent cursor = window.Cursor();
  raw.mousePresent = window.IsOpen();
  raw.mousePosition = Vec2(static_cast<float>(cursor.x) * sx, static_cast<float>(cursor.y) * sy);
  raw.mouseLeftDown = window.MouseButtonDown(mouse::kLeft);
  for (int k = 0; k < keys::kCount; ++k) raw.keysDown[static_cast<size_t>(k)] = window.KeyDown(k);
  for (int i = 0; i < pad::kMaxPads; ++i) raw.gamepads[static_cast<size_t>(i)] = window.Gamepad(i);
  raw.touchCount = 0;  // a desktop window has no touches; the browser reports them as events
}

}  // namespace rf
