// The duel frames the browser build is measured on, as one program for both builds: natively
// (ragfight_bench_duel_frames) and as WebAssembly for node and the browser (duel_frames.js, built
// by the web preset), so the same source, scene, seed and frame times run in all three.
//
// Each run starts a fresh headless duel ("Tes", seed 1, 1/60 s a frame, no input: the player
// stands, the enemy comes and strikes), plays its first frame and 250 more, then times 300
// frames back to back with one clock reading at each end (a browser's coarse clock does not
// matter over a whole run). Where the time went (the game's logic, physics, services, the
// headless drawing pass) is read from probes around the engine's systems; those readings need a
// fine clock (native, node). Prints one JSON line per run, then one "result" line with the
// medians of the runs after the first (the first also compiles the WebAssembly's hot code).
//
// With --paced, one timed frame per display frame (the browser's animation frames, node's
// 1/60 s timer, a 1/60 s sleep natively), each timed on its own, as the page plays them: the
// time between frames lets other work take the caches.
//
// Usage: ragfight_bench_duel_frames [--paced] [runs] [content folder]   (7 runs; the browser
// build's content is packed in at /content).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "app/AppOptions.h"
#include "app/Game.h"
#include "bench/common/FrameTimeline.h"
#include "match/GameManager.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/physics/PhysicsSystem.h"

#ifdef __EMSCRIPTEN__
constexpr const char* kDefaultContent = "/content";
#else
constexpr const char* kDefaultContent = RAGFIGHT_CONTENT_DIR;
#endif

