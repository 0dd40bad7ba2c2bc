#include "runtime/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "runtime/core/Component.h"
#include "runtime/core/Content.h"
#include "runtime/core/ContentLoader.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Random.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"

namespace rf {
namespace {
Engine* gCurrent = nullptr;
}

// The clock and random seed are set before any content is read, and content_ must exist before
// LoadBuildList reads through it. Both scenes start empty with index -1, so ActiveScene() is valid
// before the first load.
Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  assert(!gCurrent && "only one engine may run at a time");
  gCurrent = this;
  Time::Reset(options_.fixedStep);
  Random::Seed(options_.seed);
  Trace::SetClock(0, 0);
  content_ = std::make_unique<Content>(options_.contentRoot, options_.modRoots);
  scene_ = std::make_unique<Scene>("", -1);
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  buildList_ = LoadBuildList(*content_);
}

Engine::~Engine() {
  // Tear the scenes down with their moments, then the systems.
  for (Scene* s : {scene_.get(), persistent_.get()})
    while (s->RootCount() > 0) DestroyNow(*s->GetRoot(s->RootCount() - 1));
  // Systems go while gCurrent is still set, so their destructors can still reach
  // Engine::Current().
  systems_.clear();
  gCurrent = nullptr;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine is running");
  return *gCurrent;
}

bool Engine::Exists() { return gCurrent != nullptr; }

// Equal orders keep the sequence they were added in: adding a second 0 to orders 0, 10 puts it
// between them.
void Engine::InsertSystem(std::unique_ptr<EngineSystem> s) {
  systems_.push_back(std::move(s));
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

// ---- moments --------------------------------------------------------------------------------
void Engine::Bring(Component& c) {
  // The flag is set before the call, so a handler that leads back here does not run OnCreate
  // twice.
  if (!c.created_) {
    c.created_ = true;
    c.OnCreate();
  }
  // A disabled component still gets OnCreate; only going live needs these conditions. They are
  // read after OnCreate because the handler may change them.
  if (c.enabled_ && !c.live_ && c.object_->ActiveInHierarchy() && !c.object_->IsDestroying()) Enable(c);
}

// The component must not be live yet, which Bring checks; a second call would list it twice. The
// stored slots let Unlist remove it later without a search.
void Engine::Enable(Component& c) {
  c.live_ = true;
  const TypeInfo& t = c.Type();
  if (t.hasFrame) {
    c.frameSlot_ = static_cast<int>(frameList_.size());
    frameList_.push_back(&c);
  }
  if (t.hasFixedStep) {
    c.fixedSlot_ = static_cast<int>(fixedList_.size());
    fixedList_.push_back(&c);
  }
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
  }
  // Comes last, so a handler that disables its own component finds the list slots already filled
  // in.
  c.OnEnable();
}

// The component leaves the lists before OnDisable, so a nested call returns at once. A queued
// start stays queued, and RunStarts drops it if the component is still not live.
void Engine::Disable(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  if (c.frameSlot_ >= 0) Unlist(frameList_, c.frameSlot_);
  if (c.fixedSlot_ >= 0) Unlist(fixedList_, c.fixedSlot_);
  c.OnDisable();
}

void Engine::Unlist(std::vector<Component*>& list, int& slot) {
  const bool fixed = &list == &fixedList_;
  if (dispatching_) {
    // The list is being walked: leave a hole and close it after the walk.
    list[slot] = nullptr;
    (fixed ? fixedListDirty_ : frameListDirty_) = true;
  } else {
    // Outside a walk the last entry fills the gap, so order is not kept: removing slot 1 from A,
    // B, C, D gives A, D, C, and D's slot becomes 1.
    Component* last = list.back();
    list[slot] = last;
    if (last) (fixed ? last->fixedSlot_ : last->frameSlot_) = slot;
    list.pop_back();
  }
  // Must follow the removal: slot refers to the component's own field, which the swap writes again
  // when that component is itself the last.
  slot = -1;
}

