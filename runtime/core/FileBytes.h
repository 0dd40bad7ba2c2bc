#pragma once
// Reading a whole file that a mod, a script or a player may have supplied: only a regular file,
// and only up to a size the caller names, so that a FIFO, a device or a huge file neither hangs
// nor exhausts memory before its bytes are even looked at.
#include <cstddef>
#include <string>

namespace rf {

// The file's bytes in `out`; false, with a plain reason (not the path) in `error`, when `path`
// is not a regular file, holds more than `maxBytes`, or cannot be read.
bool ReadFileBytes(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

}  // namespace rf