namespace {

using rf::bench::Timeline;
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;
constexpr int kWarmFrames = 250;
constexpr int kTimedFrames = 300;

struct Run {
  double frameUs = 0;  // wall time per timed frame
  double bucketUs[rf::bench::kBuckets] = {};
  double stepsPerFrame = 0;
  unsigned long long hash = 0;  // the physics state after the last frame
};

// One run: a fresh duel, its first frame and the warm-up frames, then the timed frames.
class DuelRun {
 public:
  DuelRun(const std::string& content, int index)
      : prefs_(std::filesystem::temp_directory_path() / ("ragfight_duel_frames_" + std::to_string(index) + ".json")) {
    std::filesystem::remove(prefs_);
    rf::app::AppOptions o;
    o.headless = true;
    o.scene = "Tes";
    o.content = content;
    o.prefs = prefs_.string();
    game_ = std::make_unique<rf::app::Game>(o);
    if (game_->Start() != 0) return;
    rf::bench::InstallProbes(game_->engine(), timeline_);
    Frame();
    rf::GameManager* gm = rf::GameManager::gameManager;
    ok_ = gm && gm->player && gm->enemy;
    for (int i = 0; i < kWarmFrames && ok_; ++i) Frame();
    timeline_.Reset();
  }
  ~DuelRun() {
    game_.reset();
    std::filesystem::remove(prefs_);
  }
  bool Ok() const { return ok_; }
  bool Done() const { return timed_ == kTimedFrames; }
  // The timed frames back to back, between two clock readings.
  void PlayAll() {
    const Clock::time_point t0 = Clock::now();
    while (!Done()) {
      Frame();
      ++timed_;
    }
    seconds_ = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // One timed frame, timed on its own (a paced loop leaves time between them).
  void PlayOne() {
    const Clock::time_point t0 = Clock::now();
    Frame();
    seconds_ += std::chrono::duration<double>(Clock::now() - t0).count();
    ++timed_;
  }
  Run Result() const {
    Run out;
    out.frameUs = 1e6 * seconds_ / kTimedFrames;
    for (int b = 0; b < rf::bench::kBuckets; ++b) out.bucketUs[b] = 1e6 * timeline_.seconds[b] / kTimedFrames;
    out.stepsPerFrame = static_cast<double>(timeline_.steps) / kTimedFrames;
    if (rf::PhysicsSystem* physics = rf::PhysicsSystem::Current()) out.hash = physics->world().StateHash();
    return out;
  }

 private:
  void Frame() { game_->engine().Frame(kFrame); }

  std::filesystem::path prefs_;
  std::unique_ptr<rf::app::Game> game_;
  Timeline timeline_;
  bool ok_ = false;
  int timed_ = 0;
  double seconds_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

void PrintRun(const char* kind, const Run& r) {
  std::printf(
      "{\"%s\": true, \"frame_us\": %.2f, \"input_us\": %.2f, \"logic_us\": %.2f, \"physics_us\": %.2f, "
      "\"services_us\": %.2f, \"drawing_us\": %.2f, \"steps_per_frame\": %.3f, \"hash\": \"%016llx\"}\n",
      kind, r.frameUs, r.bucketUs[rf::bench::kFrameStart], r.bucketUs[rf::bench::kComponents],
      r.bucketUs[rf::bench::kPhysics], r.bucketUs[rf::bench::kServices], r.bucketUs[rf::bench::kDrawing],
      r.stepsPerFrame, r.hash);
  std::fflush(stdout);
}

struct Bench {
  int runs = 7;
  bool paced = false;
  std::string content = kDefaultContent;
  std::unique_ptr<DuelRun> current;
  std::vector<Run> done;
};
Bench bench;

// Prints the medians of the runs after the first.
void Finish() {
  Run median;
  auto of = [&](auto field) {
    std::vector<double> v;
    for (size_t i = 1; i < bench.done.size(); ++i) v.push_back(field(bench.done[i]));
    return Median(v);
  };
  median.frameUs = of([](const Run& r) { return r.frameUs; });
  for (int b = 0; b < rf::bench::kBuckets; ++b) median.bucketUs[b] = of([b](const Run& r) { return r.bucketUs[b]; });
  median.stepsPerFrame = of([](const Run& r) { return r.stepsPerFrame; });
  median.hash = bench.done.back().hash;
  PrintRun("result", median);
}

// Starts the next run; false when it did not start.
bool StartRun() {
  bench.current = std::make_unique<DuelRun>(bench.content, static_cast<int>(bench.done.size()));
  if (bench.current->Ok()) return true;
  std::fprintf(stderr, "the duel did not start with both fighters (content %s)\n", bench.content.c_str());
  return false;
}

void EndRun() {
  const Run r = bench.current->Result();
  bench.current.reset();
  PrintRun("run", r);
  bench.done.push_back(r);
}

// The paced loop's one frame: a run's warm-up all at once, then one timed frame per tick.
// Returns false once every run is done (or one failed), with the exit status in `status`.
bool PacedTick(int& status) {
  if (!bench.current) {
    if (!StartRun()) {
      status = 1;
      return false;
    }
    return true;
  }
  bench.current->PlayOne();
  if (!bench.current->Done()) return true;
  EndRun();
  if (static_cast<int>(bench.done.size()) < bench.runs) return true;
  Finish();
  status = 0;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--paced")
      bench.paced = true;
    else if (!a.empty() && a[0] >= '0' && a[0] <= '9')
      bench.runs = std::max(2, std::atoi(a.c_str()));
    else
      bench.content = a;
  }
  rf::SetLogToStderr(false);
  if (bench.paced) {
#ifdef __EMSCRIPTEN__
    // The browser's animation frames (node: a 1/60 s timer), as the page runs.
    emscripten_set_main_loop(
        [] {
          int status = 0;
          if (!PacedTick(status)) emscripten_force_exit(status);
        },
        0, EM_FALSE);
    return 0;
#else
    int status = 0;
    while (PacedTick(status)) std::this_thread::sleep_for(std::chrono::microseconds(16667));
    return status;
#endif
  }
  while (static_cast<int>(bench.done.size()) < bench.runs) {
    if (!StartRun()) return 1;
    bench.current->PlayAll();
    EndRun();
  }
  Finish();
  return 0;
}
