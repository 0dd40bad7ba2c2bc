#pragma once
// The two calls that make a replaced file durable: flushing a file or folder to disk, and
// renaming the new file over the old one. The durable write makes them through this seam so
// tests can see their order or make one of them fail; the game uses System().
#include <string>

namespace rf {

class SyncCalls {
 public:
  virtual ~SyncCalls() = default;
  // Flushes the open file or folder `fd` to disk; 0, or -1 with errno set.
  virtual int Fsync(int fd);
  // Renames `from` over `to` in one step; 0, or -1 with errno set.
  virtual int Rename(const std::string& from, const std::string& to);

  // The real calls.
  static SyncCalls& System();
};

}  // namespace rf
