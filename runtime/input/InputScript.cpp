/*
 * Reads a JSON list of timed input actions and hands them out as their frame or game time arrives.
 * Parse checks the whole text first and stops at the first fault, so a script that exists has
 * passed every check. It then builds two sorted index lists, one by frame and one by time, each
 * with its own cursor. TakeDue moves those cursors forward, Finished compares them with the list
 * ends, and Rewind puts them back to the start.
 */
#include "runtime/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>

#include "runtime/core/FileBytes.h"
#include "runtime/core/JsonText.h"

namespace rf {
namespace {

using Json = nlohmann::json;

// A game time counts as reached when within this of the frame's start, so times written as
// multiples of the frame length fire in the frame they name despite rounding.
constexpr double kTimeSlack = 1e-6;
// The error text in ReadFinger spells out this limit, so the two have to change together.
constexpr int kMaxFinger = 9;

// The line on which each element of the top-level "entries" array starts. The text is known
// to be valid JSON; this only follows strings and nesting.
std::vector<int> EntryLines(std::string_view text) {
  // Walks the text once, tracking depth: 1 is inside the top-level object, 2 directly inside the
  // entries array. An element's line is noted at its first character, when awaiting is set by the
  // opening bracket or by a comma at depth 2.
  std::vector<int> lines;
  int line = 1;
  int depth = 0;
  bool inString = false, escaped = false;
  std::string lastTopString, current;
  bool inEntries = false, awaiting = false;
  for (char c : text) {
    if (c == '\n') ++line;
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote doesn't end the string and
      // brackets inside strings never count as nesting.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
        // Keys and string values both land here; what matters is which string came last before an
        // opening bracket.
        if (depth == 1) lastTopString = current;
      } else if (depth == 1) {
        current += c;
      }
      continue;
    }
    // The colon is skipped with the white space, so a key is still remembered when its value
    // begins.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ':') continue;
    if (inEntries && depth == 2) {
      if (c == ',') {
        awaiting = true;
        continue;
      }
      // The closing bracket is excluded so that an empty array gives no line.
      if (awaiting && c != ']') {
        lines.push_back(line);
        awaiting = false;
      }
    }
    if (c == '"') {
      inString = true;
      current.clear();
    } else if (c == '{' || c == '[') {
      if (c == '[' && depth == 1 && lastTopString == "entries" && lines.empty() && !inEntries) {
        inEntries = true;
        awaiting = true;
      }
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
      if (inEntries && depth == 1) inEntries = false;
    } else if (depth == 1) {
      lastTopString.clear();  // a number or literal value at the top level
    }
  }
  return lines;
}

// Carries the entry being read so every error names it.
struct Reader {
  // Held by reference, so the file name must outlive the reader; Parse builds one reader per entry
  // from its own argument.
  const std::string& file;
  int index;
  int line;
  std::string error;

  bool Fail(std::string_view field, const std::string& message) {
    std::ostringstream s;
    s << "input script \"" << file << "\": entry " << index;
    if (line > 0) s << " (line " << line << ")";
    if (!field.empty()) s << ", field \"" << field << "\"";
    s << ": " << message;
    error = s.str();
    return false;
  }
};

bool ReadNumber(Reader& r, const Json& e, const char* field, double& out) {
  auto it = e.find(field);
  if (it == e.end()) return r.Fail(field, "is missing");
  if (!it->is_number()) return r.Fail(field, "must be a number");
  out = it->get<double>();
  return true;
}

bool ReadName(Reader& r, const Json& e, const char* field, std::string& out) {
  auto it = e.find(field);
  if (it == e.end()) return r.Fail(field, "is missing");
  if (!it->is_string() || it->get<std::string>().empty()) return r.Fail(field, "must be a non-empty string");
  out = it->get<std::string>();
  return true;
}

bool ReadFinger(Reader& r, const Json& e, int& out) {
  auto it = e.find("finger");
  // A missing finger is allowed and leaves the entry's own default in place.
  if (it == e.end()) return true;
  if (!it->is_number_integer()) return r.Fail("finger", "must be an integer");
  const long long f = it->get<long long>();
  // Compared while still a long long, so a huge number can't wrap into the allowed range when it
  // is narrowed to int.
  if (f < -kMaxFinger || f > kMaxFinger) return r.Fail("finger", "must be between -9 and 9");
  out = static_cast<int>(f);
  return true;
}

