/*
 * Forwards each flush and rename straight to the system; one shared object, built on first use,
 * serves everyone.
 */
#include "runtime/storage/SyncCalls.h"

#include <unistd.h>

#include <cstdio>

namespace rf {

int SyncCalls::Fsync(int fd) { return ::fsync(fd); }

int SyncCalls::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str());
}

SyncCalls& SyncCalls::System() {
  static SyncCalls calls;
  return calls;
}

}  // namespace rf
