#pragma once
// A headless engine with real physics over the game's content, with the puppet's test content
// (a ground plane, a swaying clip and the default character without the duel's components)
// laid over it. Frames of 1/60 s against 1/50 s physics steps, as on a phone.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "runtime/anim/AnimTypes.h"
#include "runtime/anim/Animator.h"
#include "runtime/anim/AnimatorController.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/puppet/PuppetController.h"
#include "runtime/puppet/PuppetTypes.h"
#include "runtime/render/RenderSystem.h"

namespace rf::test {

constexpr double kFrame = 1.0 / 60;
constexpr float kStep = 1.0f / 50;

class PuppetWorld {
 public:
  // `registerMore` adds component kinds the content needs beyond the runtime's.
  explicit PuppetWorld(const std::function<void()>& registerMore = {})
      : engine(Options(registerMore)), physics(InstallPhysics(engine)) {
    if (!engine.LoadSceneNow("Ground")) throw std::runtime_error("the ground scene did not load");
  }
  ~PuppetWorld() { Time::SetTimeScale(1); }

  static EngineOptions Options(const std::function<void()>& registerMore) {
    SetLogToStderr(false);
    RegisterAnimTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterPuppetTypes();
    if (registerMore) registerMore();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_CONTENT;
    o.modRoots = {RAGFIGHT_PUPPET_TEST_CONTENT};
    o.fixedStep = kStep;
    o.seed = 3;
    return o;
  }

  // A copy of a template standing at `position`, turned by `yaw` degrees.
  Object& Spawn(const char* path, Vec3 position = {0, 0, 0}, float yaw = 90) {
    auto t = Content::Current().Load<Template>(path);
    if (!t) throw std::runtime_error(std::string("no template ") + path);
    return *Object::Instantiate(*t, position, EulerDegrees({0, yaw, 0}));
  }

  void Run(double seconds) {
    const double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) engine.Frame(frame);
  }
  // Runs and calls `probe` after every frame.
  void Run(double seconds, const std::function<void()>& probe) {
    const double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) {
      engine.Frame(frame);
      probe();
    }
  }

  Engine engine;
  PhysicsSystem& physics;
  // Real seconds per frame. At 1/60 the pose drawn in a frame runs up to one step ahead of the
  // simulation; frames of one step each measure the puppet alone.
  double frame = kFrame;
};

inline PuppetController& PuppetOf(Object& fighter) {
  return *fighter.GetChild(1)->GetComponent<PuppetController>();
}

// How far each part stands from its animated bone: the largest gap, in metres.
inline float TrackingError(const PuppetController& p) {
  float worst = 0;
  for (const Muscle& m : p.muscles)
    if (m.part && m.target)
      worst = std::max(worst, glm::distance(m.part->transform().Position(), m.target->transform().Position()));
  return worst;
}

inline float PartGap(const PuppetController& p, HumanBone bone) {
  const Muscle& m = p.muscles[static_cast<size_t>(p.GetMuscleIndex(bone))];
  return glm::distance(m.part->transform().Position(), m.target->transform().Position());
}

// The fastest part of the ragdoll, m/s.
inline float MaxPartSpeed(const PuppetController& p) {
  float fastest = 0;
  for (const Muscle& m : p.muscles)
    if (m.part)
      if (const Rigidbody* rb = m.part->GetComponent<Rigidbody>()) fastest = std::max(fastest, glm::length(rb->velocity()));
  return fastest;
}

inline float HighestPart(const PuppetController& p) {
  float top = -1e9f;
  for (const Muscle& m : p.muscles)
    if (m.part) top = std::max(top, m.part->transform().Position().y);
  return top;
}

inline Vec3 PartPosition(const PuppetController& p, HumanBone bone) {
  return p.muscles[static_cast<size_t>(p.GetMuscleIndex(bone))].part->transform().Position();
}

inline bool AllFinite(const PuppetController& p) {
  for (const Muscle& m : p.muscles)
    if (m.part) {
      const Vec3 x = m.part->transform().Position();
      if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) return false;
    }
  return true;
}

}  // namespace rf::test
