#include "fuzz/FuzzFolder.h"

#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "runtime/core/Log.h"

namespace fs = std::filesystem;

namespace rf::fuzz {

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "ragfight-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) Fault("cannot make a scratch folder in " + fs::temp_directory_path().string());
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path ScratchFolder::Write(const std::string& relative, std::string_view bytes) const {
  const fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fault("cannot write " + file.string());
  return file;
}

void Fault(const std::string& what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
  std::abort();
}

namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fault("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line logged most often from `from` on, and how often it came. Lines that differ only in
// their numbers (a step count, a position) count as the same line.
std::pair<std::string, size_t> MostRepeated(const std::vector<std::string>& lines, size_t from) {
  std::map<std::string, size_t> counts;
  std::pair<std::string, size_t> best{"", 0};
  for (size_t i = from; i < lines.size(); ++i) {
    std::string shape;
    for (char c : lines[i])
      if (!std::isdigit(static_cast<unsigned char>(c)) || shape.empty() || shape.back() != '#')
        shape += std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
    if (const size_t n = ++counts[shape]; n > best.second) best = {lines[i], n};
  }
  return best;
}

}  // namespace

const std::string& ReadShipped(const std::string& relative) {
  static std::map<std::string, std::string> files;
  auto it = files.find(relative);
  if (it == files.end()) it = files.emplace(relative, ReadFile(fs::path(RAGFIGHT_CONTENT_DIR) / relative)).first;
  return it->second;
}

void QuietLog() {
  // RAGFIGHT_FUZZ_LOG=1 shows the game's log while a reproduction is looked into.
  const char* show = std::getenv("RAGFIGHT_FUZZ_LOG");
  SetLogToStderr(show && *show == '1');
}

void RunFuzzScene(const ScratchFolder& mod, int frames, const std::string& inputScript) {
  QuietLog();
  static const std::string font = ReadFile(fs::path(RAGFIGHT_FUZZ_DIR) / "font/corpus/small.ttf");
  mod.Write("fonts/DejaVuSans.ttf", font);
  mod.Write("fonts/DejaVuSans-Bold.ttf", font);
  mod.Write("build.json", R"({"scenes": ["Fuzz"]})");

  app::AppOptions o;
  o.headless = true;
  o.scene = "Fuzz";
  o.content = RAGFIGHT_CONTENT_DIR;
  o.mods = {mod.Path().string()};
  o.prefs = (mod.Path() / "prefs.json").string();
  o.input = inputScript;
  app::Game game(o);
  LogCapture log;
  if (game.Start() != 0) return;  // refused content or script: logged, and nothing runs
  // The first frames may log what the scene's objects find wrong as they start; after that a
  // running game has nothing to say frame after frame.
  constexpr int kSettle = 10;
  size_t settled = 0;
  int ran = 0;
  while (ran < frames) {
    if (ran == kSettle) settled = log.Lines().size();
    ++ran;
    if (!game.Frame(1.0 / 60)) break;  // the scene quit
  }
  const int watched = ran - kSettle;
  const auto [line, times] = MostRepeated(log.Lines(), settled);
  // Physics steps at 50 a second and frames at 60, so a line per step comes in most frames.
  if (watched > 0 && times >= static_cast<size_t>(watched) / 2)
    Fault("the log grows by the same line frame after frame: " + line);
}

}  // namespace rf::fuzz
