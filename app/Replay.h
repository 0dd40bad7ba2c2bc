#pragma once
// A replay: everything that plays a run of the game again exactly. The build that made it, the
// seed, the first scene, the preference values the run started from, the frame times (one
// fixed time, or each frame's own when the run took real time), the screen size, and the input
// timeline in the scripted-input format. The file carries a check of its content, so an
// edited replay is refused rather than played into a different fight.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/Time.h"

namespace rf::app {

// Where a fight recorded in the middle of a run picks up: the random generator, the clock and
// the fixed steps' phase as they stood when its scene loaded.
struct ReplayStart {
  std::array<uint32_t, 4> random{};
  Time::Reading clock;
  double stepDebt = 0;
};

// What a player needs to pick a kept fight from a list. Not part of the fight itself: a replay
// plays the same with or without it, and older files have none.
struct FightSummary {
  std::string mode;        // "duel" or "rumble"
  int level = 0;           // the level fought last, 1 for the first; 0 when not known
  std::string outcome;     // "won", "lost" or "left" (ended before either side was beaten)
  double seconds = 0;      // how long it lasted, in frame time
  long long playedAt = 0;  // when it began, in seconds since 1970 (UTC); 0 when not known
};

struct Replay {
  std::string version;  // the build that recorded it
  unsigned long long seed = 1;
  std::string scene;    // the first scene
  double dt = 0;        // the fixed frame time, or 0 when frameTimes holds each frame's
  std::vector<double> frameTimes;
  long long frames = 0;
  int screenWidth = 1280;
  int screenHeight = 720;
  std::string store;  // the starting preference values, as a store file's text
  std::string input;  // the input timeline, as a script file's text
  // A fight of a longer run; absent for a whole run, which starts from the seed.
  std::optional<ReplayStart> start;
  // A kept fight's summary; absent for a whole run and in older files.
  std::optional<FightSummary> summary;
};

// How long a replay plays, in seconds of frame time.
double ReplaySeconds(const Replay& replay);

// The replay as the text of its file, with its check.
std::string ReplayText(const Replay& replay);
// Reads a replay file and checks it for this build: refused (nothing, with a one-line reason
// naming the file in `error`) when it cannot be read, is not a replay, was edited, or was
// recorded by another build, which would not play it the same. `brief`, when given, gets the
// reason in a few words for a player ("made by another build").
std::optional<Replay> LoadReplay(const std::string& path, std::string& error, std::string* brief = nullptr);

}  // namespace rf::app
