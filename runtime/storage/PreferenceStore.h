#pragma once
// Persistent player values (ints and strings by key) kept in one JSON file.
// Main thread only. Writes stay in memory until Save().
#include <map>
#include <string>
#include <variant>

#include "runtime/storage/SyncCalls.h"

namespace rf {

class PreferenceStore {
 public:
  // A copy of every value, taken by Capture() and put back by Restore(), so a caller can
  // make a group of writes all-or-nothing: capture, write, and restore if Save() fails.
  class Snapshot {
   public:
    Snapshot() = default;

   private:
    friend class PreferenceStore;
    std::map<std::string, std::variant<int, std::string>> values_;
  };

  // Loads the store at `path` and remembers it for Save(). A missing file is an empty store.
  // Temporary files that saves killed mid-write left beside it are removed.
  // A corrupt or unreadable regular file is renamed beside itself ("<path>.corrupt-<n>"),
  // logged, and the store starts empty; returns false in that case. If it cannot even be set
  // aside, saves are refused until the next Open() so its bytes are never overwritten.
  // Anything at `path` that is not a regular file (a folder, a link, a FIFO, a device) is
  // refused: logged, left exactly as it is, the store starts empty, saves are refused and
  // Refused() is true; returns false. Opening never blocks, whatever stands at `path`.
  bool Open(const std::string& path);
  // Starts a store that lives in memory only, on the values of `text` (read as a store file):
  // saves succeed without touching any file, so a replayed run never changes the player's
  // progress. A text that is not a store is refused with the reason, and the store is empty.
  bool OpenInMemory(const std::string& text, std::string& reason);
  // True when the last Open() refused its path because it is not a regular file.
  bool Refused() const { return refused_; }
  // The file this store loads from and saves to; empty before Open().
  const std::string& Path() const { return path_; }

  // The int stored under `key`, or `def` when absent or stored as a string.
  int GetInt(const std::string& key, int def = 0) const;
  // The string stored under `key`, or `def` when absent or stored as an int.
  std::string GetString(const std::string& key, const std::string& def = "") const;
  // True when `key` holds a value of either kind.
  bool HasKey(const std::string& key) const;

  // Stores an int under `key`, replacing a value of either kind (in memory until Save()).
  void SetInt(const std::string& key, int value);
  // Stores a string under `key`, replacing a value of either kind (in memory until Save()).
  void SetString(const std::string& key, const std::string& value);
  // Removes `key` (in memory until Save()).
  void DeleteKey(const std::string& key);

  // Writes every value to the file so that it survives a crash or power cut at any moment.
  // True when the new file is in place: if only the flush of its folder failed, that is
  // logged (it may not survive a power cut) and the save still counts. On any other I/O
  // error the previous file is kept, the error is logged and false is returned; the values
  // in memory are left as they are, so the next Save() tries them again.
  bool Save();
  // True once after the first failed Save() of a run of failures (cleared by the call), so
  // the game can tell the player a single time that progress is not being saved.
  bool TakeSaveFailureNotice();

  // Every value as it stands now, as the text of a store file (what Save() writes), for a
  // player to keep a copy of their progress.
  std::string ExportText() const;
  // Replaces every value with those of `text`, read as a store file is read from disk (in
  // memory until Save()). A text that is not a store is refused with the reason in `reason`
  // (naming the field), and nothing changes.
  bool ImportText(const std::string& text, std::string& reason);

  // Every value as it stands now.
  Snapshot Capture() const;
  // Puts back the values of an earlier Capture() (in memory until Save()).
  void Restore(const Snapshot& snapshot);

  // Makes every following Save() fail as an I/O error would, without touching the disk.
  void SetFailSavesForTesting(bool fail) { failSavesForTesting_ = fail; }
  // Routes the flushes and renames of saves through `calls` (null: the real ones); the
  // caller keeps `calls` alive while it is set.
  void SetSyncCallsForTesting(SyncCalls* calls) { calls_ = calls ? calls : &SyncCalls::System(); }

 private:
  void SetAside(const std::string& reason);
  void Refuse(const std::string& what);

  std::string path_;
  std::map<std::string, std::variant<int, std::string>> values_;
  std::string saveBlocked_;  // why saves are refused until the next Open(); empty: they are not
  bool refused_ = false;
  bool memoryOnly_ = false;  // opened by OpenInMemory: nothing goes to disk
  bool saveFailing_ = false;    // the last save failed
  bool noticePending_ = false;  // a run of failed saves began and nobody took the notice yet
  bool failSavesForTesting_ = false;
  SyncCalls* calls_ = &SyncCalls::System();
};

// The store file in the user's data folder: $XDG_DATA_HOME/ragfight/prefs.json, else
// $HOME/.local/share/ragfight/prefs.json.
std::string DefaultPreferencePath();

// The game's one store; the app opens it at start-up.
PreferenceStore& Prefs();

}  // namespace rf
