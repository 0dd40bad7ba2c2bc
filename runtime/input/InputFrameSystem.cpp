/*
 * Drives the shared input system from the engine's frame and scene events, and optionally attaches
 * a script to it at start-up.
 */
#include "runtime/input/InputFrameSystem.h"

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputSystem.h"

namespace rf {

InputFrameSystem::InputFrameSystem(InputSystem& input) : input_(input) {}

void InputFrameSystem::BeginFrame() { input_.BeginFrame(Time::FrameCount(), Time::TimeSinceStart()); }

void InputFrameSystem::SceneChanged() { input_.Virtual().ClearFeed(InputFeed::Controls); }

bool InstallInput(Engine& engine, const std::string& scriptPath, std::string* error) {
  InputSystem& input = Input();
  // The script is loaded before the system is added, so a refused one returns with the engine and
  // the input both unchanged.
  if (!scriptPath.empty()) {
    InputScriptResult r = InputScript::Load(scriptPath);
    if (!r) {
      Log(r.error);
      if (error) *error = r.error;
      return false;
    }
    input.AttachScript(std::move(*r.script));
  }
  engine.AddSystem(std::make_unique<InputFrameSystem>(input));
  return true;
}

}  // namespace rf
