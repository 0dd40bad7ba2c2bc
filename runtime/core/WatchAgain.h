#pragma once
// "Watch again": plays the session so far again, from its start, or the fight that just ended. The platform gives the backend
// (the page keeps its session's replay and reloads itself on it); without one the game offers
// nothing (the desktop plays replays with --replay). Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace rf {

// One fight the platform keeps, as a list shows it.
struct KeptFight {
  long long number = 0;     // what WatchKept takes
  std::string mode;         // "duel", "rumble", or the scene's name when the file does not say
  int level = 0;            // the level fought last, 1 for the first; 0 when not known
  std::string outcome;      // "won", "lost" or "left"; empty when not known
  double seconds = 0;       // how long it lasted
  long long playedAt = 0;   // when it began, in seconds since 1970 (UTC); 0 when not known
  bool playable = true;
  std::string refused;      // why it cannot be played, in a few words, when it cannot
};

class WatchAgain {
 public:
  static void SetBackend(std::function<void()> watch);
  // True when the platform can play the session again.
  static bool Available();
  // Starts watching the session again.
  static void Watch();

  // The same for the fight being fought (or just ended): the platform plays that fight alone.
  static void SetFightBackend(std::function<void()> watch);
  static bool FightAvailable();
  static void WatchFight();

  // The platform's shelf of kept fights: the list, newest first, and playing one of them again
  // (through the same path as the fight backend). Without a backend the list is empty.
  static void SetShelfBackend(std::function<std::vector<KeptFight>()> list, std::function<void(long long)> watch);
  static bool ShelfAvailable();
  static std::vector<KeptFight> KeptFights();
  static void WatchKept(long long number);
};

}  // namespace rf
