/*
 * Moves the player's progress between the game's one preference store and the file functions the
 * platform installed. Loading is all-or-nothing: a text that is refused or cannot be saved leaves
 * the earlier values in place.
 */
#include "runtime/storage/ProgressFiles.h"

#include "runtime/core/Log.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {
namespace {

// Starts with all three functions empty, so each caller tests the one it needs before calling it.
ProgressFiles::Backend& Installed() {
  static ProgressFiles::Backend backend;
  return backend;
}

}  // namespace

void ProgressFiles::SetBackend(Backend backend) { Installed() = std::move(backend); }

bool ProgressFiles::Available() { return Installed().save && Installed().pick; }

void ProgressFiles::SaveToFile() {
  if (Installed().save) Installed().save(Prefs().ExportText());
}

void ProgressFiles::PickFile() {
  if (Installed().pick) Installed().pick();
}

bool ProgressFiles::Load(const std::string& text, std::string& message) {
  PreferenceStore& prefs = Prefs();
  // Taken before the import because a failed Save() keeps the imported values in memory, where a
  // later Save() would write them.
  const PreferenceStore::Snapshot before = prefs.Capture();
  std::string why;
  if (!prefs.ImportText(text, why)) {
    message = "That file is not a progress file (" + why + "): nothing was changed.";
    Log("progress file refused: " + why);
    return false;
  }
  if (!prefs.Save()) {
    prefs.Restore(before);
    message = "The progress could not be saved: nothing was changed.";
    return false;
  }
  message = "Progress loaded.";
  Log("progress loaded from a file");
  return true;
}

int ProgressFiles::Persistent() { return Installed().persistent ? Installed().persistent() : -1; }

}  // namespace rf
