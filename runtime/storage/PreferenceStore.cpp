/*
 * Keeps int and string preferences in one in-memory map and moves them to and from a versioned
 * JSON file. Opening resets the state, then either loads the file, starts empty when none exists,
 * refuses a path that is not a regular file, or renames an unusable file aside. Setters, import
 * and restore change only the map; nothing reaches the disk until a save serializes the whole map
 * and hands it to WriteFileDurably. A refused path or a failed set-aside leaves a reason in
 * saveBlocked_, which fails later saves until the store is opened again.
 */
#include "runtime/storage/PreferenceStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/DurableWrite.h"

namespace rf {
namespace {

// Serialize writes this number and ParseStore accepts no other, so raising it without a migration
// makes existing files count as corrupt and get set aside.
constexpr int kFormatVersion = 1;

using Values = std::map<std::string, std::variant<int, std::string>>;

// Unsigned values are tested first because is_number_integer is also true for them:
// 18446744073709551615 read as long long would turn into -1 and pass the range check. A float such
// as 3.0 is rejected.
bool FitsInt(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<unsigned long long>() <=
           static_cast<unsigned long long>(std::numeric_limits<int>::max());
  }
  if (!value.is_number_integer()) return false;
  const long long v = value.get<long long>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Parses the file's bytes; on failure returns false with a reason naming the JSON path.
bool ParseStore(const std::string& bytes, Values& out, std::string& reason) {
  // With exceptions turned off, bad syntax yields a discarded value instead of a throw.
  const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
  if (doc.is_discarded()) {
    reason = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    reason = "the top level is not an object";
    return false;
  }
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() ||
      version->get<long long>() != kFormatVersion) {
    reason = "/version is not " + std::to_string(kFormatVersion);
    return false;
  }
  // A missing section counts as empty; only one of the wrong type is an error.
  if (const auto ints = doc.find("ints"); ints != doc.end()) {
    if (!ints->is_object()) {
      reason = "/ints is not an object";
      return false;
    }
    for (const auto& [key, value] : ints->items()) {
      if (!FitsInt(value)) {
        reason = "/ints/" + key + " is not an int";
        return false;
      }
      // Entries go into `out` before the later ones are checked, so a failed parse can leave it
      // partly filled. Callers pass a scratch map or clear it afterwards.
      out[key] = value.get<int>();
    }
  }
  if (const auto strings = doc.find("strings"); strings != doc.end()) {
    if (!strings->is_object()) {
      reason = "/strings is not an object";
      return false;
    }
    for (const auto& [key, value] : strings->items()) {
      if (!value.is_string()) {
        reason = "/strings/" + key + " is not a string";
        return false;
      }
      // Both sections share one map, so without this check a key present in both would silently
      // lose its int.
      if (out.count(key)) {
        reason = "/strings/" + key + " is also an int";
        return false;
      }
      out[key] = value.get<std::string>();
    }
  }
  return true;
}

// Both sections are written even when empty, so the text of an empty store still passes
// ParseStore.
std::string Serialize(const Values& values) {
  nlohmann::json doc = {{"version", kFormatVersion},
                        {"ints", nlohmann::json::object()},
                        {"strings", nlohmann::json::object()}};
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      doc["ints"][key] = *i;
    } else {
      doc["strings"][key] = std::get<std::string>(value);
    }
  }
  // Bytes that are not UTF-8 are replaced rather than failing the save.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

nlohmann::json TraceValue(const std::variant<int, std::string>& value) {
  if (const int* i = std::get_if<int>(&value)) return *i;
  return std::get<std::string>(value);
}

// What a file type is called in the refusal line.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  // Links show up here only because the mode comes from lstat; stat would report the type of the
  // target.
  if (S_ISLNK(mode)) return "a link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Reads the whole of an open file; false on a read error.
bool ReadAll(int fd, std::string& out) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      // A signal arrived before any byte was read; nothing is lost by trying again.
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

// Clearing the map on failure drops whatever ParseStore had stored before the bad entry. The store
// stays in memory-only mode either way, so Save reports success without writing.
bool PreferenceStore::OpenInMemory(const std::string& text, std::string& reason) {
  path_.clear();
  values_.clear();
  saveBlocked_.clear();
  refused_ = false;
  saveFailing_ = false;
  noticePending_ = false;
  memoryOnly_ = true;
  return ParseStore(text, values_, reason) || (values_.clear(), false);
}

