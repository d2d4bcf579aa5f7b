/*
 * Drives the battery sensor by hand, with a fake battery, a manual timer service and a manual
 * queue, so that no real time passes and no other thread runs. A test sets a level, lets the
 * sensor read it, and compares the session log lines and the telemetry callback's records. Polled
 * readings need both halves of tick(): the timers queue the work and the queue then runs it.
 */
#include "legacy/engine/QLUIKitBatterySensor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "core/logging/QLSessionLogger.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/SessionLogLines.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class QLUIKitBatterySensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLSessionLogger::setWriter(log);
    QLSessionLogger::setSDKLoggingEnabled(true);
  }
  void TearDown() override {
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLSessionLogger::setWriter(nullptr);
  }
  // Taking the log also empties it, so each call returns only the lines written since the previous
  // take.
  std::vector<std::string> tick(double seconds) {
    timers.advance(seconds);
    queue->runAll();
    return log->take();
  }

  std::shared_ptr<SessionLogLines> log = std::make_shared<SessionLogLines>();
  std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>("sensors");
  std::vector<std::string> reported;  // telemetry events, with the battery's charge then
  // Declared last because its constructor uses the members above and its callback writes to
  // reported and reads battery; it is also destroyed first, before any of them.
  QLUIKitBatterySensor sensor{
      battery, timers, queue, [] { return std::string("REF"); },
      [this](const std::string& type) {
        reported.push_back(fmt::format("{} {:.2f}", type, battery->level()));
      }};
};

TEST_F(QLUIKitBatterySensorTest, LevelIsLoggedInPercentWithTwoDecimals) {
  struct Case {
    float level;
    const char* line;
  };
  // Each level is exact in binary, so charge() can be compared with it directly; 0.125 times 100
  // gives 12.50.
  const Case cases[] = {
      {0.5f, "SDK_Battery_Level, 50.00 | SDKLog REF saved"},
      {-1.0f, "SDK_Battery_Level, -100.00 | SDKLog REF saved"},  // unknown, kept as it is
      {1.0f, "SDK_Battery_Level, 100.00 | SDKLog REF saved"},
      {0.0f, "SDK_Battery_Level, 0.00 | SDKLog REF saved"},
      {0.125f, "SDK_Battery_Level, 12.50 | SDKLog REF saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    battery->setLevel(c.level);
    sensor.batteryUpdate();
    EXPECT_THAT(log->take(), ElementsAre(c.line));
    EXPECT_DOUBLE_EQ(sensor.charge(), c.level);
  }
}

TEST_F(QLUIKitBatterySensorTest, StartedSensorReportsEachNewLevelUntilStopped) {
  battery->setLevel(0.8f);
  sensor.startSensor();
  sensor.startSensor();  // once is enough
  // The first reading needs no interval to pass, and the second start adds no second line.
  EXPECT_THAT(tick(0), ElementsAre("SDK_Battery_Level, 80.00 | SDKLog REF saved"));
  EXPECT_THAT(tick(QLUIKitBatterySensor::kPollIntervalSeconds), IsEmpty());  // unchanged
  battery->setLevel(0.75f);
  EXPECT_THAT(tick(QLUIKitBatterySensor::kPollIntervalSeconds),
              ElementsAre("SDK_Battery_Level, 75.00 | SDKLog REF saved"));

  battery->setLevel(0.7f);
  timers.advance(QLUIKitBatterySensor::kPollIntervalSeconds);  // a tick is queued...
  sensor.stopSensor();                                         // ...and the sensor stops
  EXPECT_THAT(tick(0), IsEmpty());
  EXPECT_FALSE(sensor.enabled());
  // The queued tick ran after the stop without reading 0.7, so the charge stays at the last logged
  // level.
  EXPECT_DOUBLE_EQ(sensor.charge(), 0.75);
}

TEST_F(QLUIKitBatterySensorTest, EachLoggedLevelIsReportedToTelemetryOnce) {
  battery->setLevel(0.5f);
  sensor.startSensor();
  tick(0);
  tick(QLUIKitBatterySensor::kPollIntervalSeconds);  // unchanged: neither logged nor reported
  battery->setLevel(-1.0f);
  tick(QLUIKitBatterySensor::kPollIntervalSeconds);
  // The unknown level -1 counts as a change like any other, so two of the three readings are
  // reported.
  EXPECT_THAT(reported, ElementsAre("SDK_Battery_Level 0.50", "SDK_Battery_Level -1.00"));
  sensor.stopSensor();
}

}  // namespace
}  // namespace zanthe
