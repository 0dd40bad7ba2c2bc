#pragma once
// Scripted input: a JSON timeline that plays fingers, axes, buttons and clicks on named
// on-screen controls into the input services, for tests, demos and bug reports.
//
//   {"entries": [
//     {"frame": 10, "type": "down", "finger": 0, "x": 900, "y": 500},
//     {"frame": 12, "type": "move", "finger": 0, "x": 950, "y": 500},
//     {"frame": 20, "type": "up", "finger": 0},
//     {"time": 1.5, "type": "axis", "name": "Horizontal", "value": -1},
//     {"time": 2.0, "type": "press", "name": "LPunch"},
//     {"time": 2.1, "type": "release", "name": "LPunch"},
//     {"frame": 300, "type": "click", "control": "PlayButton", "note": "start the duel"}
//   ]}
//
// Each entry has exactly one of "frame" (the engine's frame number, counted from 1) or "time"
// (game seconds; it fires in the first frame that starts at or after it), and a "type":
//   down, move  — "x", "y" (screen pixels, top-left origin); "finger" (−9..9, default 0)
//   up          — "finger"; optional "x", "y" (else where the finger last was)
//   axis        — "name", "value" (−1..1); it holds until the next axis entry of that name
//   press, release — "name" of a virtual button
//   click       — "control": the named on-screen control's centre is touched this frame and
//                 let go the next; optional "finger"
// and may carry a "note" for the reader. Entries due in the same frame play in file order.
// A finger stays down from its "down" to its "up": a "down" on an on-screen stick followed by a
// "move" beside it holds the stick pushed that way until the "up".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"

namespace rf {

class InputScript;
struct InputScriptResult;

class InputScript {
 public:
  enum class Kind { Down, Move, Up, Axis, Press, Release, Click };

  struct Entry {
    int index = 0;  // position in the file's entry list, from 0
    int line = 0;   // line of the file where it starts (0 when unknown)
    bool atFrame = true;
    long long frame = 0;
    double time = 0;
    Kind kind = Kind::Down;
    int finger = 0;
    bool hasPosition = false;
    Vec2 position{0, 0};
    std::string name;  // axis, button or control name
    float value = 0;   // axis value
  };

  // Reads a script file; `path` names it in errors.
  static InputScriptResult Load(const std::string& path);
  // Reads a script from text; `fileName` names it in errors.
  static InputScriptResult Parse(std::string_view text, const std::string& fileName);

  const std::vector<Entry>& Entries() const { return entries_; }
  const std::string& FileName() const { return fileName_; }

  // Appends the entries due by this frame and game time that have not played yet, in file
  // order, and marks them played.
  void TakeDue(long long frame, double gameTime, std::vector<const Entry*>& out);
  // True once every entry has played.
  bool Finished() const;
  // Plays again from the start.
  void Rewind();

 private:
  std::string fileName_;
  std::vector<Entry> entries_;
  std::vector<int> byFrame_;  // entry indices at frames, in frame order then file order
  std::vector<int> byTime_;   // entry indices at times, in time order then file order
  size_t nextFrame_ = 0;
  size_t nextTime_ = 0;
};

// The outcome of reading a script: the script, or one error naming the entry, line and field.
struct InputScriptResult {
  std::optional<InputScript> script;
  std::string error;  // empty on success
  explicit operator bool() const { return script.has_value(); }
};

}  // namespace rf
