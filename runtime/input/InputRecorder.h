#pragma once
// Records what the player fed the input system, frame by frame, as a scripted-input timeline
// (the InputScript format) that plays the same run again: every finger change as it was fed
// (touch screen, mouse, browser touches), and the keyboard's, gamepads' and any script's axes
// and buttons whenever they change. On-screen controls are not recorded: the fingers that
// worked them are, and on replay the same fingers work them again.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "runtime/core/Math.h"

namespace rf {

class InputSystem;

class InputRecorder {
 public:
  // Called by the input system in each frame once everything was fed, before delivery.
  void Capture(long long frame, InputSystem& input);
  // The timeline so far, as the text of a script file ({"entries": [...]}).
  std::string TimelineJson() const;
  // Entries recorded so far.
  size_t EntryCount() const { return entries_.size(); }

  struct Held {
    std::string name;
    float value = 0;  // an axis
    bool down = false;  // a button
  };
  // A point of the recording from which a later part plays on its own.
  struct Mark {
    size_t entry = 0;
    std::vector<Held> axes, buttons;  // as they stood
    std::vector<int> fingers;         // the fingers down
  };
  Mark MarkNow() const { return {entries_.size(), axes_, buttons_, fingers_}; }
  // The timeline recorded since the mark, as a script file's text: the axes and buttons held
  // at the mark come first, in `firstFrame`; a finger that was down at the mark plays no more
  // moves or lift until it touches again (its touch began before the part).
  std::string TimelineJson(const Mark& from, long long firstFrame) const;

 private:
  struct Entry {
    long long frame = 0;
    int kind = 0;  // 0 down, 1 move, 2 up, 3 axis, 4 press, 5 release
    int finger = 0;
    bool hasPosition = false;
    Vec2 position{0, 0};
    std::string name;
    float value = 0;
  };
  static void AddJson(nlohmann::json& list, const Entry& e);
  std::vector<Entry> entries_;
  std::vector<Held> axes_;
  std::vector<Held> buttons_;
  std::vector<int> fingers_;  // down now
};

}  // namespace rf
