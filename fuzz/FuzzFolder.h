#pragma once
// Scratch space and a headless game run for the fuzz harnesses. Each harness writes its input
// only into folders it made itself (under the system's temporary folder) and removes them again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rf::fuzz {

// A fresh folder of its own, made with a unique name and removed with everything in it when
// the folder goes out of scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes a file below the folder (relative path), making the folders on the way.
  std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// The fuzz input as text (JSON files and scripts are written from it as they are).
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A file of the shipped content by its relative path ("scenes/Menu.json"), read once.
const std::string& ReadShipped(const std::string& relative);

// Starts the game headless over the shipped content with `mod` layered on top, on the scene
// "Fuzz" of the mod (the mod's build list holds it alone), runs `frames` frames of 1/60 s and
// stops the process when the log keeps growing by the same line frame after frame. An input
// script, if given, plays as --input plays it. Small fonts stand in for the shipped ones so
// each run starts quickly.
void RunFuzzScene(const ScratchFolder& mod, int frames, const std::string& inputScript = {});

// Keeps the game's log off standard error, unless RAGFIGHT_FUZZ_LOG=1 asks for it.
void QuietLog();

// Stops the process with a message: a broken promise of the code under test.
[[noreturn]] void Fault(const std::string& what);

}  // namespace rf::fuzz
