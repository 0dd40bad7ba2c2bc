#pragma once
// The window's side of the frame loop.
#include "runtime/core/Engine.h"
#include "runtime/render/Window.h"

namespace rf {

// Pumps the window's events at the very start of each frame (before input reads the devices);
// F11 toggles full screen; G toggles the debug guides; closing the window ends the run.
class WindowEventSystem : public EngineSystem {
 public:
  WindowEventSystem(Engine& engine, Window& window);
  int Order() const override { return -1000; }
  void BeginFrame() override;

 private:
  Engine& engine_;
  Window& window_;
  bool f11Down_ = false;
  bool gDown_ = false;
};

}  // namespace rf
