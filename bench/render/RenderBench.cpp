// One arena frame of 30 capsule ragdolls (15 parts each) and 100 widgets: draw calls, CPU time
// and allocations per frame, through OpenGL (needs a display; Xvfb works) and the null twin.
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "runtime/render/FrameBatcher.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/Window.h"
#include "runtime/render/scenes/CrowdScene.h"


namespace {

const std::string kFont = std::string(RAGFIGHT_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";

rf::scenes::CrowdOptions Crowd(int width, int height, rf::FontId font) {
  rf::scenes::CrowdOptions o;
  o.ragdolls = 30;
  o.widgets = 100;
  o.width = width;
  o.height = height;
  o.font = font;
  return o;
}

// Building the frame list and drawing it, then showing it: what the game pays each frame.
void BM_CrowdFrameGl(benchmark::State& state) {
  rf::Window window;
  rf::WindowOptions options;
  options.title = "ragfight render bench";
  options.vsync = false;
  options.samples = static_cast<int>(state.range(1));
  if (!window.Open(options)) {
    state.SkipWithError("no OpenGL context (run under a display or xvfb-run)");
    return;
  }
  auto renderer = rf::CreateRenderer(window);
  if (renderer->IsNull()) {
    state.SkipWithError("the GL renderer could not start");
    return;
  }
  const rf::FontId font = renderer->LoadFont(kFont);
  rf::RenderFrame frame;
  auto o = Crowd(window.FramebufferWidth(), window.FramebufferHeight(), font);
  // Warm up so buffers reach their size.
  for (int i = 0; i < 3; ++i) {
    rf::scenes::BuildCrowd(frame, o);
    renderer->Render(frame);
    window.Present();
  }
  const bool present = state.range(0) != 0;
  long long allocations = 0;
  float t = 0;
  for (auto _ : state) {
    o.time = t += 1.0f / 60.0f;
    const long long before = rf::bench::Allocations();
    rf::scenes::BuildCrowd(frame, o);
    renderer->Render(frame);
    allocations += rf::bench::Allocations() - before;
    if (present) window.Present();
  }
  const rf::RenderStats& s = renderer->Stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = s.meshInstances;
  state.counters["quads"] = s.screenQuads + s.worldQuads;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations),
                                                          benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(present ? "render + present" : "render submit only") + ", " +
                 std::to_string(options.samples) + "x MSAA");
}
// Arguments: present (0/1), multisample count.
BENCHMARK(BM_CrowdFrameGl)
    ->Args({0, 4})
    ->Args({1, 4})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU side alone: filling the frame list and batching it.
void BM_CrowdFrameBatching(benchmark::State& state) {
  rf::FontLibrary fonts;
  std::string error;
  const rf::FontId font = fonts.Load(kFont, &error);
  rf::RenderFrame frame;
  rf::FrameBatcher batcher;
  auto o = Crowd(1280, 720, font);
  rf::scenes::BuildCrowd(frame, o);
  batcher.Build(frame, fonts);
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = rf::bench::Allocations();
    rf::scenes::BuildCrowd(frame, o);
    batcher.Build(frame, fonts);
    allocations += rf::bench::Allocations() - before;
    benchmark::DoNotOptimize(batcher.screenVertices.data());
  }
  state.counters["planned_draw_calls"] = batcher.PlannedDrawCalls(true);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations),
                                                          benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrowdFrameBatching)->Unit(benchmark::kMicrosecond);

// The null twin, as headless runs use it.
void BM_CrowdFrameNull(benchmark::State& state) {
  rf::NullRenderer renderer;
  const rf::FontId font = renderer.LoadFont(kFont);
  rf::RenderFrame frame;
  auto o = Crowd(1280, 720, font);
  for (auto _ : state) {
    rf::scenes::BuildCrowd(frame, o);
    renderer.Render(frame);
  }
  state.counters["frames"] = static_cast<double>(renderer.Totals().frames);
}
BENCHMARK(BM_CrowdFrameNull)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
