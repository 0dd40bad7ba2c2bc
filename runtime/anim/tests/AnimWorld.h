/*
 * Sets up an engine on a content root for animation tests and gives access to the "Fighter" object
 * in it. Rig() loads the scene in which Bone() and Probe() then look that object up, so it comes
 * first; Frames() moves time on, and the probe keeps the calls it received in order.
 */
#pragma once
// A headless engine over the animation test content, and a component that records the
// animation events it receives.
#include <string>
#include <vector>

#include "runtime/anim/AnimTypes.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/Time.h"

namespace rf::test {

class EventProbe : public Component {
  RF_COMPONENT(EventProbe)
 public:
  std::vector<std::string> calls;  // "Name@<game time>" or "Name(arg)"
  static void Describe(TypeBuilder<EventProbe>& t) {
    // Clip events name the operation to call, so these strings have to match the names used in the
    // clips.
    t.Method("Step", &EventProbe::Step)
        .Method("Begin", &EventProbe::Begin)
        .Method("Hit", &EventProbe::Hit)
        .Method("ClearTrigger", &EventProbe::ClearTrigger);
  }
  void Step() { calls.push_back("Step"); }
  void Begin() { calls.push_back("Begin"); }
  void Hit(int n) { calls.push_back("Hit(" + std::to_string(n) + ")"); }
  void ClearTrigger() { calls.push_back("ClearTrigger"); }
  // Compares whole entries: "Hit(3)" is counted, but not under "Hit".
  size_t Count(const std::string& c) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), c)); }
};

class AnimWorld {
 public:
  // Options runs while the engine member is being initialised, so the component types are
  // registered before the engine is constructed.
  explicit AnimWorld(std::string root = RAGFIGHT_ANIM_TEST_CONTENT) : engine(Options(std::move(root))) {
    SetLogToStderr(false);
  }
  static EngineOptions Options(std::string root) {
    RegisterAnimTypes();
    TypeRegistry::AddComponent<EventProbe>();
    EngineOptions o;
    o.contentRoot = std::move(root);
    return o;
  }
  // Loads the rig scene and hands out its animator.
  Animator& Rig() {
    if (!engine.LoadSceneNow("Rig")) throw std::runtime_error("the rig scene did not load");
    return *Object::Find("Fighter")->GetComponent<Animator>();
  }
  Object& Bone(const char* name) {
    Object* o = Object::Find("Fighter")->GetComponent<Animator>()->object().GetChild(0);
    if (o->name == name) return *o;
    // A std::function, so that the lambda can call itself. The search is depth first and tests a
    // child before its descendants; with duplicate names the first one met wins.
    std::function<Object*(Object&)> find = [&](Object& x) -> Object* {
      for (size_t i = 0; i < x.ChildCount(); ++i) {
        if (x.GetChild(i)->name == name) return x.GetChild(i);
        if (Object* d = find(*x.GetChild(i))) return d;
      }
      return nullptr;
    };
    return *find(*o);
  }
  EventProbe& Probe() { return *Object::Find("Fighter")->GetComponent<EventProbe>(); }
  void Frames(int n, double dt = 1.0 / 60) { engine.RunFrames(n, dt); }
  Engine engine;
};

// The angle between two rotations, in degrees.
inline float AngleBetween(Quat a, Quat b) {
  const Quat d = glm::inverse(a) * b;  // atan2 stays precise for nearly equal rotations
  // abs(d.w) treats q and -q as the same rotation and keeps the result in 0..180. A quarter turn
  // has length and w both near 0.707, so atan2 gives 45 degrees, doubled to 90.
  return glm::degrees(2.0f * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

}  // namespace rf::test
