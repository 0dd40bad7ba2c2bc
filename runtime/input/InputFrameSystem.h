#pragma once
// Plugs the input system into the engine: input advances first in every frame, before any
// handler, so every component of a frame sees the same fingers, axes and presses.
#include <string>

#include "runtime/core/Engine.h"

namespace rf {

class InputSystem;

class InputFrameSystem : public EngineSystem {
 public:
  explicit InputFrameSystem(InputSystem& input);
  // Ahead of the other systems' frame starts (the widgets read the fingers it delivers).
  int Order() const override { return -100; }
  void BeginFrame() override;
  // Holds by the last scene's on-screen controls end with it.
  void SceneChanged() override;

 private:
  InputSystem& input_;
};

// Adds the frame system to the engine and, when `scriptPath` is not empty, attaches that
// input script. Returns false when the script is refused; `error` then holds the one-line
// reason (also logged), and the app should exit with status 2.
bool InstallInput(Engine& engine, const std::string& scriptPath, std::string* error = nullptr);

}  // namespace rf
