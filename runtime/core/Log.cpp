#include "runtime/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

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

// The line with its control characters written out ("\n", "\x00"), so that a NUL, a line
// break or a terminal escape in a logged value neither cuts the line nor forges another.
std::string Escaped(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 8);
  for (char c : line) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}
}  // namespace

void Log(std::string_view raw) {
  const std::string line = Escaped(raw);
  LogState& s = State();
  if (s.toStderr) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  if (s.file) {
    std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(s.file);
  }
  for (LogCapture* c : s.captures) c->lines_.emplace_back(line);
  Trace::Emit("log", {{"line", line}});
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
