/*
 * Sets the app up in two separate steps: one function calls each module's type registration, the
 * other puts systems into an engine and applies the options to them. The second depends on its
 * order, since the window, the viewport size and the screenshot request all go through the
 * renderer that InstallRender returns. Input then gets either a live window source or just a
 * screen size.
 */
#include "app/Modules.h"

#include "data/DataTypes.h"
#include "duel/DuelTypes.h"
#include "match/MatchTypes.h"
#include "ragdoll/RagdollTypes.h"
#include "runtime/ads/AdSystem.h"
#include "runtime/anim/AnimTypes.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/input/InputSystem.h"
#include "runtime/input/WindowRawInput.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/puppet/PuppetTypes.h"
#include "runtime/render/Guides.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/tween/TweenSystem.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/UiTypes.h"
#include "rumble/RumbleTypes.h"
#include "sandbox/SandboxTypes.h"
#include "services/FrontEndTypes.h"
#include "services/ServiceTypes.h"

namespace rf::app {

void RegisterTypes() {
  RegisterAudioTypes();
  RegisterAnimTypes();
  RegisterPhysicsTypes();
  RegisterPuppetTypes();
  RegisterRenderTypes();
  RegisterUiTypes();
  RegisterAdTypes();
  RegisterDataTypes();
  RegisterServiceTypes();
  RegisterFrontEndTypes();
  RegisterMatchTypes();
  RegisterDuelTypes();
  RegisterRagdollTypes();
  RegisterRumbleTypes();
  RegisterSandboxTypes();
}

bool InstallSystems(Engine& engine, const AppOptions& options, bool headless) {
  if (!InstallInput(engine, options.input)) return false;
  InstallAudio(engine);
  InstallPhysics(engine);
  engine.AddSystem(std::make_unique<TweenSystem>());
  // The widgets join the renderer's overlays on their own.
  engine.AddSystem(std::make_unique<UiSystem>());
  InstallAds(engine);

  RenderOptions ro;
  RenderSystem* render = InstallRender(engine, ro);
  Guides::SetEnabled(options.guides);
  Window& window = render->window();
  if (!headless && window.HasContext()) {
    // The lambda holds a reference to the renderer's window, so that window must outlive the input
    // service's use of this source.
    Input().SetRawSource([&window](RawInput& raw) { ReadWindowInput(window, raw); });
  } else {
    const glm::ivec2 size = render->ViewportSize();
    // A zero width or height leaves the input's screen size as it was.
    if (size.x > 0 && size.y > 0) Input().SetScreenSize(size.x, size.y);
  }
  if (!options.screenshot.empty()) {
    // This refusal comes after the systems were added, so a false result does not mean an
    // untouched engine.
    if (!options.frames) {
      Log("--screenshot needs --frames N: the picture is of frame N");
      return false;
    }
    render->ScreenshotAtFrame(options.screenshot, *options.frames);
  }
  return true;
}

}  // namespace rf::app
