#pragma once
// Where the app plugs every module in: component and asset types, and engine systems.
#include "app/AppOptions.h"

namespace rf {
class Engine;
}

namespace rf::app {

// Registers every component and asset type with the content loader (once per process).
void RegisterTypes();
// Adds the engine systems: physics, input, tweens, audio, widgets and, with a window, drawing.
// Returns false (logged) when a required service could not start.
bool InstallSystems(Engine& engine, const AppOptions& options, bool headless);

}  // namespace rf::app
