/*
 * Checks how an uncaught exception becomes text in a log file named after the local day. The
 * smaller tests cover the file name, the frame layout, the conversion from an exception pointer
 * and the handler called directly; the last one lets a real exception end a child process and then
 * reads the file it left. The documents folder override, the TZ variable and the folder variable
 * are process-wide state, so the tests set them before use and clear them afterwards.
 */
#include "legacy/engine/QLUncaughtExceptionLogFileHandler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "legacy/engine/QLDatedLogFiles.hpp"
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "platform/Error.hpp"
#include "testing/CapturingEventBus.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/ManualClock.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A file that is missing or can't be opened gives an empty string, so a failed comparison shows up
// as missing text.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text must be a valid UTC time, since the result is unwrapped with no fallback.
Date utc(const char* text) {
  return Date::fromUtcText(text).value();
}

class ExceptionLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fixture names this folder but doesn't create it, which leaves its creation, and so its
    // mode, to the code under test.
    QLDocumentsDirectory::setOverride(documents());
  }
  void TearDown() override {
    QLDocumentsDirectory::setOverride(std::nullopt);
    ::unsetenv("TZ");
    ::tzset();
  }
  // The C library may keep using the old zone until tzset() reads the changed variable.
  void useZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  std::filesystem::path documents() const { return folder.path() / "Documents"; }

  TemporaryDirectory folder;
};

