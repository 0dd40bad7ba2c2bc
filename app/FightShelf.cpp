/*
 * Stores replay texts as numbered files in one folder and turns them back into rows for a list.
 * The folder holds all the state: the numbers are scanned afresh for each save or listing, so a
 * new object on the same folder carries on where another stopped. Saving writes first and prunes
 * afterwards. Listing loads each file as a replay and falls back to a lenient JSON read for one
 * that is refused.
 */
#include "app/FightShelf.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/Replay.h"
#include "runtime/core/FileBytes.h"
#include "runtime/core/Log.h"
#include "runtime/storage/DurableWrite.h"

namespace fs = std::filesystem;

namespace rf::app {
namespace {

constexpr std::string_view kPrefix = "fight-";
constexpr std::string_view kExtension = ".json";

// "Tes" is the duel and "Beta" the rumble; another scene's fights go by its name.
std::string ModeOf(const std::string& scene) {
  if (scene == "Tes") return "duel";
  if (scene == "Beta") return "rumble";
  return scene;
}

// What a refused file still says of itself, read leniently: a file of another build names its
// mode and time as well as any.
void ReadWhatItSays(const std::string& path, KeptFight& row) {
  std::string text;
  std::string why;
  if (!ReadFileBytes(path, 64u << 20, text, why)) return;
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // row keeps its defaults.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return;
  if (const auto scene = doc.find("scene"); scene != doc.end() && scene->is_string()) row.mode = ModeOf(*scene);
  const auto summary = doc.find("summary");
  if (summary == doc.end() || !summary->is_object()) return;
  // The summary's own mode comes second so that it overrides the one derived from the scene.
  const auto mode = summary->find("mode");
  if (mode != summary->end() && mode->is_string()) row.mode = *mode;
  const auto level = summary->find("level");
  if (level != summary->end() && level->is_number_integer()) row.level = *level;
  const auto at = summary->find("playedAt");
  if (at != summary->end() && at->is_number_integer()) row.playedAt = *at;
}

}  // namespace

FightShelf::FightShelf(std::string folder) : folder_(std::move(folder)) {}

std::optional<long long> FightShelf::Number(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size());
  // Nine digits cannot overflow the sum below, and refusing a leading zero leaves one spelling per
  // number: "fight-12" gives 12, "fight-012" and "fight-0" give none.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
  long long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<long long> FightShelf::Kept() const {
  std::vector<long long> numbers;
  std::error_code ec;
  // A folder that is missing or can't be opened sets ec, so the loop is skipped and the result is
  // empty.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != kExtension || !it->is_regular_file(ec)) continue;
    if (const auto n = Number(p.stem().string())) numbers.push_back(*n);
  }
  // Directory order is unspecified; Keep takes the last entry as the highest, and List walks
  // backwards for newest first.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string FightShelf::PathOf(long long number) const {
  return (fs::path(folder_) / (std::string(kPrefix) + std::to_string(number) + std::string(kExtension))).string();
}

std::optional<long long> FightShelf::Keep(std::string_view replayText) {
  std::vector<long long> kept = Kept();
  const long long next = kept.empty() ? 1 : kept.back() + 1;
  const std::string path = PathOf(next);
  // Written before anything is removed, so a failed write costs no older fight.
  const DurableWriteResult written = WriteFileDurably(path, replayText);
  if (!written.ok) {
    Log("Cannot keep the fight " + path + ": " + written.error);
    return std::nullopt;
  }
  kept.push_back(next);
  std::error_code ec;
  // Adding kKept to i avoids the unsigned wrap that size() - kKept would have on a short list.
  // With 11 numbers only i = 0 passes, removing the lowest. A failed removal is ignored; the next
  // Keep finds that file again and retries.
  for (size_t i = 0; i + kKept < kept.size(); ++i) fs::remove(PathOf(kept[i]), ec);
  return next;
}

std::vector<KeptFight> FightShelf::List() const {
  std::vector<KeptFight> rows;
  const std::vector<long long> kept = Kept();
  for (auto n = kept.rbegin(); n != kept.rend(); ++n) {
    KeptFight row;
    row.number = *n;
    std::string error;
    std::string brief;
    const std::optional<Replay> fight = LoadReplay(PathOf(*n), error, &brief);
    if (!fight) {
      row.playable = false;
      row.refused = brief;
      ReadWhatItSays(PathOf(*n), row);
    } else if (fight->summary) {
      row.mode = fight->summary->mode;
      row.level = fight->summary->level;
      row.outcome = fight->summary->outcome;
      row.seconds = fight->summary->seconds;
      row.playedAt = fight->summary->playedAt;
    } else {
      // An older file: its scene and length are all it tells.
      row.mode = ModeOf(fight->scene);
      row.seconds = ReplaySeconds(*fight);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace rf::app
