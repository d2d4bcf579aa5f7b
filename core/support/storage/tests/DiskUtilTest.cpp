/*
 * Exercises the file functions beneath the dictionary and the queue: writing and reading one JSON
 * value, listing, removing, clearing up temporaries and checking names. Failures surface as absent
 * values, log messages or error results, and the tests fix which applies where. Content that does
 * not decode is deleted silently, whereas an entry that cannot be read at all is kept and logged.
 * The last tests cover pure name handling and the lookup of the cache directory from the
 * environment.
 */
#include "core/support/storage/DiskUtil.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>

#include "testing/CapturingLogListener.hpp"
#include "testing/EndedProcess.hpp"
#include "testing/StorageFixtures.hpp"

namespace zanthe {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

class DiskUtilTest : public testing::Test {
 protected:
  // Must stay declared before file_, whose initializer asks it for the path.
  TemporaryDirectory dir_;
  LogCapture log_;
  fs::path file_ = dir_.path() / "record.json";

  std::vector<std::string> storageMessages() const { return log_.messages("Storage"); }
  // Hidden entries are included here, unlike in listSubPaths, so that a temporary file left by a
  // write would be noticed.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path())) out.push_back(e.path().filename());
    std::ranges::sort(out);
    return out;
  }
};

TEST_F(DiskUtilTest, WriteThenReadGivesTheLastValue) {
  DiskUtil::writeToDisk(file_, StoredRecord{"first", 1, 0.5});
  DiskUtil::writeToDisk(file_, StoredRecord{"second", 2, 0.25});
  EXPECT_EQ(DiskUtil::readFromDisk<StoredRecord>(file_), (StoredRecord{"second", 2, 0.25}));
  EXPECT_EQ(readRawFile(file_), R"({"name":"second","count":2,"ratio":0.25})");
  EXPECT_THAT(names(), ElementsAre("record.json"));  // no temporary file left behind
  EXPECT_THAT(storageMessages(), IsEmpty());
}

TEST_F(DiskUtilTest, DatesAreSecondsSinceTwoThousandOne) {
  // A date is stored as a bare JSON number, not as text or an object.
  DiskUtil::writeToDisk(file_, Date::fromSecondsSinceReferenceDate(12.5));
  EXPECT_EQ(readRawFile(file_), "12.5");
  EXPECT_EQ(DiskUtil::readFromDisk<Date>(file_), Date::fromSecondsSinceReferenceDate(12.5));
}

TEST_F(DiskUtilTest, MissingFileIsAbsentAndNothingIsLoggedOrCreated) {
  EXPECT_EQ(DiskUtil::readFromDisk<StoredRecord>(file_), std::nullopt);
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_THAT(storageMessages(), IsEmpty());
}

TEST_F(DiskUtilTest, FileThatDoesNotDecodeIsAbsentAndHealsItself) {
  // Each text fails at a different stage: the empty and cut ones do not parse, the others parse
  // but do not make a record. "null" is valid JSON and still no value.
  const char* damaged[] = {
      "",                                         // left empty by a crash
      R"({"name":"half","cou)",                   // cut short
      R"({"name":"x","count":1})",                // member missing
      R"({"name":"x","count":"1","ratio":0.5})",  // wrong type
      R"({"name":"x","count":1.5,"ratio":0.5})",  // not an integer
      "null",
  };
  for (const char* text : damaged) {
    writeRawFile(file_, text);
    EXPECT_EQ(DiskUtil::readFromDisk<StoredRecord>(file_), std::nullopt) << text;
    // Deleting the file is what heals it: the next read finds an ordinary missing file. The file
    // is written again for each case because the previous read removed it.
    EXPECT_FALSE(fs::exists(file_)) << text;
  }
  EXPECT_THAT(storageMessages(), IsEmpty());
}

TEST_F(DiskUtilTest, UnreadableEntryIsKeptAndLogged) {
  // A directory in the file's place fails on reading, not on decoding. Nothing is known about its
  // content, so it must not be deleted.
  fs::create_directory(file_);  // exists, but cannot be read as a file
  EXPECT_EQ(DiskUtil::readFromDisk<StoredRecord>(file_), std::nullopt);
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_THAT(storageMessages(),
              ElementsAre("Unable to read " + DiskUtil::fileUrlString(file_) + " from disk"));
}

TEST_F(DiskUtilTest, WriteIntoMissingDirectoryLogsAndCreatesNothing) {
  const fs::path missing = dir_.path() / "absent" / "record.json";
  // A write does not create parent folders. The value is lost, so the warning carries its encoded
  // text along with the underlying error.
  DiskUtil::writeToDisk(missing, StoredRecord{"a", 1, 0.5});
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  const auto events = log_.events("Storage");
  // Stops the test here if the list is empty, since the lines below index into it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, LogLevel::warn);
  EXPECT_EQ(events[0].message, R"(Unable to write {"name":"a","count":1,"ratio":0.5} to disk)");
  EXPECT_TRUE(events[0].error.has_value());
}

TEST_F(DiskUtilTest, NonFiniteNumberIsNeverWritten) {
  DiskUtil::writeToDisk(file_, StoredRecord{"kept", 1, 0.5});
  // JSON has no form for NaN or infinity. Both writes must be refused before the existing file is
  // touched, so "kept" survives and two messages are logged, one for each value.
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    DiskUtil::writeToDisk(file_, StoredRecord{"lost", 2, bad});
  }
  EXPECT_EQ(DiskUtil::readFromDisk<StoredRecord>(file_), (StoredRecord{"kept", 1, 0.5}));
  EXPECT_EQ(storageMessages().size(), 2u);
  EXPECT_THAT(storageMessages().at(0), testing::StartsWith("Unable to write "));
}

