#include "runtime/storage/DurableWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace rf {
namespace {

// A new store is the player's own: nobody else needs to read it.
constexpr mode_t kNewFileMode = 0600;
// Tries at a free temporary name before giving up (each name is random, so a clash is rare).
constexpr int kTempNameTries = 16;
// A temporary file is "<path>" + kTempMark + kTempDigits hexadecimal digits.
constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempDigits = 12;

std::string Reason(const char* step, const std::string& what) {
  return std::string(step) + " " + what + ": " + std::strerror(errno);
}

// Flushes a folder so that entries created or renamed in it survive a power cut.
bool SyncFolder(const std::filesystem::path& folder, SyncCalls& calls, std::string& error) {
  const std::string name = folder.empty() ? "." : folder.string();
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot open folder", name);
    return false;
  }
  const bool ok = calls.Fsync(fd) == 0;
  if (!ok) error = Reason("cannot flush folder", name);
  ::close(fd);
  return ok;
}

// Creates each missing level of `folder`, flushing its parent so the new entry is durable too.
bool MakeFolders(const std::filesystem::path& folder, SyncCalls& calls, std::string& error) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec);
       p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) {
      error = Reason("cannot create folder", it->string());
      return false;
    }
    if (!SyncFolder(it->parent_path(), calls, error)) return false;
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Creates a temporary file beside `path` that did not exist before: exclusive creation never
// opens a file or link planted there, and a unique name keeps two writers apart.
int CreateTemporary(const std::string& path, std::string& temp, std::string& error) {
  // Fresh randomness for each name: a generator kept between calls would hand a forked
  // process the same names as its parent.
  std::random_device random;
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    const unsigned long long bits = (static_cast<unsigned long long>(random()) << 16) ^ random();
    char digits[24];
    std::snprintf(digits, sizeof digits, "%0*llx", static_cast<int>(kTempDigits), bits & 0xffffffffffffULL);
    temp = path + std::string(kTempMark) + digits;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  error = Reason("cannot create", temp);
  return -1;
}

bool IsTemporaryName(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + kTempMark.size() + kTempDigits) return false;
  if (name.compare(0, base.size(), base) != 0) return false;
  if (name.compare(base.size(), kTempMark.size(), kTempMark) != 0) return false;
  return std::all_of(name.end() - kTempDigits, name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string base = target.filename().string();
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryName(name, base)) continue;
    // Only a regular file under that name can be one a write made; a link or a folder there
    // is someone else's.
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
  }
}

DurableWriteResult WriteFileDurably(const std::string& path, std::string_view bytes, SyncCalls& calls) {
  DurableWriteResult result;
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.parent_path();
  if (!folder.empty() && !MakeFolders(folder, calls, result.error)) return result;

  // The rename would replace whatever stands at the path, so only a regular file may.
  struct stat old{};
  const bool replacing = ::lstat(path.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) {
    result.error = Reason("cannot examine", path);
    return result;
  }
  if (replacing && !S_ISREG(old.st_mode)) {
    result.error = path + " is not a regular file; it is left as it is";
    return result;
  }

  std::string temp;
  const int fd = CreateTemporary(path, temp, result.error);
  if (fd < 0) return result;
  bool ok = true;
  // The new file keeps the old one's permissions, whatever the umask.
  if (replacing && ::fchmod(fd, old.st_mode & 0777) != 0) {
    ok = false;
    result.error = Reason("cannot set the permissions of", temp);
  }
  if (ok && !WriteAll(fd, bytes)) {
    ok = false;
    result.error = Reason("cannot write", temp);
  }
  if (ok && calls.Fsync(fd) != 0) {
    ok = false;
    result.error = Reason("cannot flush", temp);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    result.error = Reason("cannot close", temp);
  }
  if (ok && calls.Rename(temp, path) != 0) {
    ok = false;
    result.error = Reason("cannot replace", path);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return result;
  }
  // The new file is in place; only the folder flush makes the rename itself durable.
  result.ok = true;
  result.durable = SyncFolder(folder, calls, result.error);
  return result;
}

}  // namespace rf
