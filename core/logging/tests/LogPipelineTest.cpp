/*
 * Follows a log line from a logger through `LogCentral` to its listeners and on to the event bus
 * as telemetry, after checking the level names and the event's two output forms. `LogCentral` is
 * one instance for the process, so tests use their own scope names and pick out their own lines by
 * them. Delivery runs on a queue apart from the caller, which is why `flush` comes before results
 * are read from the bus or a plain listener.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/logging/ConsoleLogListener.hpp"
#include "core/logging/EventBusLogListener.hpp"
#include "core/logging/LogCentral.hpp"
#include "core/logging/LogFactory.hpp"
#include "core/logging/ScopedLogger.hpp"
#include "testing/CapturingEventBus.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Of its three fields only the last, "disk full", turns up in the formatted message and in the
// telemetry.
const Error kDiskFull{"StorageError", 28, "disk full"};

// Tells a missing key from a key without a value: both return nullopt, but the missing key also
// fails the test. An event without a payload throws at `value()`.
std::optional<PayloadValue> payloadEntry(const Event& event, const std::string& key) {
  const auto& data = event.payload().value().data;
  auto it = data.find(key);
  EXPECT_NE(it, data.end()) << key;
  return it == data.end() ? std::nullopt : it->second;
}

// The numbers are pinned along with the names because levels are compared by order, as in a
// listener's minimum level.
TEST(LogLevelTest, NamesOrderAndParsing) {
  struct Case {
    LogLevel level;
    int raw;
    const char* name;
    const char* shortName;
  } cases[] = {
      {LogLevel::debug, 0, "debug", "DBUG"},   {LogLevel::info, 1, "info", "INFO"},
      {LogLevel::notice, 2, "notice", "NOTI"}, {LogLevel::warn, 3, "warn", "WARN"},
      {LogLevel::error, 4, "error", "ERRO"},   {LogLevel::critical, 5, "critical", "CRIT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.level), c.raw);
    EXPECT_EQ(toString(c.level), c.name);
    EXPECT_EQ(shortString(c.level), c.shortName);
    EXPECT_EQ(fromString<LogLevel>(c.name), c.level);
  }
  // Only the long names parse; the short ones are for output.
  EXPECT_EQ(fromString<LogLevel>("DBUG"), std::nullopt);
  EXPECT_GE(LogLevel::warn, LogLevel::info);
  EXPECT_LT(LogLevel::debug, LogLevel::info);
}

TEST(LogEventTest, FormattedMessageAppendsTheErrorDescription) {
  // Without an error the message comes out unchanged; the separator ", error: " is added only
  // together with a description.
  LogEvent event{.message = "write failed"};
  EXPECT_EQ(event.formattedMessage(), "write failed");
  event.error = kDiskFull;
  EXPECT_EQ(event.formattedMessage(), "write failed, error: disk full");
}

TEST(LogEventTest, TelemetryFormHasTheSevenKeys) {
  LogEvent event{.timestamp = Date{1234.5},
                 .level = LogLevel::warn,
                 .scope = "Storage",
                 .message = "write failed",
                 .method = "save()",
                 .line = 42,
                 .error = kDiskFull,
                 .stacktrace = std::vector<std::string>{"frame 0", "frame 1"}};
  const Event telemetry = event.toEvent();
  EXPECT_EQ(telemetry.eventType(), "log");
  EXPECT_EQ(telemetry.eventPriority(), Event::Priority::normal);
  EXPECT_EQ(telemetry.timestamp(), Date{1234.5});
  // The length of a UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(telemetry.eventId().size(), 36u);
  ASSERT_TRUE(telemetry.payload().has_value());
  EXPECT_EQ(telemetry.payload()->data.size(), 7u);
  EXPECT_EQ(payloadEntry(telemetry, "level"), PayloadValue{std::string("warn")});
  EXPECT_EQ(payloadEntry(telemetry, "message"), PayloadValue{std::string("write failed")});
  EXPECT_EQ(payloadEntry(telemetry, "scope"), PayloadValue{std::string("Storage")});
  EXPECT_EQ(payloadEntry(telemetry, "method"), PayloadValue{std::string("save()")});
  EXPECT_EQ(payloadEntry(telemetry, "line"), PayloadValue{std::int64_t{42}});
  EXPECT_EQ(payloadEntry(telemetry, "error"), PayloadValue{std::string("disk full")});
  // Named first because the preprocessor would split the macro's arguments at the comma inside the
  // braces.
  const std::vector<std::string> frames{"frame 0", "frame 1"};
  EXPECT_EQ(payloadEntry(telemetry, "stacktrace"), PayloadValue{frames});

  // Optional fields left unset keep their keys with an empty value, so the count is still 7.
  const Event bare = LogEvent{.level = LogLevel::info, .scope = "S", .message = "m"}.toEvent();
  EXPECT_EQ(bare.payload()->data.size(), 7u);
  for (const char* key : {"method", "line", "error", "stacktrace"}) {
    EXPECT_EQ(payloadEntry(bare, key), std::nullopt) << key;
  }
  // Each conversion here yields its own event id.
  EXPECT_NE(bare.eventId(), telemetry.eventId());
}

TEST(LogPipelineTest, DebugStaysLocalInfoBecomesOneLogEvent) {
  ScopedEventBus bus;
  LogCapture capture;
  auto logger = LogFactory::create("Pagination");
  logger->debug("quiet");
  logger->info("loud");
  LogCentral::sharedInstance().flush();

  // The listener hears both lines, while the bus below gets only one: the debug line is held back
  // on the way to telemetry, not at the logger.
  EXPECT_THAT(capture.messages("Pagination"), ElementsAre("quiet", "loud"));
  const auto events = bus->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventType(), "log");
  EXPECT_EQ(payloadEntry(events[0], "level"), PayloadValue{std::string("info")});
  EXPECT_EQ(payloadEntry(events[0], "message"), PayloadValue{std::string("loud")});
  EXPECT_EQ(payloadEntry(events[0], "scope"), PayloadValue{std::string("Pagination")});
}

TEST(LogPipelineTest, LevelsErrorsAndStacksPerOperation) {
  LogCapture capture;
  auto logger = LogFactory::create("Levels");
  logger->notice("n");
  logger->warn("w", kDiskFull);
  logger->warn("w2");
  logger->error("e", kDiskFull);
  logger->critical("c");
  const auto events = capture.events("Levels");
  ASSERT_EQ(events.size(), 5u);

  // An error is present only where the caller gave one; a stack depends on the level alone. So
  // `warn` with an error has no stack, and `critical` without an error has one.
  struct Expected {
    LogLevel level;
    bool hasError;
    bool hasStack;
  } expected[] = {{LogLevel::notice, false, false},
                  {LogLevel::warn, true, false},
                  {LogLevel::warn, false, false},
                  {LogLevel::error, true, true},
                  {LogLevel::critical, false, true}};
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(events[i].message);
    EXPECT_EQ(events[i].level, expected[i].level);
    EXPECT_EQ(events[i].error.has_value(), expected[i].hasError);
    EXPECT_EQ(events[i].stacktrace.has_value(), expected[i].hasStack);
    if (events[i].stacktrace) {
      EXPECT_THAT(*events[i].stacktrace, Not(IsEmpty()));
    }
    // The level methods never fill in a source position; only a direct call of `log` does, as
    // `ExplicitLogCarriesMethodAndLine` shows.
    EXPECT_EQ(events[i].method, std::nullopt);
    EXPECT_EQ(events[i].line, std::nullopt);
  }
  EXPECT_EQ(events[1].error, kDiskFull);
}

TEST(LogPipelineTest, EventsReachTelemetryInAppendOrder) {
  ScopedEventBus bus;
  auto logger = LogFactory::create("Order");
  for (int i = 0; i < 50; ++i) logger->info(std::to_string(i));
  LogCentral::sharedInstance().flush();
  const auto events = bus->events();
  // Must hold before the loop indexes up to 49.
  ASSERT_EQ(events.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(payloadEntry(events[i], "message"), PayloadValue{std::to_string(i)});
  }
}

TEST(LogPipelineTest, FactoryMakesDistinctLoggersOfTheSameScope) {
  LogCapture capture;
  auto first = LogFactory::create("Twice");
  auto second = LogFactory::create("Twice");
  // Compares the pointers: the factory does not hand out a cached logger for a known scope.
  EXPECT_NE(first, second);
  first->info("a");
  second->info("b");
  EXPECT_THAT(capture.messages("Twice"), ElementsAre("a", "b"));
}

TEST(LogPipelineTest, ExplicitLogCarriesMethodAndLine) {
  LogCapture capture;
  ScopedLogger logger("Explicit");
  // Goes past the level methods, the one way to set method and line.
  logger.log(LogLevel::notice, "m", std::nullopt, "run()", 7, std::nullopt);
  const auto events = capture.events("Explicit");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].method, "run()");
  EXPECT_EQ(events[0].line, 7);
}

TEST(LogPipelineTest, RemovedListenerHearsNothingMore) {
  auto listener = std::make_shared<CapturingLogListener>();
  LogCentral::addListener(listener);
  auto logger = LogFactory::create("Removal");
  logger->info("heard");
  // Needed before the removal: "heard" might otherwise still be queued when the listener goes.
  LogCentral::sharedInstance().flush();
  LogCentral::removeListener(listener);
  logger->info("unheard");
  // Gives "unheard" the chance to arrive, so that the count of 1 proves the removal and not just a
  // delay.
  LogCentral::sharedInstance().flush();
  ASSERT_EQ(listener->events().size(), 1u);
  EXPECT_EQ(listener->events()[0].message, "heard");
}

TEST(LogPipelineTest, FlushOnTheDeliveryQueueDoesNotWaitForItself) {
  struct Flusher : LogListener {
    std::optional<bool> result;
    void loggerDidAppend(const LogEvent& log) override {
      // Runs on the delivery queue, where waiting for the queue to drain would mean waiting for
      // this very callback. `flush` must return false instead. The scope check keeps other tests'
      // lines from setting `result`.
      if (log.scope == "Flusher") result = LogCentral::sharedInstance().flush(1.0);
    }
  };
  auto flusher = std::make_shared<Flusher>();
  LogCentral::addListener(flusher);
  LogFactory::create("Flusher")->info("x");
  // From the test's own thread the wait succeeds, and the callback has finished by then, so
  // `result` can be read. Had the callback never run, `result` would be empty and the last check
  // would fail.
  EXPECT_TRUE(LogCentral::sharedInstance().flush());
  LogCentral::removeListener(flusher);
  EXPECT_EQ(flusher->result, false);
}

TEST(LogListenersTest, EventBusListenerHonoursItsLevel) {
  ScopedEventBus bus;
  EventBusLogListener listener(LogLevel::warn);
  for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::warn,
                         LogLevel::error, LogLevel::critical}) {
    // Called directly, without `LogCentral` or its queue, so no flush is needed. Of the six levels
    // warn, error and critical pass: 3 events.
    listener.loggerDidAppend(LogEvent{.level = level, .scope = "L", .message = "m"});
  }
  EXPECT_EQ(bus->events().size(), 3u);
  // Built with its defaults, the console listener writes to neither stream here, even at critical
  // level.
  ConsoleLogListener console;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  console.loggerDidAppend(LogEvent{.level = LogLevel::critical, .message = "silent"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace zanthe