bool ReadPosition(Reader& r, const Json& e, bool required, InputScript::Entry& out) {
  const bool hasX = e.contains("x"), hasY = e.contains("y");
  // For an "up" entry the position may be left out as a whole. Giving just one of x and y falls
  // through to ReadNumber, which reports the other as missing.
  if (!required && !hasX && !hasY) return true;
  double x = 0, y = 0;
  if (!ReadNumber(r, e, "x", x) || !ReadNumber(r, e, "y", y)) return false;
  // Screen pixels are floats from here on.
  constexpr double kMaxPixel = std::numeric_limits<float>::max();
  // Checked before the cast, since converting a double beyond the float range is undefined.
  if (std::fabs(x) > kMaxPixel) return r.Fail("x", "is too large for a screen position");
  if (std::fabs(y) > kMaxPixel) return r.Fail("y", "is too large for a screen position");
  out.hasPosition = true;
  out.position = Vec2(static_cast<float>(x), static_cast<float>(y));
  return true;
}

bool ReadEntry(Reader& r, const Json& e, InputScript::Entry& out) {
  if (!e.is_object()) return r.Fail("", "must be an object");

  // Type first: it decides which other fields belong.
  auto type = e.find("type");
  if (type == e.end()) return r.Fail("type", "is missing");
  if (!type->is_string()) return r.Fail("type", "must be a string");
  static const std::pair<const char*, InputScript::Kind> kinds[] = {
      {"down", InputScript::Kind::Down},   {"move", InputScript::Kind::Move},
      {"up", InputScript::Kind::Up},       {"axis", InputScript::Kind::Axis},
      {"press", InputScript::Kind::Press}, {"release", InputScript::Kind::Release},
      {"click", InputScript::Kind::Click},
  };
  const std::string typeName = type->get<std::string>();
  bool known = false;
  for (const auto& [n, k] : kinds)
    if (typeName == n) {
      out.kind = k;
      known = true;
    }
  if (!known)
    return r.Fail("type", "unknown type \"" + typeName + "\" (down, move, up, axis, press, release or click)");

  // When.
  const bool hasFrame = e.contains("frame"), hasTime = e.contains("time");
  if (hasFrame && hasTime) return r.Fail("time", "give either \"frame\" or \"time\", not both");
  if (!hasFrame && !hasTime) return r.Fail("frame", "is missing (give \"frame\" or \"time\")");
  if (hasFrame) {
    const Json& f = e.at("frame");
    // A number written with a decimal point is refused even when whole: 3 passes, 3.0 does not.
    if (!f.is_number_integer() || f.get<long long>() < 0) return r.Fail("frame", "must be a whole number, 0 or more");
    out.atFrame = true;
    out.frame = f.get<long long>();
  } else {
    const Json& t = e.at("time");
    if (!t.is_number() || !(t.get<double>() >= 0)) return r.Fail("time", "must be a number of seconds, 0 or more");
    out.atFrame = false;
    out.time = t.get<double>();
  }

  static constexpr const char* kFingerFields[] = {"finger", "x", "y"};
  static constexpr const char* kAxisFields[] = {"name", "value"};
  static constexpr const char* kButtonFields[] = {"name"};
  static constexpr const char* kClickFields[] = {"control", "finger"};
  // Each case below points this at the fields its kind accepts; the arrays are static, so the span
  // stays valid for the check after the switch.
  std::span<const char* const> allowed;
  switch (out.kind) {
    case InputScript::Kind::Down:
    case InputScript::Kind::Move:
      allowed = kFingerFields;
      if (!ReadFinger(r, e, out.finger) || !ReadPosition(r, e, true, out)) return false;
      break;
    case InputScript::Kind::Up:
      allowed = kFingerFields;
      if (!ReadFinger(r, e, out.finger) || !ReadPosition(r, e, false, out)) return false;
      break;
    case InputScript::Kind::Axis: {
      allowed = kAxisFields;
      double v = 0;
      if (!ReadName(r, e, "name", out.name) || !ReadNumber(r, e, "value", v)) return false;
      if (v < -1 || v > 1) return r.Fail("value", "must be between -1 and 1");
      out.value = static_cast<float>(v);
      break;
    }
    case InputScript::Kind::Press:
    case InputScript::Kind::Release:
      allowed = kButtonFields;
      if (!ReadName(r, e, "name", out.name)) return false;
      break;
    case InputScript::Kind::Click:
      allowed = kClickFields;
      if (!ReadName(r, e, "control", out.name) || !ReadFinger(r, e, out.finger)) return false;
      break;
  }

  // Anything else is a typo or a field of another type: refusing it beats ignoring it.
  for (auto it = e.begin(); it != e.end(); ++it) {
    // An "axis" entry with an "x" is refused here by name, as is a misspelt optional field such as
    // "fingr", which no earlier check would notice.
    const std::string& key = it.key();
    if (key == "type" || key == "frame" || key == "time") continue;
    if (key == "note") {
      if (!it->is_string()) return r.Fail("note", "must be a string");
      continue;
    }
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      return r.Fail(key, "does not belong to a \"" + typeName + "\" entry");
  }
  return true;
}

