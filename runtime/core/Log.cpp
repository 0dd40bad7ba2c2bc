#include "runtime/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>

#include "runtime/core/Trace.h"

namespace rf {
namespace {
struct LogState {
  std::FILE* file = nullptr;
  int fileError = 0;  // the first failed write to the file (errno), 0 while all went through
  bool toStderr = true;
  std::vector<LogCapture*> captures;
};
LogState& State() {
  static LogState state;
  return state;
}

// The line with its control characters written out ("\n", "\x00"), so that a NUL, a line
// break or a terminal escape in a logged value neither cuts the line nor forges another.
void Escape(std::string_view line, std::string& out) {
  out.clear();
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
}
}  // namespace

void Log(std::string_view raw) {
  // One buffer kept for the next line, so a line allocates nothing once it has grown; a line
  // logged while another is being written (by a capture, say) gets its own.
  static std::string buffer;
  static int depth = 0;
  std::string own;
  std::string& line = depth == 0 ? buffer : own;
  Escape(raw, line);
  ++depth;
  struct Leave {
    ~Leave() { --depth; }
  } leave;
  LogState& s = State();
  if (s.toStderr) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  if (s.file && s.fileError == 0) {
    // A full disk shows at the flush; the file is then left alone and the failure told at close.
    if (std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data()) < 0 ||
        std::fflush(s.file) != 0)
      s.fileError = errno ? errno : EIO;
  }
  for (LogCapture* c : s.captures) c->lines_.emplace_back(line);
  if (Trace::Enabled()) Trace::Emit("log", {{"line", line}});
}

bool OpenLogFile(const std::string& path) {
  CloseLogFile();
  State().file = std::fopen(path.c_str(), "a");
  State().fileError = 0;
  return State().file != nullptr;
}

bool CloseLogFile(std::string* why) {
  LogState& s = State();
  if (!s.file) return true;
  int error = s.fileError;
  if (std::fclose(s.file) != 0 && error == 0) error = errno ? errno : EIO;
  s.file = nullptr;
  s.fileError = 0;
  if (error != 0 && why) *why = std::strerror(error);
  return error == 0;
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
