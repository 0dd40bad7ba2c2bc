/*
 * Once a frame it polls the window and then reads the key state; a key acts only when it is down
 * now and was up last frame.
 */
#include "runtime/render/WindowEventSystem.h"

#include "runtime/render/Guides.h"

namespace rf {

WindowEventSystem::WindowEventSystem(Engine& engine, Window& window) : engine_(engine), window_(window) {}

void WindowEventSystem::BeginFrame() {
  window_.PollEvents();
  const bool f11 = window_.KeyDown(keys::kF11);
  if (f11 && !f11Down_) window_.ToggleFullscreen();
  f11Down_ = f11;
  const bool g = window_.KeyDown(keys::kG);
  if (g && !gDown_) Guides::Toggle();
  gDown_ = g;
  if (window_.ShouldClose()) engine_.Quit();
}

}  // namespace rf
