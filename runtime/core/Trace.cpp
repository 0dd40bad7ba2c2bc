#include "runtime/core/Trace.h"

#include <algorithm>
#include <cstdio>

namespace rf {
namespace {
struct TraceState {
  std::FILE* file = nullptr;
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

void Trace::Close() {
  if (State().file) std::fclose(State().file);
  State().file = nullptr;
}

bool Trace::Enabled() { return State().file != nullptr || !State().captures.empty(); }

void Trace::SetClock(long long frame, double gameTime) {
  State().frame = frame;
  State().time = gameTime;
}

void Trace::Emit(std::string_view type, nlohmann::json fields) {
  TraceState& s = State();
  if (!Enabled() || s.emitting) return;
  s.emitting = true;
  nlohmann::json event = {{"frame", s.frame}, {"time", s.time}, {"event", std::string(type)}};
  if (fields.is_object()) {
    for (auto& [k, v] : fields.items()) event[k] = v;
  }
  if (s.file) {
    const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(s.file, "%s\n", line.c_str());
    std::fflush(s.file);
  }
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