// True means the values were loaded or there was no file yet. False leaves the store empty but
// usable; whether it can still save depends on how Refuse or SetAside ended.
bool PreferenceStore::Open(const std::string& path) {
  path_ = path;
  values_.clear();
  saveBlocked_.clear();
  refused_ = false;
  memoryOnly_ = false;
  saveFailing_ = false;
  noticePending_ = false;
  // Only a regular file can be the store's own. The path is looked at without following a
  // final link, and opened without following one and without waiting on a FIFO, so nothing
  // that stands there by mistake (a folder, a device) or by design (a link) is read, moved
  // or replaced.
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) {
    // ENOTDIR means a parent in the path is not a folder. It is treated as "no file yet" here, and
    // a later Save reports the problem.
    if (errno == ENOENT || errno == ENOTDIR) {
      RemoveLeftoverTemporaries(path);
      return true;
    }
    Refuse(std::string("cannot be examined (") + std::strerror(errno) + ")");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    Refuse(std::string("is ") + KindOf(st.st_mode) + ", not a regular file");
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // lstat just saw a regular file, so these errors mean it was swapped since; ELOOP is how
    // O_NOFOLLOW reports a link. What stands there now may not be the store's, so it is not moved.
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
      Refuse("changed into something that is not a regular file while it was opened");
      return false;
    }
    SetAside("cannot be opened");
    return false;
  }
  struct stat opened{};
  // Matching inode and device show that the descriptor is the very file lstat examined, not
  // another one put under the name in between.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino ||
      opened.st_dev != st.st_dev) {
    ::close(fd);
    Refuse("changed into something that is not a regular file while it was opened");
    return false;
  }
  std::string bytes;
  const bool read = ReadAll(fd, bytes);
  ::close(fd);
  if (!read) {
    SetAside("cannot be read");
    return false;
  }
  Values loaded;
  std::string reason;
  if (!ParseStore(bytes, loaded, reason)) {
    SetAside("is corrupt (" + reason + ")");
    return false;
  }
  values_ = std::move(loaded);
  RemoveLeftoverTemporaries(path);
  return true;
}

// Setters and getters keep working after this; the non-empty saveBlocked_ is what stops Save.
void PreferenceStore::Refuse(const std::string& what) {
  refused_ = true;
  saveBlocked_ = "the path was refused when the store was opened";
  Log("preferences: " + path_ + " " + what + "; refusing to use it as the store: nothing there is " +
      "renamed, replaced or created, and nothing is saved");
}

// On success saveBlocked_ stays empty, so the next Save writes a new file under the original path.
void PreferenceStore::SetAside(const std::string& reason) {
  // The bad file is kept for inspection under the first free name beside it. A hard link
  // claims that name in one step, so a file that appears there meanwhile is never replaced;
  // where the file system has no hard links, the move goes to a name just seen to be free.
  std::string aside;
  std::error_code ec;
  int moved = -1;
  for (int n = 1;; ++n) {
    aside = path_ + ".corrupt-" + std::to_string(n);
    // symlink_status does not follow links, so a dangling link also counts as a taken name. With
    // .corrupt-1 and .corrupt-2 present, the file becomes .corrupt-3.
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
    if (::link(path_.c_str(), aside.c_str()) == 0) {
      ::unlink(path_.c_str());  // should this fail, a save just replaces this name of the file
      moved = 0;
      break;
    }
    // The name was taken after the check above, so the next number is tried.
    if (errno == EEXIST) continue;
    const bool noLinks = errno == EPERM || errno == EXDEV || errno == EOPNOTSUPP ||
                         errno == ENOSYS || errno == EMLINK;
    if (noLinks) moved = calls_->Rename(path_, aside);
    break;
  }
  if (moved != 0) {
    // Saving would now overwrite the only copy of the old bytes, so saves stay off.
    saveBlocked_ = "the unreadable file there could not be set aside";
    // errno still belongs to the failed link or rename; a call added before this line could
    // overwrite it.
    Log("preferences: " + path_ + " " + reason + " and could not be set aside as " + aside +
        ": " + std::strerror(errno) + "; starting on defaults without saving");
    return;
  }
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      fd >= 0) {
    // The flush is best effort: its result is ignored, since the move has already been done.
    calls_->Fsync(fd);
    ::close(fd);
  }
  Log("preferences: " + path_ + " " + reason + "; set aside as " + aside +
      ", starting on defaults");
}