// Closes the holes in order and renumbers: A, hole, C becomes A, C, and C's slot goes from 2 to 1.
void Engine::Compact(std::vector<Component*>& list, bool fixed) {
  size_t out = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c) continue;
    (fixed ? c->fixedSlot_ : c->frameSlot_) = static_cast<int>(out);
    list[out++] = c;
  }
  list.resize(out);
}

namespace {
// The components of a tree, gathered before their handlers run (which may change the tree): into
// the engine's kept list when it is free, so activating and deactivating allocate nothing once
// it has grown; into a list of its own when a handler activates or deactivates another tree.
class Gathered {
 public:
  Gathered(std::vector<Ref<Component>>& kept, bool& inUse)
      : inUse_(inUse), outer_(!inUse), list_(outer_ ? kept : own_) {
    inUse_ = true;
    list_.clear();
  }
  ~Gathered() {
    list_.clear();
    if (outer_) inUse_ = false;
  }
  Gathered(const Gathered&) = delete;
  Gathered& operator=(const Gathered&) = delete;
  std::vector<Ref<Component>>& list() { return list_; }

 private:
  bool& inUse_;
  bool outer_;
  std::vector<Ref<Component>> own_;
  std::vector<Ref<Component>>& list_;
};
}  // namespace

void Engine::BringTree(Object& root) {
  if (!root.ActiveInHierarchy()) return;
  Gathered gathered(treeScratch_, treeScratchInUse_);
  std::vector<Ref<Component>>& all = gathered.list();
  std::function<void(Object&)> walk = [&](Object& o) {
    if (!o.activeSelf()) return;
    for (auto& c : o.components_) all.emplace_back(c.get());
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  walk(root);
  for (auto& r : all)
    if (Component* c = r.Get())
      if (c->object_->ActiveInHierarchy()) Bring(*c);
}

void Engine::ObjectActivated(Object& o) { BringTree(o); }

void Engine::ObjectDeactivated(Object& o) {
  Gathered gathered(treeScratch_, treeScratchInUse_);
  std::vector<Ref<Component>>& all = gathered.list();
  o.Walk([&](Object& x) {
    for (auto& c : x.components_)
      if (c->live_) all.emplace_back(c.get());
  });
  for (auto& r : all)
    if (Component* c = r.Get()) Disable(*c);
}

void Engine::RunStarts() {
  // Starts may create objects whose starts join the queue; run until it is empty.
  while (!startQueue_.empty()) {
    // The batch moves to the scratch list so that Enable can append to startQueue_ without
    // disturbing this loop.
    startScratch_.swap(startQueue_);
    for (auto& r : startScratch_) {
      Component* c = r.Get();
      if (!c) continue;
      // Cleared before the live check; otherwise Enable could never queue this component again.
      c->startQueued_ = false;
      if (c->started_ || !c->live_) continue;  // re-queued when enabled again
      c->started_ = true;
      c->OnStart();
    }
    startScratch_.clear();
  }
}

void Engine::Dispatch(std::vector<Component*>& list, bool fixed) {
  dispatching_ = true;
  // Walking by index also survives the list reallocating when a handler enables something.
  const size_t n = list.size();  // components enabled during the walk wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    if (fixed)
      c->OnFixedStep();
    else
      c->OnFrame();
  }
  dispatching_ = false;
  // Either list may have holes, not just the walked one, because Unlist looks at dispatching_
  // alone.
  if (frameListDirty_) {
    Compact(frameList_, false);
    frameListDirty_ = false;
  }
  if (fixedListDirty_) {
    Compact(fixedList_, true);
    fixedListDirty_ = false;
  }
}

// ---- destruction ----------------------------------------------------------------------------
void Engine::QueueDestroy(Object& o, float delay) {
  // The delay counts in game time: 2 seconds asked for at time 10 falls due at 12. Zero or less
  // joins the next flush.
  if (delay > 0)
    delayed_.push_back({Ref<Object>(&o), Time::TimeSinceStart() + delay});
  else
    destroyObjects_.emplace_back(&o);
}

void Engine::QueueDestroy(Component& c) { destroyComponents_.emplace_back(&c); }

