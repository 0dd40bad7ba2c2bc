// One leg solve: a hip-knee-foot chain under a turned root, its target stepping through a ring of
// points in and out of reach so every branch of the solve is taken. With and without a pole.
// The time is per solve; the counter gives heap allocations per solve (the goal is none).
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <array>

#include "ragdoll/VelkinFabric.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"

namespace rf {
namespace {

void BM_ResolveIK(benchmark::State& state) {
  SetLogToStderr(false);
  Engine engine{EngineOptions{}};
  Object* root = Object::Create("Pelvis");
  root->transform().SetPosition({0, 1, 0});
  root->transform().SetRotation(EulerDegrees({0, 30, 0}));
  Object* hip = Object::Create("Thigh", root);
  Object* knee = Object::Create("Shin", hip);
  knee->transform().localPosition = {0, -0.45f, 0.05f};
  Object* foot = Object::Create("Foot", knee);
  foot->transform().localPosition = {0, -0.45f, -0.05f};
  Object* target = Object::Create("Goal");
  auto* solver = foot->AddComponent<VelkinFabric>();
  solver->isActive = false;
  solver->Target = target;
  if (state.range(0)) {
    Object* pole = Object::Create("Knee pole");
    pole->transform().SetPosition({0, 0.6f, 1});
    solver->Pole = pole;
  }
  solver->Init();

  std::array<Vec3, 8> ring{};
  for (size_t i = 0; i < ring.size(); ++i)
    ring[i] = root->transform().TransformPoint({0.3f * float(i % 3) - 0.3f, -0.5f - 0.1f * float(i), 0.2f});
  size_t next = 0;
  long long solves = 0;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    target->transform().SetPosition(ring[next]);
    next = (next + 1) % ring.size();
    solver->ResolveIK();
    ++solves;
  }
  state.counters["allocs/solve"] = double(bench::Allocations() - before) / double(solves);
}
BENCHMARK(BM_ResolveIK)->ArgName("pole")->Arg(0)->Arg(1);

}  // namespace
}  // namespace rf

BENCHMARK_MAIN();
