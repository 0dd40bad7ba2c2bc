// The cost of the frame loop per component, and of loading a large scene.
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <new>

#include "runtime/core/Engine.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"


namespace {

// A component with a little per-frame work, like a typical game behaviour.
class Spinner : public rf::Component {
  RF_COMPONENT(Spinner)
 public:
  float speed = 1;
  float angle = 0;
  // The key matches the "speed" that ScratchContent writes into the scene; angle stays
  // undescribed, as pure run-time state.
  static void Describe(rf::TypeBuilder<Spinner>& t) { t.Field("speed", &Spinner::speed); }
  // The step is fixed whatever the frame's length: at speed 1, ten frames add 0.16.
  void OnFrame() override { angle += speed * 0.016f; }
};

// The folder is named by the object count alone, so a repeated count overwrites the same files.
// Each stream is a temporary that closes at its semicolon, so both files are complete on return. A
// count of 0 gives a "Big" with no objects.
std::filesystem::path ScratchContent(int objects) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("ragfight_bench_" + std::to_string(objects));
  fs::create_directories(root / "scenes");
  std::ofstream(root / "build.json") << R"({"scenes": ["Big"]})";
  nlohmann::json scene = {{"objects", nlohmann::json::array()}};
  for (int i = 0; i < objects; ++i)
    scene["objects"].push_back({{"name", "O" + std::to_string(i)},
                                {"position", {i, 0, 0}},
                                {"components", {{{"type", "Spinner"}, {"speed", 2}}}}});
  std::ofstream(root / "scenes/Big.json") << scene.dump();
  return root;
}

void BM_FramePerComponent(benchmark::State& state) {
  rf::TypeRegistry::AddComponent<Spinner>();
  const int n = static_cast<int>(state.range(0));
  rf::EngineOptions o;
  o.contentRoot = ScratchContent(0).string();
  rf::Engine engine(o);
  for (int i = 0; i < n; ++i) rf::Object::Create("o")->AddComponent<Spinner>();
  engine.RunFrames(10, 1.0 / 60);  // starts done, lists settled
  // Read after the warm-up, so that creating the objects and their first frames stay out of the
  // per-frame figure.
  const long long before = rf::bench::Allocations();
  for (auto _ : state) engine.Frame(1.0 / 60);
  // The rate is component-frames per second, and inverting it gives seconds per component-frame:
  // 10000 components over 100 frames in 0.05 s is 2e7 a second, so 5e-8 s, or 50 ns.
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(rf::bench::Allocations() - before) / state.iterations();
}
BENCHMARK(BM_FramePerComponent)->Arg(10000);

void BM_LoadScene(benchmark::State& state) {
  rf::TypeRegistry::AddComponent<Spinner>();
  rf::EngineOptions o;
  o.contentRoot = ScratchContent(static_cast<int>(state.range(0))).string();
  rf::Engine engine(o);
  // From the second iteration on, the time also includes unloading the copy loaded before.
  for (auto _ : state) benchmark::DoNotOptimize(engine.LoadSceneNow("Big"));
  state.SetLabel(std::to_string(state.range(0)) + " objects");
}
BENCHMARK(BM_LoadScene)->Arg(1000)->Unit(benchmark::kMillisecond);

// Unloading a scene of N top-level objects, each with a component: the scene load that
// replaces it pays for the old one's destruction moments.
void BM_UnloadScene(benchmark::State& state) {
  rf::TypeRegistry::AddComponent<Spinner>();
  const int n = static_cast<int>(state.range(0));
  rf::EngineOptions o;
  // With an empty "Big", the timed load has no objects to build, leaving mostly the old scene's
  // destruction to measure.
  o.contentRoot = ScratchContent(0).string();
  rf::Engine engine(o);
  for (auto _ : state) {
    state.PauseTiming();
    // Clears what the previous iteration left, untimed, before the n objects are added.
    engine.LoadSceneNow("Big");
    for (int i = 0; i < n; ++i) rf::Object::Create("o")->AddComponent<Spinner>();
    state.ResumeTiming();
    engine.LoadSceneNow("Big");
  }
  state.SetLabel(std::to_string(n) + " objects");
}
// Doubling the count shows how unloading scales. The fixed three iterations bound the untimed
// building of objects, which the library's own choice of iterations would not take into account.
BENCHMARK(BM_UnloadScene)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
