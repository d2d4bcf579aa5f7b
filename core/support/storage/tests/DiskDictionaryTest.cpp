/*
 * Exercises DiskDictionary against real files in a temporary caches folder. Each test opens
 * dictionaries through the fixture, works through set, get, modify and remove, then looks at the
 * directory itself to see which files stand there. Values live on disk and not in the object, so
 * two instances on one name see each other's writes. The fixture also captures the log, so a test
 * can show that an absent key is ordinary and leaves no message.
 */
#include "core/support/storage/DiskDictionary.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/CapturingLogListener.hpp"
#include "testing/StorageFixtures.hpp"

namespace zanthe {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using Records = DiskDictionary<std::string, StoredRecord>;

// The test framework builds a new fixture for each test, so no dictionary file or log message
// carries over from one test to the next.
class DiskDictionaryTest : public testing::Test {
 protected:
  Records open(std::string_view name = "zoneState") { return Records::create(name).value(); }
  // Lists hidden entries too, so a leftover temporary file would show up in the expectations. The
  // directory iterator promises no order, hence the sort before comparing.
  std::vector<std::string> fileNames(const fs::path& dir) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    std::ranges::sort(out);
    return out;
  }

  // While this object lives, the cache directory resolves to its temporary folder, so it must
  // exist before a test opens a dictionary.
  TemporaryCachesDirectory caches_;
  LogCapture log_;
};

TEST_F(DiskDictionaryTest, OneFileNamedByTheKeyDigest) {
  Records states = open();
  EXPECT_EQ(states.path(), caches_.path() / "dictionaries" / "zoneState");
  states.set("abc", StoredRecord{"a", 1, 0.5});
  // SHA-1 of "abc".
  EXPECT_THAT(fileNames(states.path()),
              ElementsAre("key-a9993e364706816aba3e25717850c26c9cd0d89d.json"));
  // The length is the same for every key: 4 for "key-", 40 hex digits of the digest and 5 for
  // ".json" make 49.
  EXPECT_EQ(fileNames(states.path()).at(0).size(), 49u);
  EXPECT_EQ(readRawFile(states.path() / "key-a9993e364706816aba3e25717850c26c9cd0d89d.json"),
            R"({"name":"a","count":1,"ratio":0.5})");
}

TEST_F(DiskDictionaryTest, UnwrittenKeysAreAbsentAndCostNothing) {
  Records states = open();
  EXPECT_EQ(states.get("never"), std::nullopt);
  // Setting nullopt is a removal, so neither this call nor the explicit remove may create a file
  // or complain that there is none.
  states.set("never", std::nullopt);
  states.remove("never");
  EXPECT_THAT(fileNames(states.path()), IsEmpty());
  EXPECT_THAT(log_.messages("Storage"), IsEmpty());
}

TEST_F(DiskDictionaryTest, InstancesOnOneNameShareTheirValues) {
  Records writer = open();
  Records reader = open();
  writer.set("zone-1", StoredRecord{"inside", 3, 0.75});
  // The reader was opened before the write, so this holds only if get goes to the disk instead of
  // using what was there at opening.
  EXPECT_EQ(reader.get("zone-1"), (StoredRecord{"inside", 3, 0.75}));
  reader.set("zone-1", std::nullopt);
  EXPECT_EQ(writer.get("zone-1"), std::nullopt);
  EXPECT_EQ(open("other").get("zone-1"), std::nullopt);
}

TEST_F(DiskDictionaryTest, KeysDifferingInCaseAreDifferentKeys) {
  Records states = open();
  states.set("Zone", StoredRecord{"upper", 1, 0});
  states.set("zone", StoredRecord{"lower", 2, 0});
  EXPECT_EQ(states.get("Zone")->name, "upper");
  EXPECT_EQ(states.get("zone")->name, "lower");
}

TEST_F(DiskDictionaryTest, DamagedValueIsAbsentAndItsFileGoes) {
  Records states = open();
  states.set("zone-1", StoredRecord{"a", 1, 0});
  const fs::path file = states.path() / internal::DiskDictionaryFiles::fileName("zone-1");
  // Overwrites the stored file behind the dictionary's back with text that does not parse. The
  // next get must both report the key as absent and delete the file.
  writeRawFile(file, "{not json");
  EXPECT_EQ(states.get("zone-1"), std::nullopt);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(DiskDictionaryTest, ModifyReadsChangesAndWritesBack) {
  Records states = open();
  // An absent key arrives as an empty optional, so the callback must fill it before touching
  // count. The first call goes from 0 to 1, the second reads 1 back and stores 2.
  const auto bump = [](std::optional<StoredRecord>& r) {
    if (!r) r = StoredRecord{"counter", 0, 0};
    ++r->count;
  };
  states.modify("k", bump);
  states.modify("k", bump);
  EXPECT_EQ(states.get("k")->count, 2);
  // Leaving the optional empty makes modify delete the file, not store an empty value.
  states.modify("k", [](std::optional<StoredRecord>& r) { r.reset(); });
  EXPECT_EQ(states.get("k"), std::nullopt);
  EXPECT_THAT(fileNames(states.path()), IsEmpty());
}

TEST_F(DiskDictionaryTest, RemoveAllKeepsTheDirectoryAndHiddenEntries) {
  Records states = open();
  states.set("a", StoredRecord{"a", 1, 0});
  states.set("b", StoredRecord{"b", 2, 0});
  writeRawFile(states.path() / ".keep", "");
  states.removeAll();
  EXPECT_THAT(fileNames(states.path()), ElementsAre(".keep"));
  EXPECT_EQ(states.get("a"), std::nullopt);
}

TEST_F(DiskDictionaryTest, ATemporaryLeftByAnEndedProcessGoesWhenTheDictionaryOpens) {
  Records states = open();
  states.set("a", StoredRecord{"a", 1, 0});
  // The child exits at once and is reaped by waitpid, which gives a process id that no longer
  // belongs to a running process. Without the wait it would stay a zombie and its id would still
  // be in use.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  std::string left = internal::DiskDictionaryFiles::fileName("a");
  // Builds the hidden name ".key-<digest>.json.tmp-<pid>-q1W2e3", the form of a temporary whose
  // writer ended before finishing.
  left.insert(0, 1, '.').append(".tmp-").append(std::to_string(child)).append("-q1W2e3");
  writeRawFile(states.path() / left, "{\"name\":");
  // The result is dropped on purpose: opening alone does the cleaning, and the finished file of
  // key "a" must outlast it.
  open();
  EXPECT_THAT(fileNames(states.path()), ElementsAre(internal::DiskDictionaryFiles::fileName("a")));
  EXPECT_EQ(states.get("a"), (StoredRecord{"a", 1, 0}));
}

TEST_F(DiskDictionaryTest, ConstructionFailsInAnOrderlyWay) {
  // A name becomes a folder, so an empty one, a parent reference or one with a slash is refused
  // with an error value before any folder is made.
  for (std::string_view bad : {"", "..", "a/b", "../../escape"}) {
    EXPECT_FALSE(Records::create(bad).has_value()) << bad;
  }
  EXPECT_FALSE(fs::exists(caches_.path() / "escape"));

  // The folder cannot be made where a file stands.
  writeRawFile(caches_.path() / "dictionaries", "");
  const auto failed = Records::create("zoneState");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().domain, "FileSystemError");
}

}  // namespace
}  // namespace zanthe
