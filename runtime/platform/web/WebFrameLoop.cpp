#include "runtime/platform/web/WebFrameLoop.h"

#include "runtime/platform/web/WebPage.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <utility>

namespace rf::web {
namespace {

// Frames averaged into FrameCostMs().
constexpr int kCostWindow = 120;

// Saves written during the frame go to disk at its end, so a game that only
// writes files under kSaveFolder gets every save flushed without asking.
EM_JS(void, FlushChangedSaves, (), {
  ragfightSaves.flushIfDue();
});

std::function<bool(double)> frameFunction;
double lastTime = -1;
bool wasPaused = false;
long framesRun = 0;
double costSum = 0;
int costCount = 0;
double costMean = 0;
double costTotal = 0;

void Tick() {
  if (Paused()) {
    wasPaused = true;
    return;
  }
  const double now = emscripten_get_now();
  // Time spent paused is not played: the clock starts again.
  double realDt = (lastTime < 0 || wasPaused) ? 0.0 : (now - lastTime) / 1000.0;
  wasPaused = false;
  lastTime = now;
  realDt = std::clamp(realDt, 0.0, kLongestFrame);

  const bool goOn = frameFunction(realDt);
  const double cost = emscripten_get_now() - now;
  FlushChangedSaves();
  ++framesRun;
  costSum += cost;
  costTotal += cost;
  if (++costCount == kCostWindow) {
    costMean = costSum / costCount;
    costSum = 0;
    costCount = 0;
  }
  if (framesRun == 1) NotifyFirstFrame();
  if (!goOn) emscripten_cancel_main_loop();
}

}  // namespace

void RunFrameLoop(std::function<bool(double realDt)> frame) {
  frameFunction = std::move(frame);
  // 0 frames per second: the browser's requestAnimationFrame paces the loop.
  emscripten_set_main_loop(Tick, 0, EM_FALSE);
}

double FrameCostMs() { return costMean > 0 || costCount == 0 ? costMean : costSum / costCount; }

long FramesRun() { return framesRun; }

double TotalFrameMs() { return costTotal; }

}  // namespace rf::web

extern "C" {

EMSCRIPTEN_KEEPALIVE double ragfight_frame_ms() { return rf::web::FrameCostMs(); }
EMSCRIPTEN_KEEPALIVE long ragfight_frames() { return rf::web::FramesRun(); }
EMSCRIPTEN_KEEPALIVE double ragfight_frame_ms_total() { return rf::web::TotalFrameMs(); }

}
