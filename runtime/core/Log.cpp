#include "runtime/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "runtime/core/Trace.h"

namespace rf {
namespace {
struct LogState {
  std::FILE* file = nullptr;
  bool toStderr = true;
  std::vector<LogCapture*> captures;
};
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

void Log(std::string_view line) {
  LogState& s = State();
  if (s.toStderr) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  if (s.file) {
    std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(s.file);
  }
  for (LogCapture* c : s.captures) c->lines_.emplace_back(line);
  Trace::Emit("log", {{"line", std::string(line)}});
}

bool OpenLogFile(const std::string& path) {
  CloseLogFile();
  State().file = std::fopen(path.c_str(), "a");
  return State().file != nullptr;
}

void CloseLogFile() {
  if (State().file) std::fclose(State().file);
  State().file = nullptr;
}

void SetLogToStderr(bool on) { State().toStderr = on; }

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() { std::erase(State().captures, this); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  }));
}

}  // namespace rf
