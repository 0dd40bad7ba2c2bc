#include "app/Modules.h"

#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/core/Engine.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/tween/TweenSystem.h"

namespace rf::app {

void RegisterTypes() { RegisterAudioTypes(); }

bool InstallSystems(Engine& engine, const AppOptions& options, bool headless) {
  (void)headless;
  if (!InstallInput(engine, options.input)) return false;
  InstallAudio(engine);
  engine.AddSystem(std::make_unique<TweenSystem>());
  return true;
}

}  // namespace rf::app
