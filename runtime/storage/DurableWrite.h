#pragma once
// Replacing a small file so that a crash or power cut at any moment leaves either the
// whole old file or the whole new one on disk. This is the only place the store touches
// the disk for writing, so another platform (browser storage) can swap this one function.
#include <string>
#include <string_view>

namespace rf {

// The outcome of a durable write: ok, or a plain-text reason for the log.
struct DurableWriteResult {
  bool ok = false;
  std::string error;
};

// Writes `bytes` to a temporary file beside `path`, flushes it to disk, renames it over
// `path` and flushes the folder. Creates missing folders. On failure the old file is
// untouched and the temporary file is removed.
DurableWriteResult WriteFileDurably(const std::string& path, std::string_view bytes);

}  // namespace rf