void Engine::FlushDestroy() {
  // Handlers run below may queue more; loop until nothing is left.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // Taken out before the loop, so handlers can queue more without touching the list being
    // walked. An object queued twice is harmless, as its second reference reads empty.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : comps)
      if (Component* c = r.Get()) DestroyComponentNow(*c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& r : objs)
      if (Object* o = r.Get()) DestroyNow(*o);
  }
}

// OnDisable comes before OnDestroy, and OnDestroy goes only to a component that had OnCreate. The
// erase ends the list's ownership, so c must not be used after it.
void Engine::DestroyComponentNow(Component& c) {
  Disable(c);
  if (c.created_) c.OnDestroy();
  auto& list = c.object_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      list.erase(it);
      break;
    }
}

void Engine::DestroyNow(Object& o) {
  // The whole tree is marked before any handler runs, so Bring will not enable anything in it
  // again.
  o.destroying_ = true;
  std::vector<Ref<Component>> all;
  o.Walk([&](Object& x) {
    x.destroying_ = true;
    for (auto& c : x.components_) all.emplace_back(c.get());
  });
  // Every component is disabled before the first OnDestroy, while the whole tree still exists.
  for (auto& r : all)
    if (Component* c = r.Get()) Disable(*c);
  for (auto& r : all)
    if (Component* c = r.Get())
      if (c->created_) c->OnDestroy();
  // Searched from the back: unloading and teardown destroy the last root first, so each
  // is found at once and the scene goes in time linear in its size.
  std::vector<std::unique_ptr<Object>>& from = o.parent_ ? o.parent_->children_ : o.scene_->roots_;
  const auto it = std::find_if(from.rbegin(), from.rend(), [&](const auto& p) { return p.get() == &o; });
  if (it == from.rend()) return;
  std::unique_ptr<Object> dying = std::move(*it);
  // A reverse iterator's base() lies one past its element, so stepping on once first gives the
  // element itself: for the last of three, index 2 rather than 3.
  from.erase(std::next(it).base());
  // `dying` frees the tree here; every Ref to it now reads empty.
}

// ---- scenes ---------------------------------------------------------------------------------
int Engine::FindInBuild(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  // Scene names are matched without regard to case when nothing matches exactly, so "tes"
  // reaches "Tes" the same on every file system.
  auto lower = [](std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string wanted = lower(name);
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (lower(buildList_[i]) == wanted) return static_cast<int>(i);
  return -1;
}

// Only records the index, and Frame() switches near its end, so the calling handler's scene stays
// alive meanwhile. A later request in the same frame replaces the index.
bool Engine::RequestScene(int buildIndex, std::shared_ptr<int> asyncState) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
    if (asyncState) *asyncState = -1;
    return false;
  }
  pendingScene_ = buildIndex;
  if (asyncState) pendingAsync_.push_back(std::move(asyncState));
  return true;
}

bool Engine::LoadSceneNow(std::string_view name) {
  const int index = FindInBuild(name);
  if (index < 0) {
    Log("Scene '" + std::string(name) + "' is not in the build");
    return false;
  }
  return SwitchScene(index);
}

bool Engine::SwitchScene(int buildIndex) {
  const std::string& name = buildList_[buildIndex];
  auto loaded = ContentLoader::LoadScene(*content_, name, buildIndex);
  if (!loaded) return false;  // logged; the current scene stays
  // Unload the old scene with its moments, then swap in the new one and bring it alive.
  while (scene_->RootCount() > 0) DestroyNow(*scene_->GetRoot(scene_->RootCount() - 1));
  FlushDestroy();
  for (auto& s : systems_) s->SceneUnloaded(name);
  scene_ = std::move(loaded);
  Trace::Emit("sceneLoad", {{"scene", name}, {"index", buildIndex}});
  // Collect first: a creation handler may move a root away (kept across loads) or add one.
  std::vector<Ref<Object>> roots;
  for (size_t i = 0; i < scene_->RootCount(); ++i) roots.emplace_back(scene_->GetRoot(i));
  for (auto& r : roots)
    if (r) BringTree(*r);
  for (auto& s : systems_) s->SceneChanged();
  return true;
}

