/*
 * Reads a whole file after checking its kind and size, and reports the first check that fails.
 */
#include "runtime/core/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace rf {

bool ReadFileBytes(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    error = "cannot be opened";
    return false;
  }
  // Checked before opening, since opening a FIFO can block.
  if (!fs::is_regular_file(status)) {
    error = fs::is_directory(status) ? "is a folder" : "is not a regular file";
    return false;
  }
  const auto size = fs::file_size(path, ec);
  // A size that cannot be measured is let through, because the check after reading still applies.
  if (!ec && size > maxBytes) {
    // The shift turns bytes into whole megabytes, rounding down: 67108864 gives 64.
    error = "is larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The file may have grown since it was measured.
  if (in.bad() || out.size() > maxBytes) {
    error = in.bad() ? "cannot be read" : "is larger than " + std::to_string(maxBytes >> 20) + " MB";
    out.clear();
    return false;
  }
  return true;
}

}  // namespace rf
