// One frame of input: devices read, fingers delivered to handlers, buttons latched; with the
// heap allocations each frame makes in steady state (the goal is none).
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "runtime/input/InputSystem.h"


namespace {

// `range(0)` touches held and moving, six handlers (two components' worth), keyboard and a
// gamepad read, and the five game names polled as a component would.
void BM_InputFrame(benchmark::State& state) {
  rf::InputSystem input;
  rf::RawInput raw;
  raw.screenWidth = 1920;
  raw.screenHeight = 1080;
  raw.touchCount = static_cast<int>(state.range(0));
  raw.gamepads[0].connected = true;
  input.SetRawSource([&](rf::RawInput& out) { out = raw; });
  float sink = 0;
  for (int i = 0; i < 2; ++i)
    for (auto e : {rf::TouchInput::Event::Down, rf::TouchInput::Event::Update, rf::TouchInput::Event::Up})
      input.Touch().Subscribe(e, [&sink](const rf::TouchFinger& f) { sink += f.screenPosition.x; });
  long long frame = 0;
  auto step = [&] {
    ++frame;
    for (int t = 0; t < raw.touchCount; ++t)
      raw.touches[static_cast<size_t>(t)] = {t, {static_cast<float>(100 * t + frame % 7), 500}};
    raw.keysDown[rf::keys::kU] = frame % 10 == 0;
    input.BeginFrame(frame, frame / 60.0);
    auto& v = input.Virtual();
    sink += v.GetAxis("Horizontal");
    for (const char* b : {"LPunch", "RPunch", "LKick", "RKick"}) sink += v.GetButtonDown(b) ? 1.0f : 0.0f;
  };
  for (int i = 0; i < 10; ++i) step();
  const long long before = rf::bench::Allocations();
  for (auto _ : state) step();
  benchmark::DoNotOptimize(sink);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(rf::bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_InputFrame)->Arg(1)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
