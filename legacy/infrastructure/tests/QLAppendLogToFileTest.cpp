/*
 * Checks file logging against real files in temporary folders, by content and permission bits. The
 * fixture tests redirect the documents folder and cover plain appends, the refusal of names and
 * the session log. The last two tests cover the CSV log, first built directly and then through the
 * shared log, where process-wide state has to be put back at the end.
 */
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/logging/QLLogMsg.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "legacy/infrastructure/logging/QLFileLogMsg.hpp"
#include "legacy/infrastructure/logging/QLSessionLogFile.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

unsigned mode(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // The mask drops the file type bits and leaves the permissions, so the result compares directly
  // with values such as 0600.
  return st.st_mode & 0777;
}

class DocumentsFixture : public ::testing::Test {
 protected:
  // The folder is named but not created, so the first append has to make it. Lying one level below
  // the temporary folder, it also leaves a place where an escaping file would show up.
  void SetUp() override { QLDocumentsDirectory::setOverride(dir.path() / "Documents"); }
  void TearDown() override { QLDocumentsDirectory::setOverride(std::nullopt); }
  std::filesystem::path documents() const { return dir.path() / "Documents"; }
  TemporaryDirectory dir;
};

TEST_F(DocumentsFixture, AppendsCreateAPrivateFileAndAddNoSeparator) {
  ASSERT_TRUE(QLAppendLogToFile("log.txt", "a"));
  ASSERT_TRUE(QLAppendLogToFile("log.txt", "b"));
  // Characters of several bytes must arrive unchanged, as the binary read confirms.
  ASSERT_TRUE(QLAppendLogToFile("log.txt", "é☃"));
  EXPECT_EQ(contents(documents() / "log.txt"), "abé☃");
  EXPECT_EQ(mode(documents() / "log.txt"), 0600u);
  EXPECT_EQ(mode(documents()), 0700u);
}

TEST_F(DocumentsFixture, SlashNamesASubfolderInsideDocuments) {
  ASSERT_TRUE(QLAppendLogToFile("engine/day/log.txt", "x"));
  EXPECT_EQ(contents(documents() / "engine" / "day" / "log.txt"), "x");
  EXPECT_EQ(mode(documents() / "engine"), 0700u);
}

TEST_F(DocumentsFixture, ExistingFileKeepsItsMode) {
  std::filesystem::create_directories(documents());
  std::ofstream(documents() / "shared.txt") << "old";
  // The file is given 0644, which differs from the 0600 of a newly created log, so a mode reset by
  // the append would be noticed.
  std::filesystem::permissions(documents() / "shared.txt", std::filesystem::perms(0644));
  ASSERT_TRUE(QLAppendLogToFile("shared.txt", "+new"));
  EXPECT_EQ(contents(documents() / "shared.txt"), "old+new");
  EXPECT_EQ(mode(documents() / "shared.txt"), 0644u);
}

TEST_F(DocumentsFixture, NamesLeadingOutOfDocumentsAreRefused) {
  // Some of these never leave the folder: "a/.." resolves to the folder itself, and "dir/" and the
  // empty string name no file.
  const char* refused[] = {"../escape.txt", "a/../../escape.txt", "a/..", "/tmp/abs.txt", "",
                           "dir/"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(QLDocumentFilePathForName(name).has_value());
    EXPECT_FALSE(QLAppendLogToFile(name, "x"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.txt"));
  // Dots that are not a whole component are ordinary names.
  auto path = QLDocumentFilePathForName("a..b/..c.txt");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, documents() / "a..b" / "..c.txt");
}

TEST_F(DocumentsFixture, SessionLogAppendsPrefixedLinesToItsFile) {
  QLSessionLogFile writer;
  writer.write("SDK_Battery_Level, 55.00", std::int64_t{0}, "SDKLog", "REF", true);
  // The false flag keeps this line out of the file, which the exact comparison below proves.
  writer.write("not saved", std::nullopt, "SDKLog", "REF", false);
  writer.write("escape", std::nullopt, "SDKLog", "../x", true);
  const auto text = contents(documents() / "SDKLog-REF.txt");
  // The expected prefix comes from the same formatting function, so the test does not depend on
  // how the time is written.
  EXPECT_EQ(text, QLSessionLogFile::dateTimeStringWithTimestamp(0) + " SDK_Battery_Level, 55.00\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.txt"));
}

TEST(QLFileLogMsgTest, WritesOneCsvLinePerMessageAboveTheThreshold) {
  TemporaryDirectory dir;
  QLFileLogMsg log(dir.path() / QLFileLogMsg::fileNameFor(Date::fromUnixTime(0)));
  // With the threshold at 1, the message of severity 0 leaves no trace and the one of severity 2
  // is written.
  log.setSeverity(1);
  log.output(0, "dropped", 1, "below the threshold");
  // The newline in the text becomes a blank, which keeps one message on one CSV line.
  log.output(2, "fetch", 42, "two\nlines");
  EXPECT_EQ(contents(log.file()), "2,fetch,42,two lines\n");
  EXPECT_EQ(mode(log.file()), 0600u);
  const auto name = log.file().filename().string();
  EXPECT_TRUE(name.starts_with("NewQLZantheApp-(")) << name;
  EXPECT_TRUE(name.ends_with(").csv")) << name;
}

// Once named as the maker, the file log is built by the first shared log line that finds no
// service, in the temporary folder, and kept for the lines after it.
TEST(QLFileLogMsgTest, TheSharedFileLogIsBuiltAtTheFirstLine) {
  TemporaryDirectory dir;
  const char* was = std::getenv("TMPDIR");
  // The value is copied because the pointer from getenv may become invalid once setenv changes the
  // variable.
  const std::optional<std::string> previous = was ? std::optional<std::string>(was) : std::nullopt;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  // Clears a log that an earlier test may have left, so that the null check below shows the state
  // before a maker is named.
  QLLogMsg::setSharedLogMsg(nullptr);
  EXPECT_EQ(QLLogMsg::sharedLogMsg(), nullptr);

  QLFileLogMsg::buildSharedOnFirstUse();
  // This request triggers the building. The cast gives null for another kind of log, so the
  // assertion checks the type as well.
  const auto first = std::dynamic_pointer_cast<QLFileLogMsg>(QLLogMsg::sharedLogMsg());
  ASSERT_NE(first, nullptr);
  first->output(1, "start", 7, "engine made");
  // A second request must return the same object and not build a new one.
  EXPECT_EQ(QLLogMsg::sharedLogMsg(), first);
  EXPECT_EQ(first->file().parent_path(), dir.path());
  EXPECT_EQ(contents(first->file()), "1,start,7,engine made\n");

  // The maker has to go as well as the log, or a later request in this process would build another
  // file log.
  QLLogMsg::setSharedLogMsgMaker(nullptr);
  QLLogMsg::setSharedLogMsg(nullptr);
  // A variable that was not set is removed again, since an empty value is not the same as an
  // absent one.
  if (previous) {
    ::setenv("TMPDIR", previous->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace zanthe
