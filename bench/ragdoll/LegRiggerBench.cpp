// The procedural legs of 16 stepping fighters on the real physics: the time is one fighter's
// frame of IKRigger work (its two ground rays, the step choice and the arcs, plus its two
// ground checks of a fixed step); the counter gives heap allocations per fighter-frame (the goal
// is none). Between rounds the fighters walk on by one real frame, untimed.
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <vector>

#include "data/DataTypes.h"
#include "ragdoll/IKRigger.h"
#include "ragdoll/RagdollTypes.h"
#include "runtime/anim/AnimTypes.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {
namespace {

constexpr int kFighters = 16;

void BM_IKRiggerFighterFrame(benchmark::State& state) {
  SetLogToStderr(false);
  RegisterAnimTypes();
  RegisterPhysicsTypes();
  RegisterDataTypes();
  RegisterRagdollTypes();
  EngineOptions o;
  o.contentRoot = RAGFIGHT_RAGDOLL_TEST_CONTENT;
  o.headless = true;
  Engine engine(o);
  InstallPhysics(engine);
  Object* ground = Object::Create("Ground");
  ground->layer = LayerFromName("Ground");
  ground->AddComponent<PlaneCollider>();

  auto t = Content::Current().Load<Template>("Fighters/TestLegs");
  if (!t) {
    state.SkipWithError("no test fighter");
    return;
  }
  std::vector<IKRigger*> riggers;
  std::vector<Object*> fighters;
  for (int i = 0; i < kFighters; ++i) {
    Object* f = Object::Instantiate(*t, {float(i % 4) * 2.5f, 0, float(i / 4) * 2.5f}, Quat(1, 0, 0, 0));
    fighters.push_back(f);
    riggers.push_back(f->GetComponent<IKRigger>());
  }
  engine.RunFrames(10, 1.0 / 60);
  // From here the benchmark calls the riggers itself.
  for (IKRigger* r : riggers) r->SetEnabled(false);

  const Vec3 velocity{0.4f, 0, 1.2f};
  auto walkOneFrame = [&] {
    for (Object* f : fighters) {
      const Vec3 p = f->transform().Position();
      f->GetComponent<Rigidbody>()->MovePosition(p + velocity * (1.0f / 60));
      if (Object* marker = f->FindChild("Indicator")) marker->transform().SetPosition(p + glm::normalize(velocity) * 0.5f);
    }
    engine.Frame(1.0 / 60);
  };

  size_t next = 0;
  long long frames = 0, untimed = 0;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    IKRigger& r = *riggers[next];
    r.OnFrame();
    r.OnFixedStep();
    ++frames;
    if (++next == riggers.size()) {
      next = 0;
      state.PauseTiming();
      const long long paused = bench::Allocations();
      walkOneFrame();
      untimed += bench::Allocations() - paused;
      state.ResumeTiming();
    }
  }
  state.counters["allocs/fighter-frame"] = double(bench::Allocations() - before - untimed) / double(frames);
}
BENCHMARK(BM_IKRiggerFighterFrame);

}  // namespace
}  // namespace rf