// No conversion between types: a key holding the string "5" gives `def`, although HasKey is true
// for it.
int PreferenceStore::GetInt(const std::string& key, int def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : def;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

// Replaces the key's old value even if that was a string, so a key has one type at a time.
void PreferenceStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  if (Trace::Enabled()) Trace::Emit("pref", {{"key", key}, {"value", value}});
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  if (Trace::Enabled()) Trace::Emit("pref", {{"key", key}, {"value", value}});
}

void PreferenceStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) > 0) Trace::Emit("pref", {{"key", key}, {"value", nullptr}});
}

bool PreferenceStore::Save() {
  DurableWriteResult result;
  // Tested before the path, because an in-memory store has an empty path and would otherwise fail.
  if (memoryOnly_) {
    Trace::Emit("prefSave", {{"ok", true}, {"durable", false}});
    return true;
  }
  if (path_.empty()) {
    result.error = "the store was never opened";
  } else if (!saveBlocked_.empty()) {
    result.error = saveBlocked_;
  } else if (failSavesForTesting_) {
    result.error = "save failure injected for testing";
  } else {
    result = WriteFileDurably(path_, Serialize(values_), *calls_);
  }
  if (!result.ok) {
    Log("preferences: could not save " + (path_.empty() ? std::string("(no file)") : path_) +
        ": " + result.error + "; the previous file is kept");
    // saveFailing_ still holds the previous save's outcome here, so only the first failure in a
    // row raises the notice. Failure, failure, success, failure raises it at the first and the
    // fourth save.
    if (!saveFailing_) {
      noticePending_ = true;
      Log("preferences: progress could not be saved; the game tries again at each save");
    }
  } else if (!result.durable) {
    Log("preferences: saved " + path_ + ", but " + result.error +
        "; the new file is in place but may not survive a power cut");
  }
  saveFailing_ = !result.ok;
  // A later success withdraws a notice nobody has taken yet. A save that is in place but not
  // durable counts as success here.
  if (result.ok) noticePending_ = false;
  if (Trace::Enabled()) Trace::Emit("prefSave", {{"ok", result.ok}, {"durable", result.durable}});
  return result.ok;
}

// Reading clears the flag, so a notice is handed out once.
bool PreferenceStore::TakeSaveFailureNotice() {
  const bool pending = noticePending_;
  noticePending_ = false;
  return pending;
}

std::string PreferenceStore::ExportText() const { return Serialize(values_); }

// Parsing into a separate snapshot leaves the store untouched when the text is bad. Good text
// replaces the whole map rather than merging into it.
bool PreferenceStore::ImportText(const std::string& text, std::string& reason) {
  Snapshot imported;
  if (!ParseStore(text, imported.values_, reason)) return false;
  Restore(imported);
  return true;
}

PreferenceStore::Snapshot PreferenceStore::Capture() const {
  Snapshot snapshot;
  snapshot.values_ = values_;
  return snapshot;
}

// The comparison must run before the assignment at the end. Going from {a:1, b:2} to {a:1, c:3}
// traces b as null and c as 3, and nothing for a.
void PreferenceStore::Restore(const Snapshot& snapshot) {
  if (Trace::Enabled()) {
    // Report each key whose value the restore changes, as a write would.
    for (const auto& [key, value] : values_) {
      if (!snapshot.values_.count(key)) Trace::Emit("pref", {{"key", key}, {"value", nullptr}});
    }
    for (const auto& [key, value] : snapshot.values_) {
      const auto it = values_.find(key);
      // Variants of different types compare unequal, so int 1 replaced by the string "1" is traced
      // too.
      if (it == values_.end() || it->second != value)
        if (Trace::Enabled()) Trace::Emit("pref", {{"key", key}, {"value", TraceValue(value)}});
    }
  }
  values_ = snapshot.values_;
}

// Tries XDG_DATA_HOME, then HOME, then the user database, then the current folder. With only
// HOME=/home/u set, the result is /home/u/.local/share/ragfight/prefs.json. Nothing is created
// here; the first save makes missing folders.
std::string DefaultPreferencePath() {
  // Relative values of these variables are ignored, as the XDG rules ask.
  std::filesystem::path base;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* entry = ::getpwuid(::getuid());
      home = entry ? entry->pw_dir : nullptr;
    }
    base = home && home[0] == '/' ? std::filesystem::path(home) / ".local" / "share"
                                  : std::filesystem::current_path();
  }
  return (base / "ragfight" / "prefs.json").string();
}

// The one shared store is built at the first call and still has to be opened before it can save.
PreferenceStore& Prefs() {
  static PreferenceStore store;
  return store;
}

}  // namespace rf
