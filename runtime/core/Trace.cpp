/*
 * Turns events into JSON and hands each one to the open file and to the live captures, which add
 * and remove themselves in one shared static state. The frame loop sets the clock, Emit stamps it
 * on, and a failed write is remembered until Close reports it.
 */
#include "runtime/core/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace rf {
namespace {
struct TraceState {
  std::FILE* file = nullptr;
  int writeError = 0;  // errno of the first failed write since Open; the file was closed then
  long long frame = 0;
  double time = 0;
  std::vector<TraceCapture*> captures;
  bool emitting = false;
};
TraceState& State() {
  static TraceState state;
  return state;
}
}  // namespace

bool Trace::Open(const std::string& path) {
  Close();
  State().file = std::fopen(path.c_str(), "w");
  return State().file != nullptr;
}

bool Trace::Close(std::string* why) {
  TraceState& s = State();
  if (s.file && std::fclose(s.file) != 0 && s.writeError == 0) s.writeError = errno;
  s.file = nullptr;
  // Reading the error also clears it, so a second Close returns true. Open calls Close first and
  // ignores the result.
  const int error = std::exchange(s.writeError, 0);
  if (error != 0 && why) *why = std::strerror(error);
  return error == 0;
}

bool Trace::Enabled() { return State().file != nullptr || !State().captures.empty(); }

void Trace::SetClock(long long frame, double gameTime) {
  State().frame = frame;
  State().time = gameTime;
}

void Trace::Emit(std::string_view type, nlohmann::json fields) {
  TraceState& s = State();
  // An Emit made while another is running is dropped, which rules out recursion.
  if (!Enabled() || s.emitting) return;
  s.emitting = true;
  // The stamp goes in last so that no field can stand in for it.
  nlohmann::json event = fields.is_object() ? std::move(fields) : nlohmann::json::object();
  event["frame"] = s.frame;
  event["time"] = s.time;
  event["event"] = std::string(type);
  if (s.file) {
    // Invalid UTF-8 is replaced; the default handler would throw.
    const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Flushing per event brings out a write error at the event that met it.
    if (std::fprintf(s.file, "%s\n", line.c_str()) < 0 || std::fflush(s.file) != 0) {
      // A full disk, say: stop writing and tell it on Close.
      s.writeError = errno;
      std::fclose(s.file);
      s.file = nullptr;
    }
  }
  // Captures receive the event even when the file write has just failed.
  for (TraceCapture* c : s.captures) c->events_.push_back(event);
  s.emitting = false;
}

TraceCapture::TraceCapture() { State().captures.push_back(this); }
TraceCapture::~TraceCapture() { std::erase(State().captures, this); }

std::vector<nlohmann::json> TraceCapture::OfType(std::string_view type) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : events_)
    if (e.value("event", "") == type) out.push_back(e);
  return out;
}

}  // namespace rf
