#pragma once
// A player's copy of their progress, kept outside the game, and whether the platform keeps the
// store for good. The platform gives the backend: the browser offers the store as a download and
// picks a file to load; the desktop has none (it does the same with --export-prefs and
// --import-prefs). Main thread only.
#include <functional>
#include <string>

namespace rf {

class ProgressFiles {
 public:
  struct Backend {
    // Offers `text` (the store file) to the player as a file to keep.
    std::function<void(const std::string& text)> save;
    // Asks the player for a file; the platform hands its text to Load() later.
    std::function<void()> pick;
    // 1 when the platform keeps the store under storage pressure, 0 when it may drop it, -1 unknown.
    std::function<int()> persistent;
  };
  static void SetBackend(Backend backend);
  // True when the platform can save and pick files.
  static bool Available();
  // Offers the store's progress as a file.
  static void SaveToFile();
  // Asks the player for a progress file to load.
  static void PickFile();
  // Loads a picked file's text into the store, checked as a store read from disk, and saves it.
  // True when it was loaded; `message` says what happened, for the player (a bad file is refused
  // with the reason, and the store is left as it was).
  static bool Load(const std::string& text, std::string& message);
  // What the backend says of lasting storage (-1 without a backend).
  static int Persistent();
};

}  // namespace rf
