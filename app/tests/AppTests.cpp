// The executable's command line, and headless runs of the real binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/AppOptions.h"
#include "app/Autoplay.h"
#include "app/FightShelf.h"
#include "app/Game.h"
#include "app/Replay.h"
#include "app/Version.h"
#include "runtime/core/Scene.h"
#include "services/FightList.h"
#include "runtime/core/Trace.h"

namespace fs = std::filesystem;

namespace rf::app {
namespace {

TEST(AppOptions, RefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {{"--headless", "--frames", "10", "--dt", "0.02", "--seed", "7"}, ""},
      {{"--mod", "a", "--mod", "b"}, ""},
      {{"--fly"}, "unknown option \"--fly\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number >= 0, not \"ten\""},
      {{"--frames", "-3"}, "--frames needs a whole number >= 0, not \"-3\""},
      {{"--dt", "0"}, "--dt needs seconds in (0, 1], not \"0\""},
      {{"--dt", "nan"}, "--dt needs seconds in (0, 1], not \"nan\""},
      {{"--seconds", "2", "--frames", "3"}, "give --frames or --seconds, not both"},
      {{"--import-prefs", "a", "--export-prefs", "b"}, "give --import-prefs or --export-prefs, not both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::string error;
    auto o = ParseOptions(c.args, error);
    EXPECT_EQ(o.has_value(), std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  auto o = ParseOptions({"--headless", "--frames", "10", "--mod", "a", "--mod", "b", "--seed", "7"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(*o->frames, 10);
  EXPECT_EQ(o->mods, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(o->seed, 7u);
}

// Runs the executable through the shell and returns its exit code. The arguments are pasted in
// unquoted, so a caller can redirect standard output in them, and paths must not hold spaces or
// shell characters.
int RunGame(const std::string& args, const fs::path& stderrFile = "/dev/null") {
  const int status =
      std::system((std::string(RAGFIGHT_EXE) + " " + args + " 2>" + stderrFile.string()).c_str());
  // The raw status packs the code with other bits: on Linux an exit with 2 arrives as 512. A run
  // that did not exit normally gives -1, which matches no status expected here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder of the test's own, removed with everything in it at the end.
struct TempDir {
  // The process id and test name keep runs side by side apart. It must be built inside a running
  // test, since there is no current test info elsewhere.
  TempDir() : path(fs::temp_directory_path() / ("ragfight_app_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // A folder left by an earlier process with the same id would otherwise bring its old files in.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  // Gives a string, not a path, so it can be joined straight into a command line.
  std::string operator/(const char* name) const { return (path / name).string(); }
  fs::path path;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(App, HeadlessRunWritesItsReportAndTrace) {
  TempDir dir;
  // An assertion, because parsing a report that was never written would throw.
  ASSERT_EQ(RunGame("--headless --frames 30 --prefs " + (dir / "p.json") + " --report " + (dir / "r.json") +
                    " --trace " + (dir / "t.jsonl")),
            0);
  nlohmann::json report = nlohmann::json::parse(std::ifstream(dir / "r.json"));
  EXPECT_EQ(report["frames"], 30);
  // No --dt is given, so this also fixes the headless default of 1/60 s a frame: 30 / 60 = 0.5 s.
  EXPECT_NEAR(report["gameTime"].get<double>(), 0.5, 1e-6);
  // Both name the build that made them.
  EXPECT_EQ(report["version"], GameVersion());
  // The trace holds one JSON object per line, so each line is parsed alone; the start event must
  // come before the first scene load.
  std::ifstream trace(dir / "t.jsonl");
  std::string line;
  std::getline(trace, line);
  const nlohmann::json start = nlohmann::json::parse(line);
  EXPECT_EQ(start["event"], "start");
  EXPECT_EQ(start["version"], GameVersion());
  std::getline(trace, line);
  EXPECT_EQ(nlohmann::json::parse(line)["event"], "sceneLoad");
  EXPECT_EQ(RunGame("--bogus"), 2);
}

TEST(App, PrintsItsVersion) {
  TempDir dir;
  ASSERT_EQ(RunGame("--version >" + (dir / "out.txt")), 0);
  EXPECT_EQ(ReadAll(dir.path / "out.txt"), std::string("ragfight ") + GameVersion() + "\n");
  EXPECT_FALSE(std::string(GameVersion()).empty());
}

// A run that could not be what was asked for is refused with status 2 and a line saying why,
// before the first scene loads: nothing runs, so no report is written.
TEST(App, RefusesARunThatCannotBeWhatWasAsked) {
  TempDir dir;
  // The temporary stream closes at the end of the statement, so the cut-off JSON is on disk before
  // the game reads it.
  std::ofstream(dir / "bad.json") << "{\"events\": [";
  fs::create_directories(dir / "folder");
  // A script from a FIFO would block the start until someone writes to it.
  ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"--scene Nowhere", "Nowhere"},
      {"--content " + (dir / "none"), "none"},
      {"--mod " + (dir / "none"), "none"},
      {"--input " + (dir / "bad.json"), "bad.json"},
      {"--input " + (dir / "folder"), "folder"},
      {"--input " + (dir / "none.json"), "none.json"},
      {"--input " + (dir / "fifo"), "fifo"},
      {"--trace " + (dir / "none/t.jsonl"), "t.jsonl"},
      {"--trace " + (dir / "folder"), "folder"},
      {"--report " + (dir / "none/r.json"), "r.json"},
      {"--report " + (dir / "folder"), "folder"},
      {"--screenshot " + (dir / "none/s.png"), "s.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path err = dir.path / "stderr.txt";
    // The report cases bring their own --report. The others get a writable one, so a missing
    // r.json shows that the run did not happen.
    const std::string report = c.args.starts_with("--report") ? "" : " --report " + (dir / "r.json");
    EXPECT_EQ(RunGame("--headless --frames 5 --prefs " + (dir / "p.json") + report + " " + c.args, err), 2);
    const std::string said = ReadAll(err);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find("Ran "), std::string::npos) << "the run never started";
    EXPECT_FALSE(fs::exists(dir / "r.json"));
    // Keeps one failed case from failing the cases after it.
    fs::remove(dir / "r.json");
  }
}

// A report, trace, log or picture that cannot be written (a full disk; a headless run draws
// nothing to save) ends the run with a line and a failure.
TEST(App, AnOutputThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  for (const char* option : {"--report", "--trace", "--log", "--screenshot"}) {
    SCOPED_TRACE(option);
    const fs::path err = dir.path / "stderr.txt";
    EXPECT_EQ(RunGame("--headless --frames 5 --prefs " + (dir / "p.json") + " " + option + " /dev/full", err), 1);
    const std::string said = ReadAll(err);
    EXPECT_NE(said.find("/dev/full"), std::string::npos) << said;
  }
}

TEST(App, AnInputScriptItCannotReadIsAUsageError) {
  const fs::path dir = fs::temp_directory_path() / ("ragfight_app_script_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Well-formed JSON, but 1e400 is beyond the largest double, about 1.8e308, so it is the number
  // that must be refused.
  std::ofstream(dir / "huge.json") << R"({"entries": [{"time": 1e400, "type": "up"}]})";
  EXPECT_EQ(RunGame("--headless --frames 1 --prefs " + (dir / "p.json").string() + " --input " +
                    (dir / "huge.json").string()),
            2);
  fs::remove_all(dir);
}

TEST(App, AStorePathThatIsNotARegularFileIsRefusedBeforeTheRun) {
  const fs::path dir = fs::temp_directory_path() / ("ragfight_app_prefs_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder" / "inside");
  // The link dangles: real.json is never created. A store that followed the link could create it,
  // which the count below would catch.
  fs::create_symlink("real.json", dir / "link.json");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const char* name : {"folder", "link.json", "fifo"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RunGame("--headless --frames 1 --prefs " + (dir / name).string() + " --report " +
                      (dir / "r.json").string()),
              2);
    EXPECT_FALSE(fs::exists(dir / "r.json")) << "the run did not start";
  }
  // Everything is where it was, and nothing new appeared beside it.
  size_t entries = 0;
  // Goes one level deep, so it sees folder, link.json and fifo: 3. A report, a temporary file or
  // real.json would make it 4; "inside" is checked by name instead.
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3u);
  EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
  // Looks at the link itself, so it also fails if a regular file has replaced it.
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  fs::remove_all(dir);
}

// A player's progress goes to a file and back into another store; a file that is not a store
// is refused with a line naming it, and the store it was to replace keeps every byte.
TEST(App, ProgressIsExportedAndImportedAndABadFileChangesNothing) {
  TempDir dir;
  std::ofstream(dir / "p.json") << R"({"version": 1, "ints": {"gem": 42, "Kilat": 1}, "strings": {"char": "1_Kilat"}})";
  ASSERT_EQ(RunGame("--prefs " + (dir / "p.json") + " --export-prefs " + (dir / "copy.json")), 0);
  const nlohmann::json copy = nlohmann::json::parse(ReadAll(dir.path / "copy.json"));
  EXPECT_EQ(copy["ints"]["gem"], 42);
  EXPECT_EQ(copy["strings"]["char"], "1_Kilat");

  std::ofstream(dir / "q.json") << R"({"version": 1, "ints": {"gem": 5}})";
  ASSERT_EQ(RunGame("--prefs " + (dir / "q.json") + " --import-prefs " + (dir / "copy.json")), 0);
  EXPECT_EQ(ReadAll(dir.path / "q.json"), ReadAll(dir.path / "copy.json"));

  const std::string kept = R"({"version": 1, "ints": {"gem": 7}})";
  std::ofstream(dir / "bad.json") << R"({"version": 1, "ints": {"gem": "lots"}})";
  std::ofstream(dir / "text.json") << "gem=1000";
  std::ofstream(dir / "future.json") << R"({"version": 2, "ints": {"gem": 1}})";
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {{"bad.json", "/ints/gem"}, {"text.json", "JSON"}, {"future.json", "/version"},
                        {"folder", "folder"},       {"fifo", "fifo"},       {"none.json", "none.json"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(dir / "r.json", std::ios::trunc) << kept;
    const fs::path err = dir.path / "stderr.txt";
    EXPECT_EQ(RunGame("--prefs " + (dir / "r.json") + " --import-prefs " + (dir / c.file), err), 2);
    const std::string said = ReadAll(err);
    EXPECT_NE(said.find(c.file), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_NE(said.find("nothing was changed"), std::string::npos) << said;
    EXPECT_EQ(ReadAll(dir.path / "r.json"), kept);
  }
}

// The physics state hashes and the fight's events of a trace, in order.
std::vector<std::string> FightLines(const fs::path& trace) {
  std::vector<std::string> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json e = nlohmann::json::parse(line);
    const std::string type = e["event"];
    if (type == "physicsHash" || type == "strike" || type == "death" || type == "click" || type == "gems")
      lines.push_back(line);
  }
  return lines;
}

// A fight recorded with --record plays again with --replay to the same physics and outcome,
// without touching the player's store; a replay that was edited or comes from another build is
// refused before anything runs.
TEST(Replay, ARecordedFightPlaysAgainTheSameAndAnEditedOneIsRefused) {
  TempDir dir;
  const std::string store = R"({"version": 1, "ints": {"gem": 30, "TutorialDone": 1}, "strings": {}})";
  std::ofstream(dir / "p.json") << store;
  ASSERT_EQ(RunGame("--headless --scene Tes --autoplay --frames 600 --seed 5 --prefs " + (dir / "p.json") +
                    " --trace " + (dir / "fought.jsonl") + " --record " + (dir / "fight.json") + " >/dev/null"),
            0);
  const std::string afterFight = ReadAll(dir.path / "p.json");
  ASSERT_EQ(RunGame("--headless --replay " + (dir / "fight.json") + " --prefs " + (dir / "p.json") + " --trace " +
                    (dir / "watched.jsonl") + " --report " + (dir / "r.json") + " >/dev/null"),
            0);
  const std::vector<std::string> fought = FightLines(dir.path / "fought.jsonl");
  const std::vector<std::string> watched = FightLines(dir.path / "watched.jsonl");
  ASSERT_GT(std::count_if(fought.begin(), fought.end(), [](const std::string& l) { return l.find("\"strike\"") != std::string::npos; }),
            0) << "the fight should have come to blows";
  ASSERT_EQ(fought.size(), watched.size());
  for (size_t i = 0; i < fought.size(); ++i) ASSERT_EQ(fought[i], watched[i]) << "the runs part at line " << i;
  EXPECT_EQ(nlohmann::json::parse(ReadAll(dir.path / "r.json"))["frames"], 600);
  EXPECT_EQ(ReadAll(dir.path / "p.json"), afterFight) << "watching a fight changed the store";

  // Paused, nothing plays; at double speed each frame plays two; the fight stays the same.
  {
    AppOptions o;
    o.headless = true;
    o.replay = dir / "fight.json";
    o.trace = dir / "controlled.jsonl";
    Game game(o);
    ASSERT_EQ(game.Start(), 0);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(game.Frame(1.0 / 60));
    game.SetReplayPaused(true);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(game.Frame(1.0 / 60));
    EXPECT_EQ(game.FramesPlayed(), 100);
    game.SetReplayPaused(false);
    game.SetReplaySpeed(2);
    ASSERT_TRUE(game.Frame(1.0 / 60));
    EXPECT_EQ(game.FramesPlayed(), 102);
    while (game.Frame(1.0 / 60)) {
    }
    EXPECT_EQ(game.FramesPlayed(), 600);
    EXPECT_EQ(game.Finish(), 0);
  }
  EXPECT_EQ(FightLines(dir.path / "controlled.jsonl"), fought);

  std::string error;
  const std::optional<app::Replay> recorded = LoadReplay(dir / "fight.json", error);
  ASSERT_TRUE(recorded) << error;
  app::Replay otherBuild = *recorded;
  otherBuild.version = "0.0-other";
  app::Replay badEntry = *recorded;
  const size_t down = badEntry.input.find("\"down\"");
  ASSERT_NE(down, std::string::npos);
  badEntry.input.replace(down, 6, "\"jump\"");
  std::string edited = ReadAll(dir.path / "fight.json");
  edited.replace(edited.find("\"seed\":5"), 8, "\"seed\":6");
  struct Case {
    const char* file;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"other.json", ReplayText(otherBuild), "recorded by build 0.0-other"},
      {"entry.json", ReplayText(badEntry), "jump"},
      {"edited.json", edited, "changed after it was recorded"},
      {"notes.json", "{\"entries\": []}", "not a replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(dir / c.file) << c.text;
    const fs::path err = dir.path / "stderr.txt";
    EXPECT_EQ(RunGame("--headless --replay " + (dir / c.file) + " --prefs " + (dir / "p.json"), err), 2);
    const std::string said = ReadAll(err);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find("Ran "), std::string::npos) << "nothing should have run";
  }
}

// The fight lines of a trace from the n-th load (1-based) of a scene on, without the world's
// step count, which counts the steps of the whole run.
std::vector<std::string> FightLinesFrom(const fs::path& trace, const std::string& scene, int load) {
  std::vector<std::string> lines;
  std::ifstream in(trace);
  int loads = 0;
  for (std::string line; std::getline(in, line);) {
    nlohmann::json e = nlohmann::json::parse(line);
    const std::string type = e["event"];
    if (type == "sceneLoad") {
      if (loads >= load) break;
      if (e["scene"] == scene) ++loads;
      continue;
    }
    if (loads < load) continue;
    if (type == "physicsHash" || type == "strike" || type == "death" || type == "click" || type == "gems") {
      e.erase("step");
      lines.push_back(e.dump());
    }
  }
  return lines;
}

// A fight of a longer run (after the start, the menu and an earlier fight, each leaving its
// physics and ads behind) is recorded on its own and plays again alone to the same physics
// hashes and outcome.
TEST(Replay, AFightFromTheMiddleOfARunPlaysAgainAlone) {
  TempDir dir;
  std::ofstream(dir / "p.json") << R"({"version": 1, "ints": {"gem": 30, "TutorialDone": 1}, "strings": {}})";
  {
    AppOptions o;
    o.headless = true;
    o.scene = "Start";
    o.autoplay = true;
    o.seed = 11;
    o.prefs = dir / "p.json";
    o.trace = dir / "run.jsonl";
    o.record = dir / "run.json";
    Game game(o);
    ASSERT_EQ(game.Start(), 0);
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(game.Frame(1.0 / 60));
    // Back to the menu mid-fight, as the pause menu does; the bot takes the next duel from there.
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    for (int i = 0; i < 500; ++i)
      if (!game.Frame(1.0 / 60)) break;
    const std::vector<Replay> fights = game.Fights();
    ASSERT_EQ(fights.size(), 2u);
    EXPECT_EQ(fights[0].scene, "Tes");
    EXPECT_TRUE(fights[1].start.has_value());
    EXPECT_EQ(game.Finish(), 0);
  }
  ASSERT_TRUE(fs::exists(dir.path / "run.fight-1.json"));
  ASSERT_EQ(RunGame("--headless --replay " + (dir / "run.fight-2.json") + " --trace " + (dir / "watched.jsonl") +
                    " >/dev/null"),
            0);
  const std::vector<std::string> fought = FightLinesFrom(dir.path / "run.jsonl", "Tes", 2);
  const std::vector<std::string> watched = FightLinesFrom(dir.path / "watched.jsonl", "Tes", 1);
  ASSERT_GT(std::count_if(fought.begin(), fought.end(), [](const std::string& l) { return l.find("\"strike\"") != std::string::npos; }),
            0) << "the second fight should have come to blows";
  ASSERT_EQ(fought.size(), watched.size());
  for (size_t i = 0; i < fought.size(); ++i) ASSERT_EQ(fought[i], watched[i]) << "the runs part at line " << i;
}

TEST(FightShelf, NamesAreAFightAndItsNumberAndNothingElse) {
  const std::pair<const char*, std::optional<long long>> cases[] = {
      {"fight-1", 1},         {"fight-42", 42},      {"fight-999999999", 999999999},
      {"fight-", {}},         {"fight-0", {}},       {"fight-07", {}},
      {"fight-1000000000", {}}, {"fight--1", {}},    {"fight-1.json", {}},
      {"fight-1/../prefs", {}}, {"fight-+3", {}},    {"last", {}},
      {"FIGHT-1", {}},        {" fight-1", {}},      {"", {}},
  };
  for (const auto& [name, number] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FightShelf::Number(name), number);
  }
}

// Fights are numbered on from the highest kept (an earlier session's too); only the last ten
// stay, and nothing else in the folder is touched.
TEST(FightShelf, KeepsTheLastTenNumberedOnAcrossSessions) {
  TempDir dir;
  std::ofstream(dir / "last.json") << "session";
  std::ofstream(dir / "fight-07.json") << "not ours";
  fs::create_directory(dir.path / "fight-30.json");  // a folder of that name is not a fight
  {
    FightShelf shelf(dir.path.string());
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(shelf.Keep("fight " + std::to_string(i)), i);
  }
  FightShelf later(dir.path.string());  // a reload of the page
  for (int i = 5; i <= 13; ++i) EXPECT_EQ(later.Keep("fight " + std::to_string(i)), i);
  const std::vector<long long> kept = later.Kept();
  ASSERT_EQ(kept.size(), FightShelf::kKept);
  EXPECT_EQ(kept.front(), 4);
  EXPECT_EQ(kept.back(), 13);
  std::ifstream newest(later.PathOf(13));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(newest), {}), "fight 13");
  EXPECT_FALSE(fs::exists(later.PathOf(3)));
  EXPECT_TRUE(fs::exists(dir.path / "last.json"));
  EXPECT_TRUE(fs::exists(dir.path / "fight-07.json"));
  EXPECT_TRUE(fs::is_directory(dir.path / "fight-30.json"));
}

// A run given a shelf keeps each fight there, as a replay of that fight alone.
TEST(FightShelf, ARunKeepsItsFightsOnItsShelf) {
  TempDir dir;
  AppOptions o;
  o.headless = true;
  o.scene = "Tes";
  o.autoplay = true;
  o.prefs = dir / "p.json";
  o.record = dir / "last.json";
  o.fightShelf = (dir.path / "fights").string();
  {
    Game game(o);
    ASSERT_EQ(game.Start(), 0);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(game.Frame(1.0 / 60));
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.Frame(1.0 / 60));
    EXPECT_EQ(game.Finish(), 0);
  }
  const FightShelf shelf(o.fightShelf);
  ASSERT_EQ(shelf.Kept(), std::vector<long long>{1});
  std::string error;
  const std::optional<Replay> fight = LoadReplay(shelf.PathOf(1), error);
  ASSERT_TRUE(fight) << error;
  EXPECT_EQ(fight->scene, "Tes");
  EXPECT_EQ(fight->frames, 31);
  EXPECT_FALSE(fs::exists(dir.path / "last.fight-1.json"));
}

// The list of kept fights, as the menu shows it: newest first and ten at most; an older file
// without a summary still lists by its scene and length; a file that would be refused stays in
// the list as not playable, with the reason.
TEST(FightShelf, ListsItsFightsNewestFirstAndSaysWhichCannotBePlayed) {
  TempDir dir;
  FightShelf shelf(dir.path.string());
  Replay fight;
  fight.version = GameVersion();
  fight.scene = "Beta";
  fight.dt = 0.02;
  fight.frames = 100;
  fight.store = R"({"version": 1, "ints": {}, "strings": {}})";
  fight.input = R"({"version": 1, "events": []})";
  fight.summary = FightSummary{"rumble", 4, "won", 2, 1798977600};  // noon UTC: the same day everywhere
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(shelf.Keep(ReplayText(fight)));
  Replay older = fight;
  older.summary.reset();
  older.scene = "Tes";
  ASSERT_EQ(shelf.Keep(ReplayText(older)), 13);
  Replay otherBuild = fight;
  otherBuild.version = "0.0.0-elsewhere";
  otherBuild.summary->mode = "duel";
  ASSERT_EQ(shelf.Keep(ReplayText(otherBuild)), 14);
  std::string edited = ReplayText(fight);
  edited.replace(edited.find("\"frames\":100"), 12, "\"frames\":900");
  ASSERT_EQ(shelf.Keep(edited), 15);
  ASSERT_EQ(shelf.Keep("{\"replay\": 1, \"check\""), 16);  // cut short

  const std::vector<KeptFight> rows = shelf.List();
  ASSERT_EQ(rows.size(), FightShelf::kKept);
  const std::time_t now = 1798977600 + 60;
  struct Row {
    long long number;
    bool playable;
    const char* title;
    const char* detail;
  };
  const Row expected[] = {
      {16, false, "FIGHT 16", "NOT PLAYABLE: the file is damaged"},
      {15, false, "RUMBLE - LEVEL 4", "NOT PLAYABLE: the file is damaged"},
      {14, false, "DUEL - LEVEL 4", "NOT PLAYABLE: made by another version"},
      {13, true, "DUEL", "0:02"},
      {12, true, "RUMBLE - LEVEL 4", "WON   0:02"},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(rows[i].number, expected[i].number);
    EXPECT_EQ(rows[i].playable, expected[i].playable);
    EXPECT_EQ(FightList::TitleLine(rows[i]), expected[i].title);
    // The time of day it was played follows, in the local zone.
    EXPECT_EQ(FightList::DetailLine(rows[i], now).rfind(expected[i].detail, 0), 0u) << FightList::DetailLine(rows[i], now);
  }
  EXPECT_NE(FightList::DetailLine(rows[4], now).find("TODAY "), std::string::npos);
  EXPECT_EQ(FightList::DetailLine(rows[3], now), "0:02") << "an older file does not say when";
  EXPECT_EQ(rows.back().number, 7);
}

TEST(AutoplaySummary, SaysWhetherTheBalanceItGivesWasSaved) {
  // Must exist before the events are emitted, as its summary is built from them.
  Autoplay bot;
  Trace::Emit("gems", {{"amount", 10}, {"balance", 1010}, {"saved", true}});
  Trace::Emit("gems", {{"amount", 10}, {"balance", 1020}, {"saved", false}});
  const AutoplaySummary& s = bot.Summary();
  // Amounts add up, 10 + 10 = 20, while the balance and its saved flag come from the latest event:
  // 1020 and false, though the first was saved.
  EXPECT_EQ(s.gemsEarned, 20);
  EXPECT_EQ(s.gemBalance, 1020);
  EXPECT_FALSE(s.gemsSaved);
  EXPECT_EQ(s.ToJson()["gemsSaved"], false);
  EXPECT_NE(s.Text().find("gems: +20 (balance 1020, not saved)"), std::string::npos) << s.Text();
}

}  // namespace
}  // namespace rf::app
