/*
 * Turns window state into frame-loop actions, polling first because the F11 and close checks read
 * what the poll updated.
 */
#include "runtime/render/WindowEventSystem.h"

namespace rf {

WindowEventSystem::WindowEventSystem(Engine& engine, Window& window) : engine_(engine), window_(window) {}

void WindowEventSystem::BeginFrame() {
  window_.PollEvents();
  const bool f11 = window_.KeyDown(keys::kF11);
  // Acts on the step from up to down, so holding the key toggles once.
  if (f11 && !f11Down_) window_.ToggleFullscreen();
  f11Down_ = f11;
  if (window_.ShouldClose()) engine_.Quit();
}

}  // namespace rf
