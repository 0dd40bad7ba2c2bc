#pragma once
// A headless world for the rumble's tests: the real engine with physics, tweens, widgets and
// the silent audio device, at the game's frame time (1/60 s) and physics step, over the shipped
// content with the active-ragdoll test fighter and this folder's fighters, bag and "Arena" scene
// layered on top.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/DataTypes.h"
#include "ragdoll/RagdollSystem.h"
#include "ragdoll/RagdollTypes.h"
#include "runtime/anim/AnimTypes.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/tween/TweenSystem.h"
#include "runtime/ui/UiTypes.h"
#include "rumble/RumbleTypes.h"
#include "services/ServiceTypes.h"

namespace rf::test {

inline constexpr double kFrame = 1.0 / 60;

class RumbleWorld {
 public:
  explicit RumbleWorld(unsigned long long seed = 7) : engine(Options(seed)) {
    InstallAudio(engine);
    InstallPhysics(engine);
    engine.AddSystem(std::make_unique<TweenSystem>());
  }
  ~RumbleWorld() { Time::SetTimeScale(1); }

  static EngineOptions Options(unsigned long long seed) {
    SetLogToStderr(false);
    RegisterAudioTypes();
    RegisterAnimTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterDataTypes();
    RegisterServiceTypes();
    RegisterRagdollTypes();
    RegisterRumbleTypes();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_CONTENT_DIR;
    o.modRoots = {RAGFIGHT_RAGDOLL_TEST_CONTENT, RAGFIGHT_RUMBLE_TEST_CONTENT};
    o.seed = seed;
    return o;
  }

  void Frames(int n) { engine.RunFrames(n, kFrame); }
  void RunFor(double seconds) {
    const double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) engine.Frame(kFrame);
  }
  Object* Spawn(const char* path, Vec3 at) {
    auto t = Content::Current().Load<Template>(path);
    return t ? Object::Instantiate(*t, at, Quat(1, 0, 0, 0)) : nullptr;
  }
  // The "sound" events of one category so far.
  size_t Sounds(const std::string& category) const {
    size_t n = 0;
    for (const nlohmann::json& e : trace.OfType("sound")) n += e["category"] == category;
    return n;
  }

  TraceCapture trace;
  Engine engine;
};

}  // namespace rf::test
