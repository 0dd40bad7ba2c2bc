#pragma once
// Replacing a small file so that a crash or power cut at any moment leaves either the
// whole old file or the whole new one on disk. This is the only place the store touches
// the disk for writing, so another platform (browser storage) can swap this one function.
#include <string>
#include <string_view>

#include "runtime/storage/SyncCalls.h"

namespace rf {

// The outcome of a durable write.
struct DurableWriteResult {
  bool ok = false;       // the new bytes stand under the path (the rename was done)
  bool durable = false;  // ...and the folder was flushed, so they survive a power cut
  std::string error;     // plain-text reason for the log when either is false
};

// Writes `bytes` to a fresh temporary file beside `path` (created exclusively under a unique
// name, never through a link, with the permissions of the file it replaces or 0600 for a new
// one), flushes it to disk, renames it over `path` and flushes the folder. Creates missing
// folders. Refuses a `path` that exists and is not a regular file (a folder, a link, a
// device). Before the rename, a failure leaves the old file untouched and removes the
// temporary file; a failed folder flush after it leaves `ok` set and `durable` clear.
DurableWriteResult WriteFileDurably(const std::string& path, std::string_view bytes,
                                    SyncCalls& calls = SyncCalls::System());

// Removes the temporary files that writes to `path` left behind when the process was killed
// mid-write: regular files beside it named as WriteFileDurably names them, nothing else.
// Call it while no other write to `path` is running.
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace rf