// ---- the frame ------------------------------------------------------------------------------
bool Engine::Frame(double realDt) {
  Time::BeginFrame(realDt);
  Trace::SetClock(Time::FrameCount(), Time::TimeSinceStart());
  for (auto& s : systems_) s->BeginFrame();
  RunStarts();

  // Fixed steps run in game time; a capped count keeps one slow frame from spiralling.
  const float fixedDt = options_.fixedStep;
  // With a step of 0.02, a delta of 0.05 runs two steps and carries 0.01 into the next frame.
  accumulator_ += Time::DeltaTime();
  int steps = 0;
  while (accumulator_ >= fixedDt && steps < options_.maxFixedStepsPerFrame) {
    Time::SetInFixedStep(true);
    Dispatch(fixedList_, true);
    for (auto& s : systems_) s->FixedStep(fixedDt);
    Time::SetInFixedStep(false);
    // Objects destroyed in one step are gone before the next begins.
    FlushDestroy();
    accumulator_ -= fixedDt;
    ++steps;
  }
  // Reached when the step cap was hit: the backlog is dropped rather than carried over. With 8
  // steps of 0.02, a delta of 0.5 loses the remaining 0.34.
  if (accumulator_ >= fixedDt) accumulator_ = 0;

  // Components enabled during the fixed steps get OnStart before their first OnFrame.
  RunStarts();
  Dispatch(frameList_, false);
  for (auto& s : systems_) s->LateFrame();

  const double now = Time::TimeSinceStart();
  if (!delayed_.empty()) {
    std::vector<Delayed> due;
    std::erase_if(delayed_, [&](const Delayed& d) {
      if (d.due > now) return false;
      due.push_back(d);
      return true;
    });
    // Each due object joins the ordinary queue, which the flush below empties in this same frame.
    for (auto& d : due)
      if (Object* o = d.object.Get()) QueueDestroy(*o, 0);
  }
  FlushDestroy();

  if (pendingScene_ >= 0) {
    const int index = pendingScene_;
    // Cleared before the switch, so an index requested by a handler of the new scene is kept for
    // the next frame.
    pendingScene_ = -1;
    const bool ok = SwitchScene(index);
    for (auto& a : pendingAsync_) *a = ok ? 1 : -1;
    pendingAsync_.clear();
  }
  for (auto& s : systems_) s->Render();
  return !quit_;
}

void Engine::RunFrames(int frames, double dt) {
  for (int i = 0; i < frames; ++i)
    if (!Frame(dt)) return;
}

// ---- SceneManager ---------------------------------------------------------------------------
bool SceneManager::LoadScene(std::string_view name) {
  Engine& e = Engine::Current();
  const int index = e.FindInBuild(name);
  if (index < 0) {
    Log("Scene '" + std::string(name) + "' is not in the build");
    return false;
  }
  // True means only that the request was accepted; the file can still fail to load at the end of
  // the frame.
  return e.RequestScene(index, nullptr);
}

bool SceneManager::LoadScene(int buildIndex) { return Engine::Current().RequestScene(buildIndex, nullptr); }

SceneLoad SceneManager::LoadSceneAsync(std::string_view name) {
  SceneLoad load;
  // Shared with the engine, which writes the outcome: 0 while waiting, 1 when loaded, -1 when
  // refused or failed.
  load.state_ = std::make_shared<int>(0);
  Engine& e = Engine::Current();
  const int index = e.FindInBuild(name);
  if (index < 0) {
    Log("Scene '" + std::string(name) + "' is not in the build");
    *load.state_ = -1;
  } else {
    e.RequestScene(index, load.state_);
  }
  return load;
}

const std::string& SceneManager::ActiveSceneName() { return Engine::Current().ActiveScene().Name(); }
int SceneManager::ActiveSceneIndex() { return Engine::Current().ActiveScene().BuildIndex(); }
int SceneManager::SceneCountInBuild() { return static_cast<int>(Engine::Current().BuildList().size()); }

}  // namespace rf
