#pragma once
// The command line of the `ragfight` executable.
#include <optional>
#include <string>
#include <vector>

namespace rf::app {

struct AppOptions {
  bool headless = false;
  std::string scene;  // empty: the first scene of the build
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::optional<double> dt;  // fixed frame time; 1/60 by default when headless
  unsigned long long seed = 1;
  std::string content;
  std::vector<std::string> mods;
  std::string prefs;
  std::string log;
  std::string trace;
  std::string report;
  std::string input;
  std::string screenshot;
  std::string record;  // a replay file to write at the end of the run
  std::string replay;  // a replay file to play instead of the player's input
  std::string fightShelf;  // a folder that keeps the last fights (FightShelf); the page sets it, a window defaults it beside the store
  std::string importPrefs;  // a progress file to load into the store, then exit
  std::string exportPrefs;  // a file to save the store's progress to, then exit
  bool autoplay = false;
  bool guides = false;   // debug guides over the scene in the window (G toggles them)
  bool help = false;
  bool version = false;  // print the build's version and exit
};

// Parses argv; on a bad option or value returns nothing and sets `error`.
std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
// The usage line printed for --help and with errors.
const char* Usage();

}  // namespace rf::app
