/*
 * Drives the static logger with writers that record what they are given. The writer slot and the
 * switch outlive a test, so both tests end by removing the writer and switching logging off;
 * without that the next test would start with leftovers.
 */
#include "core/logging/QLSessionLogger.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace zanthe {
namespace {

class RecordingWriter : public QLSessionLogWriter {
 public:
  void write(const std::string& line, std::optional<std::int64_t> timestamp,
             const std::string& suffix, const std::string& installRef, bool saveToFile) override {
    // Joins all five arguments into one string, such as "SDK_A, 1|now|SDKLog|REF|file", where
    // "now" marks an absent timestamp.
    lines.push_back(line + "|" + (timestamp ? std::to_string(*timestamp) : "now") + "|" + suffix +
                    "|" + installRef + "|" + (saveToFile ? "file" : "memory"));
  }
  std::vector<std::string> lines;
};

TEST(QLSessionLoggerTest, ForwardsOnlyWhileEnabledAndAWriterIsInstalled) {
  auto writer = std::make_shared<RecordingWriter>();
  QLSessionLogger::logData("dropped: no writer", "SDKLog", "REF", true);
  QLSessionLogger::setWriter(writer);
  QLSessionLogger::setSDKLoggingEnabled(false);
  QLSessionLogger::logData("dropped: switched off", "SDKLog", "REF", true);
  QLSessionLogger::setSDKLoggingEnabled(true);
  QLSessionLogger::logData("SDK_A, 1", QLSessionLogger::kSDKLogSuffix, "REF", true);
  QLSessionLogger::logData("SDK_B", 1588334400, "SDKLog", "REF", false);
  QLSessionLogger::setWriter(nullptr);
  QLSessionLogger::setSDKLoggingEnabled(false);
  // Comparing the whole list also proves that the two "dropped" lines were neither delivered nor
  // held back for later.
  EXPECT_EQ(writer->lines, (std::vector<std::string>{"SDK_A, 1|now|SDKLog|REF|file",
                                                     "SDK_B|1588334400|SDKLog|REF|memory"}));
}

// The framework's own file writer goes in only where nobody installed one: a host's or a test's
// writer stays.
TEST(QLSessionLoggerTest, AWriterGoesInOnlyWhereNoneIsInstalled) {
  auto own = std::make_shared<RecordingWriter>();
  auto fallback = std::make_shared<RecordingWriter>();
  QLSessionLogger::setWriter(own);
  // The refused `fallback` is not kept in reserve: the line that follows goes to `own` alone.
  EXPECT_FALSE(QLSessionLogger::setWriterIfNone(fallback));
  QLSessionLogger::setSDKLoggingEnabled(true);
  QLSessionLogger::logData("SDK_Own", "SDKLog", "REF", true);

  // `setWriterIfNone` can succeed only after the slot has been emptied.
  QLSessionLogger::setWriter(nullptr);
  EXPECT_TRUE(QLSessionLogger::setWriterIfNone(fallback));
  QLSessionLogger::logData("SDK_Fallback", "SDKLog", "REF", true);
  QLSessionLogger::setWriter(nullptr);
  QLSessionLogger::setSDKLoggingEnabled(false);

  EXPECT_EQ(own->lines, std::vector<std::string>{"SDK_Own|now|SDKLog|REF|file"});
  EXPECT_EQ(fallback->lines, std::vector<std::string>{"SDK_Fallback|now|SDKLog|REF|file"});
}

}  // namespace
}  // namespace zanthe