TEST_F(DiskUtilTest, RemoveTakesFilesAndDirectoriesAndIgnoresNothing) {
  // Nothing exists here yet: removing a missing path already gives the wanted state, so it is not
  // logged. A folder goes with everything inside it.
  DiskUtil::removeFromDisk(file_);
  EXPECT_THAT(storageMessages(), IsEmpty());

  const fs::path folder = dir_.path() / "folder";
  fs::create_directories(folder / "inner");
  writeRawFile(folder / "inner" / "a.json", "1");
  DiskUtil::removeFromDisk(folder);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_THAT(storageMessages(), IsEmpty());
}

TEST_F(DiskUtilTest, ListingSortsAsTextAndSkipsHiddenEntries) {
  for (const char* name : {"9.json", "10.json", ".hidden", "b.json"}) {
    writeRawFile(dir_.path() / name, "1");
  }
  fs::create_directory(dir_.path() / "sub");
  writeRawFile(dir_.path() / "sub" / "inside.json", "1");

  std::vector<std::string> listed;
  for (const auto& p : DiskUtil::listSubPaths(dir_.path())) listed.push_back(p.filename());
  // Text order puts "10.json" before "9.json", which is why the queue sorts by number itself. The
  // folder is listed as one entry and its content is not.
  EXPECT_THAT(listed, ElementsAre("10.json", "9.json", "b.json", "sub"));
}

TEST_F(DiskUtilTest, TemporariesOfEndedProcessesAreRemoved) {
  const std::string ended = std::to_string(endedProcess());
  const std::string self = std::to_string(::getpid());
  // A temporary qualifies by its form: a leading dot, ".tmp-", then a process id and an ending of
  // six characters, or in the older form the ending alone. If an id is given, its process must
  // also have ended.
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {".record.json.tmp-" + ended + "-a1B2c3", true},
      {".key-ab.json.tmp-Zx9Qw1", true},  // named before temporaries carried their writer
      {".record.json.tmp-" + self + "-a1B2c3", false},  // a write of this process may be running
      {".record.json.tmp-1-a1B2c3", false},             // init runs
      {".record.json.tmp-" + ended + "-a1B2", false},   // no temporary of ours
      {".record.json.tmp-x-a1B2c3", false},
      {".keep", false},
      {"record.json.tmp-" + ended + "-a1B2c3", false},  // not hidden: an element
      {"record.json", false},
  };
  for (const auto& c : cases) writeRawFile(dir_.path() / c.name, "{}");
  DiskUtil::removeAbandonedTemporaries(dir_.path());
  // All cases share one directory and one call, so a removal that reaches too far shows up at the
  // name it wrongly took.
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_.path() / c.name), !c.removed) << c.name;
  EXPECT_THAT(storageMessages(), IsEmpty());
}

TEST_F(DiskUtilTest, ListingAMissingDirectoryIsEmptyWithOneWarning) {
  const fs::path missing = dir_.path() / "missing";
  EXPECT_THAT(DiskUtil::listSubPaths(missing), IsEmpty());
  EXPECT_THAT(storageMessages(),
              ElementsAre("Unable to enumerate " + DiskUtil::fileUrlString(missing) + " on disk"));
}

TEST(DiskUtilNamesTest, FileUrlIsAbsoluteAndPercentEncoded) {
  // The space becomes %20 and the percent sign itself becomes %25, while the slashes stay as
  // separators.
  EXPECT_EQ(DiskUtil::fileUrlString("/var/cache/a b/%.json"), "file:///var/cache/a%20b/%25.json");
}

TEST(DiskUtilNamesTest, StorageNamesMustBeOnePlainComponent) {
  // Dots are refused only when they are the whole name, so "a..b" passes.
  for (std::string_view ok : {"zoneState", "telemetry.high", "a..b", "with space"}) {
    EXPECT_TRUE(DiskUtil::validateStorageName(ok).has_value()) << ok;
  }
  const std::string_view kBadNames[] = {
      "", ".", "..", "a/b", "/abs", "../up", std::string_view("a\0b", 3)};
  for (std::string_view bad : kBadNames) {
    EXPECT_FALSE(DiskUtil::validateStorageName(bad).has_value()) << bad;
  }
}

TEST(DiskUtilCacheDirectoryTest, FollowsTheOverrideAndFailsWithoutAHome) {
  {
    // The override ends with this scope; only then do the environment variables below decide the
    // result.
    TemporaryCachesDirectory caches;
    EXPECT_EQ(DiskUtil::getCacheDirectoryUrl().value(), caches.path());
  }
  const char* savedHome = std::getenv("HOME");
  // Copied into a string because the pointer from getenv may no longer be valid once the
  // environment is changed.
  const std::string home = savedHome ? savedHome : "";
  ::setenv("XDG_CACHE_HOME", "/var/xdg-cache", 1);
  EXPECT_EQ(DiskUtil::getCacheDirectoryUrl().value(), fs::path("/var/xdg-cache/QLZantheSDK"));
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("HOME");
  // With neither variable set there is no base for a cache path, which is reported as an error
  // value.
  const auto failed = DiskUtil::getCacheDirectoryUrl();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().localizedDescription, "Could not retrieve cache directory");
  if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace zanthe
