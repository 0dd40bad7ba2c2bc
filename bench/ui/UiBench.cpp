// The widget service on a busy HUD of 100 widgets: one layout, one layout plus drawing into the
// frame, and one touch hit test (which lays out afresh); with the heap allocations each makes
// in steady state (the goal is none).
#include "bench/common/AllocationCount.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/input/InputSystem.h"
#include "runtime/render/RenderFrame.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/FixedJoystick.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/UiTypes.h"


namespace {

using namespace rf;

// Returns the RectTransform rather than the object, so a caller can go on through object() to hang
// components on the widget or parent further widgets to it. Anchors and pivot keep their defaults.
RectTransform* Widget(Object* parent, const char* name, Vec2 at, Vec2 size) {
  Object* o = Object::Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
  return rt;
}

// A HUD of 100 widgets: 20 panels with a label and a button each (60), 10 bars with a fill
// (30), a stick with its knob and 8 score labels.
struct Hud {
  // Options() is evaluated as the engine's argument, so the log setting and the widget types are
  // in place before the engine exists. The widget tree is built only after the engine and its
  // UiSystem.
  Hud() : engine(Options()) {
    // Input() is reached as shared state rather than through the engine, and each benchmark builds
    // its own Hud, so it is reset and given the screen size again here.
    Input().Reset();
    Input().SetScreenSize(1920, 1080);
    ui = engine.AddSystem(std::make_unique<UiSystem>());
    Object* root = Object::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
    for (int i = 0; i < 20; ++i) {
      // Integer division splits the panels into two rows of ten: i = 13 gives column 3, row 1, so
      // x = -560 + 180 = -380 and y = -200 + 200 = 0. Panels 50 wide at a pitch of 60 leave gaps
      // of 10.
      RectTransform* panel = Widget(root, "Panel", {-560.0f + 60 * (i % 10), -200.0f + 200 * (i / 10)}, {50, 180});
      panel->object().AddComponent<PictureWidget>()->cornerRadius = 8;
      panel->object().AddComponent<CanvasGroup>()->alpha = 0.9f;
      Widget(&panel->object(), "Label", {0, 60}, {50, 40})->object().AddComponent<Text>()->text =
          "LEVEL <color=orange><size=35>" + std::to_string(i) + "</color></size>";
      RectTransform* b = Widget(&panel->object(), "Button", {0, -40}, {50, 60});
      b->object().AddComponent<PictureWidget>();
      b->object().AddComponent<Button>();
    }
    for (int i = 0; i < 10; ++i) {
      RectTransform* bar = Widget(root, "Bar", {400, -300.0f + 40 * i}, {300, 20});
      bar->object().AddComponent<PictureWidget>()->color = {0.1f, 0.1f, 0.1f, 1};
      RectTransform* fill = Widget(&bar->object(), "Fill", {0, 0}, {0, 0});
      fill->object().AddComponent<PictureWidget>()->color = {0.2f, 0.9f, 0.3f, 1};
      Widget(&bar->object(), "Caption", {0, 20}, {300, 20})->object().AddComponent<Text>()->text = "HP";
      auto* slider = bar->object().AddComponent<Slider>();
      slider->fillRect = &fill->object();
      // The maximum is raised before the value is set, so that values from 0 to 90 already lie
      // within the range when they arrive.
      slider->SetMaxValue(100);
      slider->SetValue(10.0f * i);
    }
    RectTransform* stick = Widget(root, "Fixed Joystick", {-500, -300}, {240, 240});
    stick->object().AddComponent<PictureWidget>();
    auto* joystick = stick->object().AddComponent<FixedJoystick>();
    RectTransform* knob = Widget(&stick->object(), "Handle", {0, 0}, {100, 100});
    knob->object().AddComponent<PictureWidget>();
    joystick->handle = &knob->object();
    for (int i = 0; i < 8; ++i)
      Widget(root, "Score", {-600.0f + 150 * i, 320}, {140, 40})->object().AddComponent<Text>()->text = "1234";
    renderer = CreateNullRenderer();
  }
  static EngineOptions Options() {
    SetLogToStderr(false);
    RegisterUiTypes();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_CONTENT_DIR;
    return o;
  }
  // Declared first, so the engine is destroyed last, after the renderer. `ui` is a plain pointer
  // to the system whose ownership went to the engine, and must not outlive it.
  Engine engine;
  UiSystem* ui;
  std::unique_ptr<Renderer> renderer;
};

template <class Step>
void Measure(benchmark::State& state, Hud& hud, Step step) {
  // Ten untimed calls let buffers reach their working size, so first-time growth stays out of the
  // counter.
  for (int i = 0; i < 10; ++i) step();
  // The count spans the whole loop and is then averaged: 500 allocations over 1000 iterations show
  // as 0.5 per operation.
  const long long before = rf::bench::Allocations();
  for (auto _ : state) step();
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(rf::bench::Allocations() - before) / static_cast<double>(state.iterations()));
  state.counters["widgets"] = static_cast<double>(hud.ui->LaidOutCount());
}

void BM_UiLayout(benchmark::State& state) {
  Hud hud;
  Measure(state, hud, [&] { hud.ui->Layout(); });
}
BENCHMARK(BM_UiLayout);

void BM_UiLayoutAndDraw(benchmark::State& state) {
  Hud hud;
  RenderFrame frame;
  // The same size that Hud gives to the input service, so drawing and layout work with one screen.
  frame.viewportWidth = 1920;
  frame.viewportHeight = 1080;
  Measure(state, hud, [&] {
    // Each step starts from an emptied frame, so the "items" counter read after the loop describes
    // a single draw, not the sum of all iterations.
    frame.Clear();
    hud.ui->Draw(frame, hud.renderer.get());
    benchmark::DoNotOptimize(frame.Overlay().data());
  });
  state.counters["items"] = static_cast<double>(frame.Overlay().size());
}
BENCHMARK(BM_UiLayoutAndDraw);

void BM_UiHitTest(benchmark::State& state) {
  Hud hud;
  bool over = false;
  // Folding each answer into `over` gives every call a used result; the final value is only a
  // parity and means nothing by itself.
  Measure(state, hud, [&] { over ^= hud.ui->IsOverControl({1700, 540}); });
  benchmark::DoNotOptimize(over);
}
BENCHMARK(BM_UiHitTest);

}  // namespace
