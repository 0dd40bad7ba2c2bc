#include "runtime/storage/DurableWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace rf {
namespace {

std::string Reason(const char* step, const std::string& what) {
  return std::string(step) + " " + what + ": " + std::strerror(errno);
}

// Flushes a folder so that entries created or renamed in it survive a power cut.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
  const std::string name = folder.empty() ? "." : folder.string();
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason("cannot open folder", name);
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = Reason("cannot flush folder", name);
  ::close(fd);
  return ok;
}

// Creates each missing level of `folder`, flushing its parent so the new entry is durable too.
bool MakeFolders(const std::filesystem::path& folder, std::string& error) {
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
    if (!SyncFolder(it->parent_path(), error)) return false;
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

}  // namespace

DurableWriteResult WriteFileDurably(const std::string& path, std::string_view bytes) {
  DurableWriteResult result;
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.parent_path();
  if (!folder.empty() && !MakeFolders(folder, result.error)) return result;

  // One fixed temporary name: a save cut short leaves at most one stray file, which the
  // next save truncates and reuses.
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    result.error = Reason("cannot create", temp);
    return result;
  }
  bool ok = WriteAll(fd, bytes);
  if (!ok) result.error = Reason("cannot write", temp);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    result.error = Reason("cannot flush", temp);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    result.error = Reason("cannot close", temp);
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    result.error = Reason("cannot replace", path);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return result;
  }
  // The new file is in place; only the folder flush makes the rename itself durable.
  result.ok = SyncFolder(folder, result.error);
  return result;
}

}  // namespace rf
