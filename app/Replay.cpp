/*
 * Turns a Replay into JSON text and back, and works out its playing time. ReplayText hashes the
 * compact dump of the body and then adds the hash as one more field; LoadReplay takes that field
 * out, dumps the rest again and compares. Both sides therefore depend on the JSON library dumping
 * equal content to equal text. Loading goes from format to hash to build, and only then reads the
 * fields.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/Version.h"
#include "runtime/core/FileBytes.h"

namespace rf::app {
namespace {

constexpr int kReplayFormat = 1;
// A long fight's timeline stays far below this.
constexpr size_t kLargestReplay = 64u << 20;

// FNV-1a over the text: enough to tell an edited file, not meant to stop a forger.
std::string Check(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  // Unsigned, so a byte such as 0xC3 is mixed in as 195 and not sign-extended over the high bits
  // of the hash.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen zero-padded hex digits and the terminator, so every hash has the same length.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

nlohmann::json Body(const Replay& r) {
  nlohmann::json body = {{"replay", kReplayFormat},
                         {"version", r.version},
                         {"seed", r.seed},
                         {"scene", r.scene},
                         {"frames", r.frames},
                         {"screen", {r.screenWidth, r.screenHeight}},
                         {"store", nlohmann::json::parse(r.store, nullptr, false)},
                         {"input", nlohmann::json::parse(r.input, nullptr, false)}};
  if (r.start)
    body["start"] = {{"random", r.start->random},
                     {"time", r.start->clock.time},
                     {"unscaledTime", r.start->clock.unscaledTime},
                     {"timeScale", r.start->clock.scale},
                     {"frame", r.start->clock.frames},
                     {"stepDebt", r.start->stepDebt}};
  if (r.summary)
    body["summary"] = {{"mode", r.summary->mode},       {"level", r.summary->level},
                       {"outcome", r.summary->outcome}, {"seconds", r.summary->seconds},
                       {"playedAt", r.summary->playedAt}};
  // Exactly one of the two timing fields is written; LoadReplay tells the modes apart by whether
  // "dt" is present.
  if (r.dt > 0)
    body["dt"] = r.dt;
  else
    body["frameTimes"] = r.frameTimes;
  return body;
}

}  // namespace

std::string ReplayText(const Replay& replay) {
  nlohmann::json body = Body(replay);
  // The hash is taken before "check" exists in the body, which is why the loader erases that field
  // before hashing.
  body["check"] = Check(body.dump());
  return body.dump() + "\n";
}

double ReplaySeconds(const Replay& replay) {
  if (replay.dt > 0) return static_cast<double>(replay.frames) * replay.dt;
  double seconds = 0;
  // Negative counts become 0 before the cast, which would otherwise make them huge. Times past the
  // frame count are ignored: five times with frames at 3 add up only the first three.
  const size_t frames = std::min(replay.frameTimes.size(), static_cast<size_t>(std::max(0LL, replay.frames)));
  for (size_t i = 0; i < frames; ++i) seconds += replay.frameTimes[i];
  return seconds;
}

std::optional<Replay> LoadReplay(const std::string& path, std::string& error, std::string* brief) {
  std::string text;
  std::string why;
  auto say = [&](const char* words) {
    if (brief) *brief = words;
  };
  if (!ReadFileBytes(path, kLargestReplay, text, why)) {
    error = "--replay: " + path + " " + why;
    say("the file cannot be read");
    return std::nullopt;
  }
  // With exceptions off, broken text gives a discarded value, which the is_object test below turns
  // into a refusal.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  // Every refusal below but the other build's is a damaged or edited file.
  say("the file is damaged");
  auto refuse = [&](const std::string& reason) {
    error = "--replay: " + path + " " + reason;
    return std::nullopt;
  };
  if (!doc.is_object() || !doc.contains("replay") || doc["replay"] != kReplayFormat)
    return refuse("is not a replay of this game (/replay is not " + std::to_string(kReplayFormat) + ")");
  const auto check = doc.find("check");
  if (check == doc.end() || !check->is_string()) return refuse("has no /check");
  // Copied out first, because erasing the field destroys the string that `check` points to.
  const std::string claimed = *check;
  doc.erase("check");
  // Object keys are kept sorted by default, so different spacing or key order in the file still
  // gives the same hash; a changed value does not.
  if (Check(doc.dump()) != claimed) return refuse("was changed after it was recorded (/check does not match)");
  // Indexing a missing key inserts null, so an absent version is refused here as well as one of
  // another type.
  if (!doc["version"].is_string()) return refuse("has no /version");
  if (doc["version"] != GameVersion()) {
    say("made by another version");
    return refuse("was recorded by build " + doc["version"].get<std::string>() + ", and this is build " +
                  GameVersion() + ": it would not play the same fight, so it is not played");
  }
  Replay r;
  r.version = doc["version"];
  // at() throws on a missing key and get() on a mismatched type; the catch below turns both into a
  // refusal.
  try {
    r.seed = doc.at("seed").get<unsigned long long>();
    r.scene = doc.at("scene").get<std::string>();
    r.frames = doc.at("frames").get<long long>();
    r.screenWidth = doc.at("screen").at(0).get<int>();
    r.screenHeight = doc.at("screen").at(1).get<int>();
    if (doc.contains("dt"))
      r.dt = doc["dt"].get<double>();
    else
      r.frameTimes = doc.at("frameTimes").get<std::vector<double>>();
    if (doc.contains("start")) {
      const nlohmann::json& s = doc["start"];
      ReplayStart start;
      start.random = s.at("random").get<std::array<uint32_t, 4>>();
      start.clock.time = s.at("time").get<double>();
      start.clock.unscaledTime = s.at("unscaledTime").get<double>();
      start.clock.scale = s.at("timeScale").get<float>();
      start.clock.frames = s.at("frame").get<long long>();
      start.stepDebt = s.at("stepDebt").get<double>();
      // The OR is zero only when all four words are: {0, 0, 0, 5} passes.
      if ((start.random[0] | start.random[1] | start.random[2] | start.random[3]) == 0)
        return refuse("has an empty /start/random");
      r.start = start;
    }
    if (doc.contains("summary")) {
      const nlohmann::json& s = doc["summary"];
      FightSummary summary;
      summary.mode = s.at("mode").get<std::string>();
      summary.level = s.at("level").get<int>();
      summary.outcome = s.at("outcome").get<std::string>();
      summary.seconds = s.at("seconds").get<double>();
      summary.playedAt = s.at("playedAt").get<long long>();
      r.summary = summary;
    }
    if (!doc.at("store").is_object() || !doc.at("input").is_object()) return refuse("has no /store or /input");
  } catch (const nlohmann::json::exception& e) {
    return refuse(std::string("has a field of the wrong kind (") + e.what() + ")");
  }
  // Without a fixed time each frame needs its own: 100 frames with 99 times are refused, while 101
  // times are accepted.
  if (r.frames < 0 || (r.dt <= 0 && static_cast<long long>(r.frameTimes.size()) < r.frames))
    return refuse("has fewer /frameTimes than /frames");
  r.store = doc["store"].dump();
  r.input = doc["input"].dump();
  // Clears the "damaged" wording set in advance, so `brief` is empty on success.
  say("");
  return r;
}

}  // namespace rf::app
