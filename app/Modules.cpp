#include "app/Modules.h"

#include "runtime/core/Engine.h"

namespace rf::app {

void RegisterTypes() {}

bool InstallSystems(Engine& engine, const AppOptions& options, bool headless) {
  (void)engine;
  (void)options;
  (void)headless;
  return true;
}

}  // namespace rf::app
