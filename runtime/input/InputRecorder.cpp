/*
 * Turns live input into a timeline of changes and writes it as JSON. Capture takes the pending
 * touch changes, then compares each axis and button with the value last recorded and stores an
 * entry only where they differ. TimelineJson writes the whole recording, or the part after a Mark,
 * which must first restate what was held at that point.
 */
#include "runtime/input/InputRecorder.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/input/InputSystem.h"

namespace rf {
namespace {

// The feeds a person's devices (or a script) drive; the on-screen controls' feed follows from
// the recorded fingers.
constexpr InputFeed kRecordedFeeds[] = {InputFeed::Script, InputFeed::Keyboard, InputFeed::Gamepad};

}  // namespace

void InputRecorder::Capture(long long frame, InputSystem& in) {
  for (const TouchInput::Change& c : in.Touch().Pending()) {
    Entry e;
    e.frame = frame;
    // The kinds index kTypes in AddJson, so the two must stay in step: 0 to 2 are touches, 3 an
    // axis, 4 and 5 a button.
    e.kind = c.event == TouchInput::Event::Down ? 0 : c.event == TouchInput::Event::Up ? 2 : 1;
    e.finger = c.index;
    e.hasPosition = c.hasPosition;
    e.position = c.position;
    // Erasing first keeps a finger listed once however often it moves; an up leaves it out.
    std::erase(fingers_, e.finger);
    if (e.kind != 2) fingers_.push_back(e.finger);
    entries_.push_back(std::move(e));
  }
  VirtualInput& v = in.Virtual();
  for (const std::string& name : v.AxisNames()) {
    float value = 0;
    for (InputFeed feed : kRecordedFeeds) {
      const float f = v.FeedAxis(name, feed);
      // The strongest deflection wins with its sign: -0.8 from one feed and 0.5 from another
      // record -0.8. On a tie the earlier feed stays.
      if (std::fabs(f) > std::fabs(value)) value = f;
    }
    auto it = std::find_if(axes_.begin(), axes_.end(), [&](const Held& h) { return h.name == name; });
    if (it == axes_.end()) it = axes_.insert(axes_.end(), Held{name});
    if (it->value == value) continue;
    it->value = value;
    Entry e;
    e.frame = frame;
    e.kind = 3;
    e.name = name;
    e.value = value;
    entries_.push_back(std::move(e));
  }
  for (const std::string& name : v.ButtonNames()) {
    bool down = false;
    for (InputFeed feed : kRecordedFeeds) down = down || v.FeedHolds(name, feed);
    auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const Held& h) { return h.name == name; });
    if (it == buttons_.end()) it = buttons_.insert(buttons_.end(), Held{name});
    if (it->down == down) continue;
    it->down = down;
    Entry e;
    e.frame = frame;
    e.kind = down ? 4 : 5;
    e.name = name;
    entries_.push_back(std::move(e));
  }
}

void InputRecorder::AddJson(nlohmann::json& list, const Entry& e) {
  static const char* const kTypes[] = {"down", "move", "up", "axis", "press", "release"};
  nlohmann::json j = {{"frame", e.frame}, {"type", kTypes[e.kind]}};
  if (e.kind <= 2) {
    j["finger"] = e.finger;
    if (e.hasPosition) {
      j["x"] = e.position.x;
      j["y"] = e.position.y;
    }
  } else {
    j["name"] = e.name;
    if (e.kind == 3) j["value"] = e.value;
  }
  list.push_back(std::move(j));
}

std::string InputRecorder::TimelineJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Entry& e : entries_) AddJson(list, e);
  return nlohmann::json{{"entries", std::move(list)}}.dump();
}

std::string InputRecorder::TimelineJson(const Mark& from, long long firstFrame) const {
  nlohmann::json list = nlohmann::json::array();
  // Axes at 0 and buttons that are up need no entry; the others are restated on firstFrame, ahead
  // of the recorded entries, which keep their own frame numbers.
  for (const Held& a : from.axes) {
    if (a.value == 0) continue;
    Entry e;
    e.frame = firstFrame;
    e.kind = 3;
    e.name = a.name;
    e.value = a.value;
    AddJson(list, e);
  }
  for (const Held& b : from.buttons) {
    if (!b.down) continue;
    Entry e;
    e.frame = firstFrame;
    e.kind = 4;
    e.name = b.name;
    AddJson(list, e);
  }
  std::vector<int> earlier = from.fingers;  // touches that began before the part
  // A mark beyond the end is cut to the entry count, so nothing is copied.
  for (size_t i = std::min(from.entry, entries_.size()); i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.kind <= 2 && std::find(earlier.begin(), earlier.end(), e.finger) != earlier.end()) {
      // If finger 1 was down at the mark, its moves and its up are skipped; its next down takes it
      // off the list, and from there it is written normally.
      if (e.kind != 0) continue;
      std::erase(earlier, e.finger);
    }
    AddJson(list, e);
  }
  return nlohmann::json{{"entries", std::move(list)}}.dump();
}

}  // namespace rf
