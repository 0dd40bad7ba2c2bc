#pragma once
// The trace: JSON lines of what happened, each stamped with the frame and the game time,
// so runs can be compared and bug reports replayed. Off unless a file or capture is open.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Trace {
 public:
  // Starts writing to a file (truncated); false when it cannot be opened.
  static bool Open(const std::string& path);
  // Stops writing to the file. False when some event could not be written since Open (a full
  // disk, say; writing stopped there), with the reason in `why`.
  static bool Close(std::string* why = nullptr);
  // True when some file or capture listens: callers skip building costly events otherwise.
  static bool Enabled();
  // Writes {"frame":..,"time":..,"event":type, ...fields}; fields named "frame", "time" or
  // "event" are dropped, so the stamp and the type always stand.
  static void Emit(std::string_view type, nlohmann::json fields = nlohmann::json::object());
  // The clock stamped on events; the frame loop sets it.
  static void SetClock(long long frame, double gameTime);
};

// Collects trace events while it lives (tests).
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  const std::vector<nlohmann::json>& Events() const { return events_; }
  // The events of one type, in order.
  std::vector<nlohmann::json> OfType(std::string_view type) const;

 private:
  friend class Trace;
  std::vector<nlohmann::json> events_;
};

}  // namespace rf
