/*
 * Gives the engine tests a component that writes down each moment it receives, a record type with
 * ranged fields, and a ready-made engine to run them in. Every probe appends to one list shared by
 * the whole process, so the order across objects can be compared directly. A test builds a World
 * first, which registers the types and clears the list, then loads a scene, runs frames and reads
 * the list.
 */
#pragma once
// Test components that record the moments they receive.
#include <string>
#include <vector>

#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf::test {

// Every moment of every probe, as "<label>:<moment>", in order.
inline std::vector<std::string>& Moments() {
  // A static inside an inline function is one object for the whole program, so test files that
  // include this header share the same list.
  static std::vector<std::string> m;
  return m;
}

class Probe : public Component {
  RF_COMPONENT(Probe)
 public:
  std::string label;
  Ref<Object> target;
  Ref<Probe> buddy;
  bool keep = false;  // keeps its object across scene loads from its creation on
  static void Describe(TypeBuilder<Probe>& t) {
    // The two references are described along with the plain fields, and the names given here are
    // the ones content and by-name calls use.
    t.Field("label", &Probe::label).Field("target", &Probe::target).Field("buddy", &Probe::buddy);
    t.Field("keep", &Probe::keep);
    t.Method("Poke", &Probe::Poke).Method("PokeWith", &Probe::PokeWith);
  }
  void Poke() { Note("Poke"); }
  void PokeWith(int n) { Note("Poke" + std::to_string(n)); }
  // The label is read at the moment of the call, so a probe that has not been given one yet
  // records ":create".
  void Note(const std::string& what) { Moments().push_back(label + ":" + what); }
  void OnCreate() override {
    Note("create");
    // Runs while the object is still being created, so a scene load has to cope with a root
    // leaving the scene in the middle of it.
    if (keep) Object::DontDestroyOnLoad(&object());
  }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override { Note("frame"); }
  void OnFixedStep() override { Note("fixed"); }
  void OnDestroy() override { Note("destroy"); }
};

// A record kind for the tests.
class TestCard : public Record {
  RF_TYPE(TestCard)
 public:
  std::string item_name;
  int item_cost = 0;
  std::shared_ptr<const Template> model;
  std::vector<float> weights;
  static void Describe(TypeBuilder<TestCard>& t) {
    t.Field("item_name", &TestCard::item_name).Field("item_cost", &TestCard::item_cost, Range{.min = 0});
    t.Field("model", &TestCard::model).Field("weights", &TestCard::weights, Range{.min = 0, .max = 1});
  }
};

// A headless engine over the test content, stepping 1/60 s frames.
class World {
 public:
  // The engine is built before the body runs, so the clearing also removes anything recorded by an
  // earlier test or during construction.
  explicit World(std::string root = RAGFIGHT_TEST_CONTENT, std::vector<std::string> mods = {})
      : engine(Options(std::move(root), std::move(mods))) {
    Moments().clear();
  }
  static EngineOptions Options(std::string root, std::vector<std::string> mods) {
    // Options is evaluated as the engine's constructor argument, so both types are registered
    // before the engine exists.
    TypeRegistry::AddComponent<Probe>();
    Content::RegisterRecord<TestCard>();
    EngineOptions o;
    o.contentRoot = std::move(root);
    o.modRoots = std::move(mods);
    // Fixed steps are longer than the 1/60 s frames of Frames, so some frames run none: six frames
    // cover five steps.
    o.fixedStep = 1.0f / 50;
    return o;
  }
  void Frames(int n) { engine.RunFrames(n, 1.0 / 60); }
  Engine engine;
};

}  // namespace rf::test