TEST_F(ExceptionLogTest, DatedFileNamesFollowTheLocalDay) {
  struct Case {
    const char* zone;
    const char* date;
    const char* name;
  };
  // In winter Berlin is one hour ahead, so 23:30 UTC is 00:30 on the 28th; New York is five hours
  // behind, so 02:00 UTC on 1 January is 21:00 on 31 December.
  const Case cases[] = {
      {"UTC", "2026-12-27T12:00:00Z", "QLExceptionLog (27-12-2026).txt"},
      {"UTC", "2026-12-27T23:59:59Z", "QLExceptionLog (27-12-2026).txt"},
      // Already the next local day east of UTC, still the previous one west of it.
      {"Europe/Berlin", "2026-12-27T23:30:00Z", "QLExceptionLog (28-12-2026).txt"},
      {"America/New_York", "2027-01-01T02:00:00Z", "QLExceptionLog (31-12-2026).txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.date);
    useZone(c.zone);
    EXPECT_EQ(QLDatedFileName(kQLExceptionLogPrefix, utc(c.date)), c.name);
  }
}

TEST_F(ExceptionLogTest, TextListsEachFrameThenTheSeparator) {
  QLUncaughtException exception{.name = "std::runtime_error", .reason = "bad"};
  // Eleven frames take the index to 10, the first with two digits, and the address to 0x100a,
  // which shows it is written in hexadecimal.
  for (int i = 0; i < 11; ++i) {
    exception.callStack.push_back(
        {static_cast<std::uintptr_t>(0x1000 + i), "frame" + std::to_string(i)});
  }
  const std::string text = QLExceptionLogText(exception);
  EXPECT_THAT(text, ::testing::StartsWith("\n0.   0x1000 -> frame0\n1.   0x1001 -> frame1\n"));
  // A two-digit number still fills the five characters.
  EXPECT_THAT(text, HasSubstr("\n9.   0x1009 -> frame9\n10.  0x100a -> frame10\n"));
  // Each frame ends its own line, and one more newline leaves a blank line before the dashes.
  // Nothing follows the dashes, because the next entry starts with a newline of its own.
  EXPECT_THAT(text, ::testing::EndsWith("frame10\n\n--------------------"));
  EXPECT_EQ(QLExceptionLogText({.name = "x"}), "\n\n--------------------");
}

TEST_F(ExceptionLogTest, ExceptionsOfOneDayAppendToOnePrivateFile) {
  useZone("UTC");
  ManualClock clock(utc("2026-12-27T09:00:00Z"));
  const QLUncaughtException first{.name = "A", .reason = "one", .callStack = {{0x10, "first"}}};
  const QLUncaughtException second{.name = "B", .reason = "two", .callStack = {{0x20, "second"}}};
  QLUncaughtExceptionLogFileHandler(first, clock);
  // The clock goes from 09:00 to 10:00 on the 27th, then a full day on to 10:00 on the 28th, so
  // the third exception belongs in a second file.
  clock.advance(3600);
  QLUncaughtExceptionLogFileHandler(second, clock);
  clock.advance(86400);
  QLUncaughtExceptionLogFileHandler(first, clock);

  const auto day = documents() / "QLExceptionLog (27-12-2026).txt";
  // Plain concatenation in call order proves that the second write appended and put nothing
  // between the entries.
  EXPECT_EQ(readFile(day), QLExceptionLogText(first) + QLExceptionLogText(second));
  EXPECT_EQ(readFile(documents() / "QLExceptionLog (28-12-2026).txt"), QLExceptionLogText(first));

  struct stat info {};
  ASSERT_EQ(::stat(day.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: read and write for the owner
  // only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(documents().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ExceptionLogTest, HandlerLogsTheExceptionAtCriticalLevelAndFlushesTelemetry) {
  // The bus and the capture have to exist before the handler runs, or its flush and its log event
  // would go unrecorded.
  ScopedEventBus bus;
  LogCapture capture;
  QLUncaughtExceptionLogFileHandler(
      {.name = "std::runtime_error", .reason = "bad", .callStack = {{0x10, "main"}}});
  const auto events = capture.events(kQLUnhandledExceptionScope);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, LogLevel::critical);
  EXPECT_EQ(events[0].message, "std::runtime_error reason: bad");
  ASSERT_TRUE(events[0].stacktrace.has_value());
  // The log event carries only the symbol of each frame; the address 0x10 goes to the file text
  // alone.
  EXPECT_THAT(*events[0].stacktrace, ElementsAre("main"));
  EXPECT_EQ(bus->flushCount(), 1);
}

// Doesn't derive from std::exception, so there is no what() to take a reason from.
struct NotAnException {};

TEST_F(ExceptionLogTest, NameAndReasonOfWhatWasThrown) {
  struct Case {
    std::exception_ptr thrown;
    const char* name;
    const char* reason;
  };
  // An Error gives its domain as the name, whether thrown bare or inside ErrorException, while
  // other types give their readable C++ type name. A null pointer has no type and gets a fixed
  // name.
  const Case cases[] = {
      {std::make_exception_ptr(std::invalid_argument("bad")), "std::invalid_argument", "bad"},
      {std::make_exception_ptr(ErrorException(Error{"QLInvalidRequestException", 1, "no key"})),
       "QLInvalidRequestException", "no key"},
      {std::make_exception_ptr(Error{"QLAuthenticationStateException", 2, "busy"}),
       "QLAuthenticationStateException", "busy"},
      {std::make_exception_ptr(NotAnException{}), "zanthe::(anonymous namespace)::NotAnException",
       ""},
      {std::make_exception_ptr(42), "int", ""},
      {nullptr, "unknown exception", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exception = QLUncaughtException::fromExceptionPointer(c.thrown);
    EXPECT_EQ(exception.name, c.name);
    EXPECT_EQ(exception.reason, c.reason);
    // This holds for the null pointer too, so the frames don't depend on there being an exception.
    EXPECT_FALSE(exception.callStack.empty());
  }
}

// The death test's child runs the fixture again and ends without its destructor, so this fixture
// makes no folder: the parent's own folder is handed to the child.
class UncaughtExceptionLogTest : public ::testing::Test {
 protected:
  // In this style the child starts the test program afresh and runs only this test, which suits a
  // body that starts a thread.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { QLDocumentsDirectory::setOverride(std::nullopt); }
};

TEST_F(UncaughtExceptionLogTest, IsWrittenToTheDaysFileThenTheCrashHandlersRun) {
  // The death test's child runs this body again: it must write where the parent looks.
  constexpr const char* kFolderVariable = "ZANTHE_EXCEPTION_LOG_TEST_FOLDER";
  // Filled only in the parent and kept until the body ends, so the folder is still there when the
  // child's file is read.
  std::optional<TemporaryDirectory> own;
  if (std::getenv(kFolderVariable) == nullptr) {
    own.emplace();
    ::setenv(kFolderVariable, own->path().c_str(), 1);
  }
  // The variable is set on both paths by now. The path copies its text, so it stays valid after
  // unsetenv().
  const std::filesystem::path shared = std::getenv(kFolderVariable);
  QLDocumentsDirectory::setOverride(shared);
  // An exception that leaves a thread's function calls std::terminate, so join() never returns in
  // the child. The pattern is searched for in the child's standard error.
  EXPECT_DEATH(
      {
        QLInstallUncaughtExceptionLogFileHandler();
        std::thread([] { throw std::runtime_error("bad"); }).join();
      },
      "UncaughtExceptionHandler: std::runtime_error: bad");
  ::unsetenv(kFolderVariable);

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(shared))
    files.push_back(entry.path());
  // Stops the test here if the count is wrong, as the next lines index files[0].
  ASSERT_EQ(files.size(), 1u);
  // The child uses the real clock, so only the part of the name before the date can be fixed.
  EXPECT_THAT(files[0].filename().string(), ::testing::StartsWith("QLExceptionLog ("));
  const std::string text = readFile(files[0]);
  EXPECT_THAT(text, ::testing::StartsWith("\n0.   0x"));
  EXPECT_THAT(text, ::testing::EndsWith("\n--------------------"));
}

}  // namespace
}  // namespace zanthe
