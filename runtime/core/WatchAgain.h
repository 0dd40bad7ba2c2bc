#pragma once
// "Watch again": plays the session so far again, from its start. The platform gives the backend
// (the page keeps its session's replay and reloads itself on it); without one the game offers
// nothing (the desktop plays replays with --replay). Main thread only.
#include <functional>

namespace rf {

class WatchAgain {
 public:
  static void SetBackend(std::function<void()> watch);
  // True when the platform can play the session again.
  static bool Available();
  // Starts watching the session again.
  static void Watch();
};

}  // namespace rf
