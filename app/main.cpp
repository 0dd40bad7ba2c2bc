// ragfight: the game's executable. Runs in a window, or headless with the same game.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/ProgressFile.h"
#include "app/Version.h"
#include "runtime/core/Engine.h"

namespace {

// Drives the game's frames until its run is over.
void Run(rf::app::Game& game) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (;;) {
    const auto now = Clock::now();
    double realDt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (realDt > 0.25) realDt = 0.25;  // a stall (debugger, suspend) is not a long frame
    if (!game.Frame(realDt)) break;
    if (!game.Headless() && (game.FixedDt() == 0 || game.Replaying())) {
      // Pace to the target frame rate when the swap does not; a replay plays at normal speed
      // even when its frames have a fixed length.
      const int fps = game.engine().TargetFrameRate();
      const double frame = game.FixedDt() > 0 ? game.FixedDt() : fps > 0 ? 1.0 / fps : 0.0;
      if (frame > 0) std::this_thread::sleep_until(now + std::chrono::duration<double>(frame));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = rf::app::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "ragfight: %s\n%s\n", error.c_str(), rf::app::Usage());
    return 2;
  }
  if (options->help) {
    std::printf("%s\n", rf::app::Usage());
    return 0;
  }
  if (options->version) {
    std::printf("ragfight %s\n", rf::app::GameVersion());
    return 0;
  }
  if (!options->importPrefs.empty() || !options->exportPrefs.empty()) {
    return rf::app::TransferProgress(*options);
  }
  // "watch again" on an end panel, or a fight picked from the menu's list, ends the run; that
  // fight plays after it, and then the game starts over at its menu.
  rf::app::AppOptions run = *options;
  for (;;) {
    std::string watch;
    int status = 0;
    {
      rf::app::Game game(run);
      if (const int started = game.Start(); started != 0) return started;
      Run(game);
      watch = game.WatchNext();
      status = game.Finish();
    }
    if (watch.empty() || status != 0) return status;
    rf::app::AppOptions watching;
    watching.replay = watch;
    watching.content = run.content;
    watching.mods = run.mods;
    watching.headless = run.headless;
    {
      // A fight that cannot be played (its log line says why) leads back to the menu as well.
      rf::app::Game replay(watching);
      if (replay.Start() == 0) {
        Run(replay);
        if (const int finished = replay.Finish(); finished != 0) return finished;
      }
    }
    // The first run's files stay as it wrote them; the next run starts where a launch does.
    run.scene.clear();
    run.record.clear();
    run.trace.clear();
    run.report.clear();
    run.screenshot.clear();
    run.input.clear();
  }
}