InputScriptResult Failed(std::string message) {
  InputScriptResult r;
  r.error = std::move(message);
  return r;
}

}  // namespace

InputScriptResult InputScript::Parse(std::string_view text, const std::string& fileName) {
  JsonFault fault;
  std::optional<Json> parsed = ParseJson(text, fault);
  if (!parsed)
    return Failed("input script \"" + fileName + "\": line " + std::to_string(fault.line) +
                  ": not valid JSON: " + fault.reason);
  const Json& root = *parsed;
  const std::string head = "input script \"" + fileName + "\": ";
  if (!root.is_object()) return Failed(head + "the file must hold an object with \"entries\"");
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != "entries" && it.key() != "note")
      return Failed(head + "field \"" + it.key() + "\": unknown (a script has \"entries\" and an optional \"note\")");
  auto list = root.find("entries");
  if (list == root.end()) return Failed(head + "field \"entries\": is missing");
  if (!list->is_array()) return Failed(head + "field \"entries\": must be an array");

  // The parsed tree keeps no positions, so line numbers come from a second pass over the text.
  std::vector<int> lines = EntryLines(text);
  // The two passes can disagree, for example when the key "entries" is written with an escape,
  // which the line scan doesn't decode. Every line then becomes 0, and errors name the entry by
  // its index alone.
  if (lines.size() != list->size()) lines.assign(list->size(), 0);

  InputScript script;
  script.fileName_ = fileName;
  script.entries_.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    Reader r{fileName, static_cast<int>(i), lines[i], {}};
    Entry entry;
    entry.index = static_cast<int>(i);
    entry.line = lines[i];
    // Nothing of the script is handed back when an entry fails, so a caller never gets a partial
    // one.
    if (!ReadEntry(r, (*list)[i], entry)) return Failed(r.error);
    script.entries_.push_back(std::move(entry));
  }
  // Each entry goes into exactly one of the lists, as an index into entries_, which stays right
  // when the script is moved into the result. The stable sorts keep file order among entries due
  // at the same frame or time.
  for (const Entry& e : script.entries_) (e.atFrame ? script.byFrame_ : script.byTime_).push_back(e.index);
  std::stable_sort(script.byFrame_.begin(), script.byFrame_.end(),
                   [&](int a, int b) { return script.entries_[a].frame < script.entries_[b].frame; });
  std::stable_sort(script.byTime_.begin(), script.byTime_.end(),
                   [&](int a, int b) { return script.entries_[a].time < script.entries_[b].time; });
  InputScriptResult result;
  result.script = std::move(script);
  return result;
}

InputScriptResult InputScript::Load(const std::string& path) {
  // Scripts are small; a bigger file is not one.
  constexpr size_t kMaxScriptBytes = size_t{16} << 20;
  std::string text, why;
  // The reader's reason is put behind the path, so a file that can't be read is reported in the
  // same form as one that fails to parse.
  if (!ReadFileBytes(path, kMaxScriptBytes, text, why)) return Failed("input script \"" + path + "\": " + why);
  return Parse(text, path);
}

// Appends entries that have become due and moves the cursors past them, so each is given once
// until Rewind. Entries from skipped frames are caught up, because the test is "at or before". The
// pointers lead into entries_ and hold as long as that vector isn't changed.
void InputScript::TakeDue(long long frame, double gameTime, std::vector<const Entry*>& out) {
  const size_t first = out.size();
  while (nextFrame_ < byFrame_.size() && entries_[byFrame_[nextFrame_]].frame <= frame)
    out.push_back(&entries_[byFrame_[nextFrame_++]]);
  while (nextTime_ < byTime_.size() && entries_[byTime_[nextTime_]].time <= gameTime + kTimeSlack)
    out.push_back(&entries_[byTime_[nextTime_++]]);
  // Puts this call's additions in file order and leaves what the caller already had in out alone.
  // If entry 0 is due by time and entry 1 by frame, the loops append 1 first and the sort restores
  // 0, 1. After skipped frames file order also wins over due order: entry 0 at frame 5 comes
  // before entry 1 at frame 3.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const Entry* a, const Entry* b) { return a->index < b->index; });
}

// A script with no entries is finished from the start.
bool InputScript::Finished() const { return nextFrame_ == byFrame_.size() && nextTime_ == byTime_.size(); }

// The entries and their sorted lists never change after parsing, so resetting the cursors is
// enough to play the script again.
void InputScript::Rewind() {
  nextFrame_ = 0;
  nextTime_ = 0;
}

}  // namespace rf
