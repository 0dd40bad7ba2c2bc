#pragma once
// The engine: owns the scenes and the content, drives every component through its moments and
// runs one frame per call of Frame(), with no blocking loop, so a browser can drive it too.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Handle.h"
#include "runtime/core/Scene.h"

namespace rf {

class Component;
class Content;
class Object;

// A service that runs at fixed points of the frame (physics, input, tweens, audio, rendering).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Lower runs first within each point.
  virtual int Order() const { return 0; }
  // Before any handler of the frame (input sampling).
  virtual void BeginFrame() {}
  // Once per fixed step, after the components' OnFixedStep (physics advances here).
  virtual void FixedStep(float dt) { (void)dt; }
  // After the components' OnFrame (tweens, sound bookkeeping).
  virtual void LateFrame() {}
  // At the end of the frame, after scene changes (drawing).
  virtual void Render() {}
  // After the old scene was unloaded, before the next one comes alive (its name given).
  virtual void SceneUnloaded(std::string_view next) { (void)next; }
  // After a scene was unloaded and the next one loaded.
  virtual void SceneChanged() {}
};

struct EngineOptions {
  std::string contentRoot = "content";
  std::vector<std::string> modRoots;  // overlay folders, later ones win
  float fixedStep = 1.0f / 50.0f;
  int maxFixedStepsPerFrame = 8;
  unsigned long long seed = 1;
  bool headless = true;
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The one live engine; asserts that there is one.
  static Engine& Current();
  static bool Exists();

  // Adds a system; the engine owns it. Returns the system for convenience.
  template <class S>
  S* AddSystem(std::unique_ptr<S> system) {
    S* raw = system.get();
    InsertSystem(std::move(system));
    return raw;
  }
  template <class S>
  S* GetSystem() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }

  // Loads a scene by name now (start-up and tests); false when it is missing or refused.
  bool LoadSceneNow(std::string_view name);
  // Runs one frame of realDt real seconds. Returns false once Quit was asked for.
  bool Frame(double realDt);
  // Runs frames of a fixed length.
  void RunFrames(int frames, double dt);

  Content& content() { return *content_; }
  Scene& ActiveScene() { return *scene_; }
  Scene& PersistentScene() { return *persistent_; }
  const EngineOptions& options() const { return options_; }
  bool Headless() const { return options_.headless; }
  // Game time waiting for the next fixed step; a replay of a fight restores it, since the
  // steps' phase against the frames decides when each step runs.
  double FixedStepDebt() const { return accumulator_; }
  void SetFixedStepDebt(double seconds) { accumulator_ = seconds >= 0 && seconds < options_.fixedStep ? seconds : 0; }
  const std::vector<std::string>& BuildList() const { return buildList_; }

  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int TargetFrameRate() const { return targetFrameRate_; }
  void Quit() { quit_ = true; }

  // Component bookkeeping, called by Object and Component.
  void Bring(Component& c);
  void Enable(Component& c);
  void Disable(Component& c);
  void ObjectActivated(Object& o);
  void ObjectDeactivated(Object& o);
  void QueueDestroy(Object& o, float delay);
  void QueueDestroy(Component& c);
  // Runs the creation moments of a tree that just came alive (loaded or instantiated).
  void BringTree(Object& root);

  // Scene requests (SceneManager's back end).
  bool RequestScene(int buildIndex, std::shared_ptr<int> asyncState);
  int FindInBuild(std::string_view name) const;

  // Number of components that receive OnFrame (benchmarks, tests).
  size_t FrameListSize() const { return frameList_.size(); }

 private:
  void InsertSystem(std::unique_ptr<EngineSystem> s);
  void RunStarts();
  void Dispatch(std::vector<Component*>& list, bool fixed);
  void FlushDestroy();
  void DestroyNow(Object& o);
  void DestroyComponentNow(Component& c);
  void Unlist(std::vector<Component*>& list, int& slot);
  void Compact(std::vector<Component*>& list, bool fixed);
  bool SwitchScene(int buildIndex);

  EngineOptions options_;
  std::unique_ptr<Content> content_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> persistent_;
  std::vector<std::string> buildList_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;

  std::vector<Component*> frameList_;
  std::vector<Component*> fixedList_;
  bool dispatching_ = false;
  bool frameListDirty_ = false;
  bool fixedListDirty_ = false;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startScratch_;
  // Components of a tree being activated or deactivated (kept for reuse), and whether the list
  // is in use now.
  std::vector<Ref<Component>> treeScratch_;
  bool treeScratchInUse_ = false;
  std::vector<Ref<Object>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  struct Delayed {
    Ref<Object> object;
    double due;
  };
  std::vector<Delayed> delayed_;

  int pendingScene_ = -1;
  std::vector<std::shared_ptr<int>> pendingAsync_;
  double accumulator_ = 0;
  int targetFrameRate_ = 60;
  bool quit_ = false;
};

}  // namespace rf
