#pragma once
// The debug log: plain text lines, one sink for the whole game.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// Writes one line to standard error, the log file (if any), the trace and every capture;
// control characters in it are written out as escapes ("\n", "\x00"), so it stays one line.
void Log(std::string_view line);

// Opens (appends to) a log file beside standard error; returns false when it cannot be opened.
bool OpenLogFile(const std::string& path);
// Closes the log file; false, with the reason in `why`, when some line could not be written to it
// (a full disk), after which the file got no further lines.
bool CloseLogFile(std::string* why = nullptr);

// Silences standard error (tests keep their output readable); captures and files still get lines.
void SetLogToStderr(bool on);

// Collects every line logged while it lives; nested captures all receive the lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  // True when some captured line contains the fragment.
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  friend void Log(std::string_view line);
  std::vector<std::string> lines_;
};

}  // namespace rf
