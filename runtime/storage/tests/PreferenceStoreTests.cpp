/*
 * Drives the preference store and the durable write beneath it against real files in a throwaway
 * folder, then judges them by bytes, folder listings, log lines and trace events. Most tests open
 * a store, set values and save, then open a second store on the same path, so that what they check
 * came from disk and not from memory. Failures are brought about by the store's own test switch,
 * by subclasses of SyncCalls that record, fail or disturb a step, and by files planted at or
 * beside the path. The last test forks a child that saves in a loop and kills it again and again,
 * carrying the last known counter from one round to the next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/DurableWrite.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/storage/SyncCalls.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string rather than an error, so a caller may
// probe a name that might not exist. Links are followed, which is why Listing() checks the type
// before it calls this.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes are visible to the store opened next. Existing content
// is cut off first.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Every name in the folder with what it is and, for regular files, what it holds.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  // A sorted map makes two listings comparable with ==, since the order in which a folder is
  // iterated is not fixed.
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // symlink_status() looks at the entry itself, so a link shows up as a link even when its
    // target is missing. Only regular files are read below: opening a FIFO here would block the
    // test.
    const auto type = entry.symlink_status().type();
    std::string what = type == fs::file_type::symlink ? "link to " + fs::read_symlink(entry).string()
                       : type == fs::file_type::regular ? "file " + ReadBytes(entry.path())
                                                        : "other " + std::to_string(static_cast<int>(type));
    out[entry.path().filename().string()] = what;
  }
  return out;
}

// A fresh folder per test, removed afterwards; log lines go to a capture, not the console.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() overwrites the six X characters in place, so the pattern must be a writable
    // string, and afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "ragfight-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "prefs.json").string();
    rf::SetLogToStderr(false);
  }
  void TearDown() override {
    rf::SetLogToStderr(true);
    // The error_code overload keeps a failed clean-up from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string path_;
  rf::LogCapture log_;
};

TEST_F(PreferenceStoreTest, ReadsGiveDefaultsForAbsentKeysAndWrongKinds) {
  rf::PreferenceStore store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("gem", 30);
  store.SetString("char", "0_Brenno");

  EXPECT_EQ(store.GetInt("gem", 0), 30);
  EXPECT_EQ(store.GetString("char", "-"), "0_Brenno");
  EXPECT_EQ(store.GetInt("absent", 7), 7);
  EXPECT_EQ(store.GetString("absent", "-"), "-");
  // The default differs from anything stored, so getting it back shows that the value of the other
  // kind was neither converted nor returned.
  EXPECT_EQ(store.GetString("gem", "-"), "-") << "an int read as a string";
  EXPECT_EQ(store.GetInt("char", -1), -1) << "a string read as an int";
  EXPECT_TRUE(store.HasKey("gem"));
  EXPECT_TRUE(store.HasKey("char"));
  EXPECT_FALSE(store.HasKey("absent"));

  // A write of the other kind replaces the value; a delete removes either kind.
  store.SetString("gem", "many");
  EXPECT_EQ(store.GetInt("gem", 0), 0);
  EXPECT_EQ(store.GetString("gem"), "many");
  store.DeleteKey("gem");
  EXPECT_FALSE(store.HasKey("gem"));
  EXPECT_EQ(store.GetString("gem", "-"), "-");
}

TEST_F(PreferenceStoreTest, SavedValuesSurviveReopening) {
  // Neither "a" nor "b" exists yet: Open() has to treat that as an empty store, and Save() has to
  // create both folders.
  const std::string nested = (dir_ / "a" / "b" / "prefs.json").string();
  {
    rf::PreferenceStore store;
    ASSERT_TRUE(store.Open(nested)) << "a missing file is an empty store";
    EXPECT_FALSE(fs::exists(nested)) << "opening writes nothing";
    store.SetInt("max", INT_MAX);
    store.SetInt("min", INT_MIN);
    store.SetInt("Brenno", 1);
    store.SetString("empty", "");
    store.SetString("char", "0_Brenno");
    // A quote, a backslash and a newline must be escaped in JSON, and the last two bytes are one
    // UTF-8 character that must come back unchanged. The key holds a slash and a dot, to show that
    // keys are not taken for paths.
    store.SetString("quotes/and.dots", "\"\\\n\xc3\xa9");
    store.SetInt("deleted", 5);
    store.DeleteKey("deleted");
    ASSERT_TRUE(store.Save()) << "missing folders are created";
  }
  rf::PreferenceStore again;
  ASSERT_TRUE(again.Open(nested));
  EXPECT_EQ(again.GetInt("max"), INT_MAX);
  EXPECT_EQ(again.GetInt("min"), INT_MIN);
  EXPECT_EQ(again.GetInt("Brenno"), 1);
  EXPECT_TRUE(again.HasKey("empty"));
  EXPECT_EQ(again.GetString("empty", "-"), "");
  EXPECT_EQ(again.GetString("char"), "0_Brenno");
  EXPECT_EQ(again.GetString("quotes/and.dots"), "\"\\\n\xc3\xa9");
  EXPECT_FALSE(again.HasKey("deleted"));
  EXPECT_EQ(Listing(fs::path(nested).parent_path()).size(), 1u) << "no temporary file is left behind";
  // Neither opening a missing file nor a good save is worth a log line.
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PreferenceStoreTest, CorruptStoreIsSetAsideAndTheGameStartsOnDefaults) {
  // Some cases fail to parse, while others are valid JSON with the wrong shape or values. The
  // noise bytes need an explicit length because the first one is zero and would end the string at
  // once. 4000000000 is a whole number but exceeds INT_MAX, 2147483647, so it must be rejected and
  // not wrapped.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"cut-off JSON", R"({"version":1,"ints":{"gem":4)"},
      {"binary noise", std::string("\x00\xff\x13\x37", 4)},
      {"not an object", "[1,2,3]"},
      {"no version", R"({"ints":{"gem":40}})"},
      {"unknown version", R"({"version":2,"ints":{"gem":40}})"},
      {"ints not an object", R"({"version":1,"ints":[40]})"},
      {"int of the wrong type", R"({"version":1,"ints":{"gem":"40"}})"},
      {"int out of range", R"({"version":1,"ints":{"gem":4000000000}})"},
      {"fractional int", R"({"version":1,"ints":{"gem":4.5}})"},
      {"string of the wrong type", R"({"version":1,"strings":{"char":7}})"},
      {"key of both kinds", R"({"version":1,"ints":{"char":1},"strings":{"char":"x"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder: with the previous case's file still there, ".corrupt-1"
    // would be taken and the name expected below would be wrong.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteBytes(path_, c.bytes);
    log_.Clear();

    rf::PreferenceStore store;
    EXPECT_FALSE(store.Open(path_));
    EXPECT_EQ(store.GetInt("gem", 0), 0);
    EXPECT_FALSE(store.HasKey("char"));
    // This has to be an ASSERT, because the next lines index the first log line.
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find(path_), std::string::npos) << log_.Lines()[0];
    EXPECT_NE(log_.Lines()[0].find("set aside"), std::string::npos) << log_.Lines()[0];

    const fs::path aside = path_ + ".corrupt-1";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadBytes(aside), c.bytes) << "the old bytes are kept";
    EXPECT_FALSE(fs::exists(path_));

    // The game goes on: the next save writes a fresh, readable store.
    store.SetInt("gem", 10);
    ASSERT_TRUE(store.Save());
    rf::PreferenceStore again;
    EXPECT_TRUE(again.Open(path_));
    EXPECT_EQ(again.GetInt("gem"), 10);
  }
}

TEST_F(PreferenceStoreTest, EachSetAsideStoreKeepsItsOwnName) {
  WriteBytes(path_, "first");
  rf::PreferenceStore store;
  EXPECT_FALSE(store.Open(path_));
  // The first file was moved away, so the path is free to be written again. The second Open()
  // finds number 1 in use and must move on to 2.
  WriteBytes(path_, "second");
  EXPECT_FALSE(store.Open(path_));
  EXPECT_EQ(ReadBytes(path_ + ".corrupt-1"), "first");
  EXPECT_EQ(ReadBytes(path_ + ".corrupt-2"), "second");
}

// Another program writing a file under the name a corrupt store is about to take, between the
// look for a free name and the move: that file is never replaced.
TEST_F(PreferenceStoreTest, SettingAsideNeverReplacesAFileThatAppearsUnderItsName) {
  struct PlantingCalls : rf::SyncCalls {
    int Rename(const std::string& from, const std::string& to) override {
      // Plants the file at the last moment, after the caller has picked its target. The temporary
      // stream closes at the end of its statement, so the bytes are in place before the rename
      // runs.
      if (to.find(".corrupt-") != std::string::npos) {
        std::ofstream(to) << "someone else's";
        planted = to;
      }
      // The real rename replaces an existing target, so a store that moved its corrupt file this
      // way would wipe out the planted bytes and fail the check on them.
      return rf::SyncCalls::Rename(from, to);
    }
    std::string planted;
  } calls;
  WriteBytes(path_, "corrupt");
  rf::PreferenceStore store;
  // The calls must be set before Open(), since setting aside happens inside it.
  store.SetSyncCallsForTesting(&calls);
  EXPECT_FALSE(store.Open(path_));
  // Nothing is planted if the store moves the file by other means than Rename(), and then there is
  // nothing to compare.
  if (!calls.planted.empty()) {
    EXPECT_EQ(ReadBytes(calls.planted), "someone else's");
  }
  // Either number will do: 1 if nothing was planted there, 2 if the store had to step past the
  // planted file. A missing name reads as empty and does not match.
  bool kept = false;
  for (int n = 1; n <= 2; ++n) kept |= ReadBytes(path_ + ".corrupt-" + std::to_string(n)) == "corrupt";
  EXPECT_TRUE(kept) << "the corrupt bytes are kept beside the store";
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(PreferenceStoreTest, WhatIsNotARegularFileIsRefusedAndLeftAsItIs) {
  const std::string good = R"({"version":1,"ints":{"gem":40}})";
  // Each plant function puts one kind of thing at the path. The link to a store points at a valid
  // file with gem 40, so reading 0 later proves that the link was not followed. Making a device
  // usually needs extra privileges, so that case may be skipped.
  const struct {
    const char* name;
    std::function<bool(const std::string&)> plant;  // false: cannot be made here
  } cases[] = {
      {"a folder", [](const std::string& p) { return fs::create_directories(fs::path(p) / "inside"); }},
      {"a link to a store",
       [&](const std::string& p) {
         WriteBytes(fs::path(p).parent_path() / "real.json", good);
         fs::create_symlink("real.json", p);
         return true;
       }},
      {"a dangling link", [](const std::string& p) { fs::create_symlink("nowhere.json", p); return true; }},
      {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      {"a device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (!c.plant(path_)) {
      std::printf("skipped %s: cannot be made here\n", c.name);
      continue;
    }
    const auto before = Listing(dir_);
    log_.Clear();

    rf::PreferenceStore store;
    // For the FIFO, an ordinary blocking open for reading would wait for a writer that never
    // comes, and the test would hang here.
    EXPECT_FALSE(store.Open(path_));
    EXPECT_TRUE(store.Refused());
    EXPECT_EQ(store.GetInt("gem", 0), 0) << "nothing is read through it";
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find(path_), std::string::npos) << log_.Lines()[0];
    EXPECT_NE(log_.Lines()[0].find("not a regular file"), std::string::npos) << log_.Lines()[0];
    store.SetInt("gem", 10);
    EXPECT_FALSE(store.Save());
    // The listing holds types, link targets and file bytes, so it also catches a save that went
    // through the link into its target.
    EXPECT_EQ(Listing(dir_), before) << "nothing renamed, replaced or created";

    // The refusal lasts only until a store is opened at a usable path.
    ASSERT_TRUE(store.Open((dir_ / "other.json").string()));
    EXPECT_FALSE(store.Refused());
  }
}

TEST_F(PreferenceStoreTest, SaveNeverReplacesWhatAppearedAtThePathAfterOpening) {
  rf::PreferenceStore store;
  ASSERT_TRUE(store.Open(path_));
  WriteBytes(dir_ / "victim", "keep");
  // The path was free when Open() looked, so Save() has to look again for itself. Writing through
  // the link would change "victim", and renaming over it would turn the link into a regular file;
  // the checks below cover both.
  fs::create_symlink("victim", path_);
  store.SetInt("gem", 10);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadBytes(dir_ / "victim"), "keep");
  EXPECT_TRUE(log_.Contains("not a regular file"));
}

TEST_F(PreferenceStoreTest, StoreThatCannotBeSetAsideIsNeverOverwritten) {
  // A name so long that "<name>.corrupt-1" is refused while "<name>.tmp" still fits.
  const std::string path = (dir_ / std::string(250, 'p')).string();
  // The name has 250 characters and ".corrupt-1" adds 10, making 260, which is over the 255-byte
  // limit usual on Linux file systems. The move therefore fails inside Open().
  WriteBytes(path, "{broken");
  rf::PreferenceStore store;
  EXPECT_FALSE(store.Open(path));
  EXPECT_TRUE(log_.Contains("could not be set aside"));
  store.SetInt("gem", 10);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(ReadBytes(path), "{broken");
}

TEST_F(PreferenceStoreTest, FailedSaveKeepsTheOldFileAndReportsFailure) {
  rf::PreferenceStore store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("gem", 40);
  ASSERT_TRUE(store.Save());
  const std::string saved = ReadBytes(path_);

  {
    SCOPED_TRACE("injected failure");
    // Started after the good save, so that only the failing save's event is counted.
    rf::TraceCapture trace;
    store.SetFailSavesForTesting(true);
    store.SetInt("gem", 10);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(path_), saved);
    EXPECT_TRUE(log_.Contains("could not save " + path_));
    ASSERT_EQ(trace.OfType("prefSave").size(), 1u);
    EXPECT_EQ(trace.OfType("prefSave")[0]["ok"], false);
    EXPECT_EQ(store.GetInt("gem"), 10) << "memory is the caller's to restore";
    store.SetFailSavesForTesting(false);
  }
  {
    SCOPED_TRACE("folder is a file");
    log_.Clear();
    // A regular file stands where the folder should be. Open() still sees a missing store and
    // succeeds; only Save(), which needs the folder, fails.
    WriteBytes(dir_ / "plain", "x");
    rf::PreferenceStore blocked;
    ASSERT_TRUE(blocked.Open((dir_ / "plain" / "prefs.json").string()));
    EXPECT_FALSE(blocked.Save());
    EXPECT_EQ(log_.Count("could not save"), 1u);
  }
  {
    SCOPED_TRACE("never opened");
    rf::PreferenceStore unopened;
    unopened.SetInt("gem", 1);
    EXPECT_FALSE(unopened.Save());
  }
}

TEST_F(PreferenceStoreTest, SaveNeverWritesThroughWhatIsPlantedBesideTheStore) {
  // Links and folders at names a temporary file might take are someone else's: a save
  // neither writes through them nor replaces them, and its own store stays a regular file.
  WriteBytes(dir_ / "victim", "keep");
  fs::create_symlink("victim", path_ + ".tmp");
  fs::create_directory(path_ + ".new");
  rf::PreferenceStore store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("gem", 10);
  ASSERT_TRUE(store.Save());
  // The first save creates the store and the second replaces it, so both ways are tried with the
  // planted names in the way.
  store.SetInt("gem", 20);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadBytes(dir_ / "victim"), "keep");
  EXPECT_TRUE(fs::is_symlink(path_ + ".tmp"));
  EXPECT_TRUE(fs::is_directory(path_ + ".new"));
  EXPECT_EQ(fs::symlink_status(path_).type(), fs::file_type::regular);
  rf::PreferenceStore again;
  ASSERT_TRUE(again.Open(path_));
  EXPECT_EQ(again.GetInt("gem"), 20);
  // The four are the victim, the link, the folder and the store itself.
  EXPECT_EQ(Listing(dir_).size(), 4u) << "no temporary file is left behind";
}

TEST_F(PreferenceStoreTest, OpeningRemovesOnlyTheTemporaryFilesOfKilledSaves) {
  // The one entry that must go: a regular file named after this store, with ".tmp-" and twelve
  // characters. Each entry planted below misses on one point: it is a link, a folder, too short a
  // name, or belongs to another store.
  const std::string stray = path_ + ".tmp-0123456789ab";
  WriteBytes(stray, "half a save");
  WriteBytes(dir_ / "victim", "keep");
  fs::create_symlink("victim", path_ + ".tmp-00000000000a");
  fs::create_directory(path_ + ".tmp-00000000000b");
  WriteBytes(path_ + ".tmp-0123", "not that name");
  WriteBytes(dir_ / "other.json.tmp-0123456789ab", "another store's");
  // Taken before opening and with only the stray left out, so the comparison at the end also shows
  // that Open() creates nothing.
  const auto others = [&] {
    auto listing = Listing(dir_);
    listing.erase(fs::path(stray).filename().string());
    return listing;
  }();
  rf::PreferenceStore store;
  ASSERT_TRUE(store.Open(path_));
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_EQ(Listing(dir_), others);
}

// Records each flush and rename of a durable write, checking at each one what it acts on.
class RecordingCalls : public rf::SyncCalls {
 public:
  std::vector<std::string> steps;
  std::string failAt;           // the step that fails, with EIO; empty: none
  std::string expectedBytes;    // what the file must hold when it is flushed
  mode_t renamedMode = 0;       // the permissions of the file renamed into place
  std::string renamedFrom;

  int Fsync(int fd) override {
    struct stat st{};
    EXPECT_EQ(::fstat(fd, &st), 0);
    // The descriptor alone tells whether a file or a folder is being flushed, so the recorded
    // steps need no help from the code under test.
    std::string step = S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file";
    if (S_ISREG(st.st_mode)) {
      // The durable write opened it for writing only: read it through a second handle.
      std::string held;
      // Going through /proc/self/fd opens the same file afresh with its own access mode, without
      // having to know its temporary name.
      const int reader = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY);
      EXPECT_GE(reader, 0);
      if (reader >= 0) {
        held.resize(static_cast<size_t>(st.st_size));
        EXPECT_EQ(::pread(reader, held.data(), held.size(), 0), static_cast<ssize_t>(held.size()));
        ::close(reader);
      }
      // Changing the step's name makes the caller's comparison of steps fail if the flush came
      // before all the bytes were written. With expectedBytes empty the check is left out.
      if (!expectedBytes.empty() && held != expectedBytes) step += " before it was written";
    }
    return Record(step, [&] { return rf::SyncCalls::Fsync(fd); });
  }
  int Rename(const std::string& from, const std::string& to) override {
    struct stat st{};
    EXPECT_EQ(::lstat(from.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask drops the file type bits and keeps the permissions: 0100640 becomes 0640.
    renamedMode = st.st_mode & 07777;
    renamedFrom = from;
    return Record("rename", [&] { return rf::SyncCalls::Rename(from, to); });
  }

 private:
  // The step is noted before it can fail, so a failed step still appears in the list. A failing
  // step never runs the real call, so a failed rename leaves the old file in place, and errno is
  // set as the real call would set it.
  int Record(const std::string& step, const std::function<int()>& call) {
    steps.push_back(step);
    if (step == failAt) {
      errno = EIO;
      return -1;
    }
    return call();
  }
};

TEST_F(PreferenceStoreTest, ADurableWriteFlushesTheFileThenRenamesThenFlushesTheFolder) {
  RecordingCalls calls;
  calls.expectedBytes = "new bytes";
  const rf::DurableWriteResult first = rf::WriteFileDurably(path_, "new bytes", calls);
  EXPECT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(first.durable) << first.error;
  // The order is what makes the write durable. If the rename came before the file flush, a power
  // cut could leave the new name on unfinished contents; without the folder flush, the rename
  // itself could be lost.
  EXPECT_EQ(calls.steps, (std::vector<std::string>{"fsync file", "rename", "fsync folder"}));
  EXPECT_EQ(ReadBytes(path_), "new bytes");
  EXPECT_EQ(calls.renamedMode, 0600u) << "a new store is the player's own";
  EXPECT_EQ(fs::path(calls.renamedFrom).parent_path(), dir_) << "the temporary file sits beside it";
  EXPECT_NE(calls.renamedFrom, path_ + ".tmp") << "under a name of its own";

  // A store that exists keeps its permissions.
  fs::permissions(path_, static_cast<fs::perms>(0640));
  // Steps add up across writes, so they are cleared before the next sequence is compared.
  calls.steps.clear();
  calls.expectedBytes = "newer";
  ASSERT_TRUE(rf::WriteFileDurably(path_, "newer", calls).ok);
  EXPECT_EQ(calls.renamedMode, 0640u);
  EXPECT_EQ(fs::status(path_).permissions(), static_cast<fs::perms>(0640));

  // Missing folders are made durable as well, each flushed in its parent.
  calls.steps.clear();
  const std::string nested = (dir_ / "a" / "prefs.json").string();
  ASSERT_TRUE(rf::WriteFileDurably(nested, "newer", calls).ok);
  // One folder, "a", is missing, so there is one extra flush at the start, for the parent that now
  // holds it. The last flush is for "a" itself, after the rename.
  EXPECT_EQ(calls.steps, (std::vector<std::string>{"fsync folder", "fsync file", "rename", "fsync folder"}));
}

TEST_F(PreferenceStoreTest, EachFailingStepOfASaveIsReportedForWhatItLeft) {
  // The rename is the dividing line. A failure up to and including it leaves gem at 40 on disk; a
  // failed folder flush comes after it, so gem is already 50 and Save() returns true.
  const struct {
    const char* failAt;
    bool saved;  // the new file stands in place
  } cases[] = {
      {"fsync file", false},
      {"rename", false},
      {"fsync folder", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failAt);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    RecordingCalls calls;
    rf::PreferenceStore store;
    store.SetSyncCallsForTesting(&calls);
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("gem", 40);
    ASSERT_TRUE(store.Save());
    const std::string old = ReadBytes(path_);

    // Set only after the first save, which must go through so that there is an old file to keep.
    calls.failAt = c.failAt;
    log_.Clear();
    rf::TraceCapture trace;
    store.SetInt("gem", 50);
    EXPECT_EQ(store.Save(), c.saved);
    rf::PreferenceStore disk;
    ASSERT_TRUE(disk.Open(path_));
    EXPECT_EQ(disk.GetInt("gem"), c.saved ? 50 : 40);
    EXPECT_EQ(Listing(dir_).size(), 1u) << "no temporary file is left behind";
    EXPECT_EQ(log_.Contains("the previous file is kept"), !c.saved);
    EXPECT_EQ(log_.Contains("may not survive a power cut"), c.saved);
    EXPECT_TRUE(log_.Contains(path_));
    ASSERT_EQ(trace.OfType("prefSave").size(), 1u);
    EXPECT_EQ(trace.OfType("prefSave")[0]["ok"], c.saved);
    // False in all three cases: either nothing new was put in place, or it was but its folder was
    // not flushed.
    EXPECT_EQ(trace.OfType("prefSave")[0]["durable"], false);
    if (!c.saved) {
      EXPECT_EQ(ReadBytes(path_), old);
    }
  }
}

TEST_F(PreferenceStoreTest, APlayerIsToldOnceForEachRunOfFailedSaves) {
  rf::PreferenceStore store;
  ASSERT_TRUE(store.Open(path_));
  EXPECT_FALSE(store.TakeSaveFailureNotice());
  store.SetFailSavesForTesting(true);
  store.SetInt("gem", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(store.TakeSaveFailureNotice());
  // Still the same run, since no save has succeeded in between, so taking the notice earlier must
  // not be undone by this failure.
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.TakeSaveFailureNotice()) << "once for the whole run of failures";
  EXPECT_EQ(log_.Count("could not save"), 3u) << "each failure is still logged";
  EXPECT_EQ(log_.Count("progress could not be saved"), 1u);

  // The next save tries again; once one goes through, a later failure is told again.
  store.SetFailSavesForTesting(false);
  // A good save ends the run, and the next failure starts a new one.
  EXPECT_TRUE(store.Save());
  rf::PreferenceStore disk;
  ASSERT_TRUE(disk.Open(path_));
  EXPECT_EQ(disk.GetInt("gem"), 1);
  store.SetFailSavesForTesting(true);
  EXPECT_FALSE(store.Save());
  store.SetFailSavesForTesting(false);
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.TakeSaveFailureNotice()) << "a notice not yet shown goes once saving works again";
  // Two runs of failures give two of these lines, although four saves failed.
  EXPECT_EQ(log_.Count("progress could not be saved"), 2u);
}

TEST_F(PreferenceStoreTest, RestoreUndoesAGroupOfWritesWhenTheSaveFails) {
  rf::PreferenceStore store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("gem", 40);
  store.SetString("char", "0_Brenno");
  ASSERT_TRUE(store.Save());
  const std::string saved = ReadBytes(path_);

  // Capturing starts after the first save, so the two writes that set up the store are not among
  // the events counted below.
  rf::TraceCapture trace;
  const rf::PreferenceStore::Snapshot before = store.Capture();
  store.SetInt("gem", 15);
  store.SetInt("Brenno2", 1);
  store.DeleteKey("char");
  store.SetFailSavesForTesting(true);
  // The failed save leaves the new values in memory, so without the Restore() that follows the
  // store would still hold gem 15.
  ASSERT_FALSE(store.Save());
  store.Restore(before);

  EXPECT_EQ(store.GetInt("gem"), 40);
  EXPECT_FALSE(store.HasKey("Brenno2"));
  EXPECT_EQ(store.GetString("char"), "0_Brenno");
  EXPECT_EQ(ReadBytes(path_), saved);

  // The trace shows the writes and then the values the restore put back.
  const auto writes = trace.OfType("pref");
  // Three writes by the test, then three from the restore in key order: "Brenno2", "char", "gem",
  // as capitals sort before small letters. A null value stands for a removed key.
  ASSERT_EQ(writes.size(), 6u);
  EXPECT_EQ(writes[0]["key"], "gem");
  EXPECT_EQ(writes[0]["value"], 15);
  EXPECT_EQ(writes[2]["key"], "char");
  EXPECT_TRUE(writes[2]["value"].is_null());
  EXPECT_EQ(writes[3]["key"], "Brenno2");
  EXPECT_TRUE(writes[3]["value"].is_null());
  EXPECT_EQ(writes[4]["key"], "char");
  EXPECT_EQ(writes[4]["value"], "0_Brenno");
  EXPECT_EQ(writes[5]["key"], "gem");
  EXPECT_EQ(writes[5]["value"], 40);

  // A later good save writes the restored values.
  store.SetFailSavesForTesting(false);
  ASSERT_TRUE(store.Save());
  rf::PreferenceStore again;
  ASSERT_TRUE(again.Open(path_));
  EXPECT_EQ(again.GetInt("gem"), 40);
  EXPECT_FALSE(again.HasKey("Brenno2"));
}

TEST(PreferencePath, FollowsTheUserDataFolder) {
  // Copies the value, because later setenv() calls may invalidate the pointer from getenv(). An
  // unset variable is kept apart from an empty one, so that each can be put back as it was.
  const auto keep = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto put = [](const char* name, const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name, v->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  const auto xdg = keep("XDG_DATA_HOME");
  const auto home = keep("HOME");

  put("HOME", "/home/player");
  put("XDG_DATA_HOME", "/data/player");
  EXPECT_EQ(rf::DefaultPreferencePath(), "/data/player/ragfight/prefs.json");
  // A relative folder is passed over in favour of HOME, just as an empty or unset one is below.
  put("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(rf::DefaultPreferencePath(), "/home/player/.local/share/ragfight/prefs.json");
  put("XDG_DATA_HOME", "");
  EXPECT_EQ(rf::DefaultPreferencePath(), "/home/player/.local/share/ragfight/prefs.json");
  put("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(rf::DefaultPreferencePath(), "/home/player/.local/share/ragfight/prefs.json");

  // The environment belongs to the whole process, so later tests would see these values if they
  // stayed. The checks above are EXPECT and not ASSERT, so a failed one still reaches this point.
  put("XDG_DATA_HOME", xdg);
  put("HOME", home);
}

// A child process saves over and over with a rising counter and is killed at random
// moments; every reopened store must be whole and hold the last value known saved or the
// one after it (a save that finished just before the kill, before it was reported).
TEST_F(PreferenceStoreTest, SurvivesBeingKilledAtAnyMomentOfASave) {
  constexpr int kKills = 200;
  // A fixed seed gives the same delays on every run, though where in a save each kill lands still
  // depends on scheduling.
  std::mt19937 random(20240613);
  std::uniform_int_distribution<int> delayMicros(0, 3000);
  int known = 0;  // the highest counter known to be saved; 0 before the first save
  int reportedSaves = 0;

  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(pipeFds[0]);
      rf::PreferenceStore store;
      // The child leaves through _exit(), so it never runs the test framework's or the fixture's
      // clean-up inherited from the parent. Each exit code names the step that failed, and the
      // parent prints the status.
      if (!store.Open(path_)) ::_exit(3);
      int value = store.GetInt("counter", 0);
      const char ready = 'r';
      // Tells the parent that Open() is done, so the random delay falls on the saving loop and not
      // on start-up.
      if (::write(pipeFds[1], &ready, 1) != 1) ::_exit(4);
      for (;;) {
        ++value;
        // Two keys that must always agree: a save is all of them or none.
        store.SetInt("counter", value);
        store.SetString("counterText", std::to_string(value));
        if (!store.Save()) ::_exit(5);
        // Reported only after Save() returned true. A kill between the two leaves the disk one
        // ahead of the last report. A write this small to a pipe is not split, so the parent never
        // reads part of a number.
        if (::write(pipeFds[1], &value, sizeof value) != sizeof value) ::_exit(6);
      }
    }
    ::close(pipeFds[1]);
    char ready = 0;
    ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1) << "the child could not open the store";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that nothing is still writing when the store is
    // reopened.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

    int reported = 0;
    // Reports already written stay in the pipe after the child dies. The loop ends at end of file,
    // which arrives only because the parent closed its own writing end after the fork.
    while (::read(pipeFds[0], &reported, sizeof reported) == sizeof reported) {
      known = std::max(known, reported);
      ++reportedSaves;
    }
    ::close(pipeFds[0]);

    rf::PreferenceStore store;
    ASSERT_TRUE(store.Open(path_)) << "the store was left corrupt";
    // While nothing is known to be saved, a missing store is a fair result of an early kill.
    if (known > 0) {
      ASSERT_TRUE(store.HasKey("counter")) << "a saved store went missing";
    }
    const int value = store.GetInt("counter", 0);
    // With 41 reported, the disk may hold 41, or 42 if that save finished before it could be
    // reported. 40 would mean a lost save, and 43 cannot be there because 42 was never reported.
    ASSERT_GE(value, known) << "an older value came back";
    ASSERT_LE(value, known + 1) << "a value appeared that was never saved";
    if (value > 0) {
      ASSERT_EQ(store.GetString("counterText"), std::to_string(value));
    }
    // A value found on disk counts as saved even if it was never reported, so the next round may
    // not fall behind it.
    known = value;
  }
  // Guards against a run in which every kill came too early and the checks above had nothing to
  // look at.
  EXPECT_GT(reportedSaves, 0) << "the child never finished a save";
  EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
  // The parent's last Open() has already cleared up after the final kill, so only the store
  // remains.
  EXPECT_EQ(Listing(dir_).size(), 1u) << "the temporary files of killed saves are removed on opening";
}

}  // namespace
