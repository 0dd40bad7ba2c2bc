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
  rf::app::Game game(*options);
  if (const int status = game.Start(); status != 0) return status;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (;;) {
    const auto now = Clock::now();
    double realDt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (realDt > 0.25) realDt = 0.25;  // a stall (debugger, suspend) is not a long frame
    if (!game.Frame(realDt)) break;
    if (!game.Headless() && game.FixedDt() == 0) {
      // Pace to the target frame rate when the swap does not.
      const int fps = game.engine().TargetFrameRate();
      if (fps > 0) std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / fps));
    }
  }
  return game.Finish();
}
