// Whole-file reads of files from mods and scripts: a FIFO, a device or a folder is refused at
// once instead of hanging the load, and a file past its limit is refused unread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/FileBytes.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

TEST(FileBytes, OnlyARegularFileWithinItsLimitIsRead) {
  std::string dirName = (fs::temp_directory_path() / "ragfight_bytes_XXXXXX").string();
  ASSERT_NE(::mkdtemp(dirName.data()), nullptr);
  const fs::path dir = dirName;
  std::ofstream(dir / "small.bin") << "12345";
  std::ofstream(dir / "big.bin") << std::string(2000, 'x');
  fs::create_directories(dir / "folder.json");
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    size_t limit;
    const char* error;  // empty when the read succeeds
  };
  const Case cases[] = {
      {dir / "small.bin", 5, ""},
      {dir / "small.bin", 4, "is larger than"},
      {dir / "big.bin", 1000, "is larger than"},
      {dir / "folder.json", 1000, "is a folder"},
      {dir / "fifo.png", 1000, "is not a regular file"},
      {dir / "missing.wav", 1000, "cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string() + " within " + std::to_string(c.limit));
    std::string bytes = "stale", error;
    const bool ok = ReadFileBytes(c.path.string(), c.limit, bytes, error);
    EXPECT_EQ(ok, *c.error == '\0') << error;
    if (ok) EXPECT_EQ(bytes, "12345");
    else EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rf
