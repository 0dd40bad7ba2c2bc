// The log sink and the trace: every log line stays one line whatever a logged value holds; a
// trace event keeps its stamp and type whatever its fields are called; a trace that cannot be
// written says so when it is closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace rf {
namespace {

// Eight values go through one Log call each, then are compared in three places: the file, the
// capture and the trace. Line breaks, the NUL, the tab, the escape byte and DEL come out as
// visible escapes, while the UTF-8 bytes of the last case and its own backslash pass unchanged.
TEST(Log, ControlCharactersAreEscapedSoEachLineStaysWhole) {
  SetLogToStderr(false);
  const fs::path dir = fs::temp_directory_path() / ("ragfight_log_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "log.txt";
  ASSERT_TRUE(OpenLogFile(file.string()));
  struct Case {
    std::string value;
    const char* shown;
  };
  // The s suffix builds the string from the literal's full length; built from a plain char
  // pointer, this value would end at its NUL after "cut".
  const Case cases[] = {
      {"plain", "plain"},
      {"cut\0here"s, "cut\\x00here"},
      {"two\nlines", "two\\nlines"},
      {"back\rover", "back\\rover"},
      {"tab\tbed", "tab\\tbed"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \\ ok", "caf\xc3\xa9 \\ ok"},
  };
  LogCapture capture;
  TraceCapture trace;
  for (const Case& c : cases) Log("name: " + c.value);
  // Closed before the file is read back, so the reader sees finished lines.
  CloseLogFile();

  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> written;
  for (std::string line; std::getline(in, line);) written.push_back(line);
  // A raw newline let through from "two\nlines" would make getline return nine lines here instead
  // of eight, so the count is checked before any index is used.
  ASSERT_EQ(written.size(), std::size(cases));
  ASSERT_EQ(capture.Lines().size(), std::size(cases));
  ASSERT_EQ(trace.OfType("log").size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].shown);
    const std::string expected = "name: "s + cases[i].shown;
    EXPECT_EQ(written[i], expected);
    EXPECT_EQ(capture.Lines()[i], expected) << "every listener gets the same line";
    EXPECT_EQ(trace.OfType("log")[i]["line"], expected);
  }
  fs::remove_all(dir);
}

TEST(Trace, FieldsNeverOverwriteTheStampOrTheType) {
  TraceCapture trace;
  Trace::SetClock(12, 0.5);
  Trace::Emit("adEvent", {{"event", "shown"}, {"frame", 99}, {"time", -1}, {"kind", "banner"}});
  ASSERT_EQ(trace.Events().size(), 1u);
  const auto& e = trace.Events()[0];
  EXPECT_EQ(e["event"], "adEvent");
  EXPECT_EQ(e["frame"], 12);
  EXPECT_EQ(e["time"], 0.5);
  EXPECT_EQ(e["kind"], "banner") << "other fields are kept";
  // The clock is set through a static call, so it is put back to zero for whatever runs next.
  Trace::SetClock(0, 0);
}

TEST(Trace, AFileThatCannotBeWrittenIsReportedOnClose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // On Linux this device opens normally and fails writes for lack of space, so the failure can't
  // show up at Open.
  ASSERT_TRUE(Trace::Open("/dev/full"));
  Trace::Emit("probe", {{"n", 1}});
  std::string why;
  EXPECT_FALSE(Trace::Close(&why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(Trace::Close()) << "a later close has nothing left to report";
  
}

}  // namespace
}  // namespace rf
