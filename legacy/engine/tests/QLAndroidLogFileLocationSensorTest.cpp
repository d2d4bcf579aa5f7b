/*
 * Feeds line-based JSON recordings to the location and activity log parsers, then plays the parsed
 * entries through the sensors and checks what observers see and when. Both playback fixtures share
 * one base holding a manual clock, manual timers and a task schedule, so a recorded day runs
 * without real waiting. A playback test enables the schedule, parses a text, hands the entries to
 * a sensor and then moves time with `advance`. Nothing plays until that last step, because even an
 * entry at offset 0 goes through the schedule.
 */
#include "legacy/engine/QLAndroidLogFileActivitySensor.hpp"
#include "legacy/engine/QLAndroidLogFileLocationSensor.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using ::testing::HasSubstr;

// The text also covers line handling: an empty line is passed over, a "\r\n" ending is accepted
// and the last line needs no newline. Latitude -90, longitude 180 and accuracy 0 sit on the edge
// of their ranges and must still be read. Four lines hold text or nothing, yet only the two
// location entries come back.
TEST(QLAndroidLocationSensorLogEntryTest, ReadsLocationEntriesAndSkipsOtherTypes) {
  const auto entries = QLAndroidLocationSensorLogEntry::parseLogFile(
      "{\"msOffset\": 0, \"type\": \"location\", \"latitude\": 50.5, \"longitude\": 10.25, "
      "\"accuracy\": 12.5, \"speed\": 1.5, \"bearing\": 90, \"altitude\": 180}\n"
      "\n"
      "{\"msOffset\": 500, \"type\": \"activity\", \"isWalking\": true}\r\n"
      "{\"msOffset\": 1500, \"type\": \"location\", \"latitude\": -90, \"longitude\": 180, "
      "\"accuracy\": 0}");
  ASSERT_TRUE(entries.has_value()) << entries.error().localizedDescription;
  ASSERT_EQ(entries->size(), 2u);
  const auto& first = (*entries)[0];
  EXPECT_EQ(first.msOffset, 0);
  EXPECT_EQ(first.location.coordinate.latitude, 50.5);
  EXPECT_EQ(first.location.horizontalAccuracy, 12.5);
  EXPECT_EQ(first.location.speed, 1.5);
  EXPECT_EQ(first.location.course, 90);
  EXPECT_EQ(first.location.altitude, 180);
  const auto& second = (*entries)[1];
  EXPECT_EQ(second.msOffset, 1500);
  EXPECT_EQ(second.location.speed, -1);  // absent stays unknown
  // The entry has no altitude either, and its vertical accuracy reads as -1, like the absent
  // speed.
  EXPECT_EQ(second.location.verticalAccuracy, -1);
}

TEST(QLAndroidLocationSensorLogEntryTest, BadLinesAreTypedErrorsNamingTheLine) {
  const std::string good =
      "{\"msOffset\": 0, \"type\": \"location\", \"latitude\": 50, \"longitude\": 10, "
      "\"accuracy\": 5}\n";
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"not JSON", "{\"msOffset\": 1,"},
      {"not an object", "[1, 2]"},
      {"no offset", "{\"type\": \"location\"}"},
      {"negative offset", "{\"msOffset\": -1, \"type\": \"location\"}"},
      {"fractional offset", "{\"msOffset\": 1.5, \"type\": \"location\"}"},
      {"no type", "{\"msOffset\": 1}"},
      {"latitude out of range",
       "{\"msOffset\": 1, \"type\": \"location\", \"latitude\": 91, \"longitude\": 0, "
       "\"accuracy\": 5}"},
      {"longitude as text",
       "{\"msOffset\": 1, \"type\": \"location\", \"latitude\": 1, \"longitude\": \"0\", "
       "\"accuracy\": 5}"},
      {"negative accuracy",
       "{\"msOffset\": 1, \"type\": \"location\", \"latitude\": 1, \"longitude\": 0, "
       "\"accuracy\": -1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = QLAndroidLocationSensorLogEntry::parseLogFile(good + c.line);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().domain, QLAndroidLocationSensorLogEntry::kErrorDomain);
    EXPECT_EQ(parsed.error().code, QLAndroidLocationSensorLogEntry::kErrorMalformedEntry);
    EXPECT_THAT(parsed.error().localizedDescription, HasSubstr("line 2"));
  }
}

// Playback's own task schedule under the manual clock.
class LogFilePlaybackFixture : public ::testing::Test {
 protected:
  // Two steps are needed: moving the timers makes tasks due, but what is posted to `fired` stays
  // queued until `runAll`. With the first step alone a test would see no playback.
  void advance(double seconds) {
    timers.advance(seconds);
    fired->runAll();
  }

  // The order of these members matters: they are built top to bottom, and `timers` takes the clock
  // while `schedule` takes `fired`, `timers` and the clock.
  ManualClock clock;
  ManualTimerService timers{clock};
  std::shared_ptr<ManualExecutor> fired = std::make_shared<ManualExecutor>("fired");
  std::shared_ptr<QLTaskSchedule> schedule =
      QLTaskSchedule::create(fired, std::make_shared<ImmediateExecutor>(), timers, clock);
};

class QLAndroidLogFileLocationSensorTest : public LogFilePlaybackFixture {
 protected:
  std::shared_ptr<QLAndroidLogFileLocationSensor> sensor =
      QLAndroidLogFileLocationSensor::create(schedule, clock);
};

// A day recorded once a minute plays in order, each fix stamped with its own time.
TEST_F(QLAndroidLogFileLocationSensorTest, ADayOfEntriesPlaysInOrderUnderTheManualClock) {
  schedule->setEnabled(true);
  std::string text;
  const int minutes = 24 * 60;
  for (int i = 0; i < minutes; ++i) {
    // The longitude grows by 0.0001 per entry, so each fix can be told apart and a swap would
    // show. The last entry is number 1439, at 86340000 ms. fmt writes a double so that it reads
    // back to the same value, which lets the longitudes be compared exactly below.
    text += fmt::format(
        "{{\"msOffset\": {}, \"type\": \"location\", \"latitude\": 50, \"longitude\": {}, "
        "\"accuracy\": 10}}\n",
        i * 60000LL, 10.0 + i * 0.0001);
  }
  const auto entries = QLAndroidLocationSensorLogEntry::parseLogFile(text);
  ASSERT_TRUE(entries.has_value());
  std::vector<Location> played;
  auto token = sensor->location().addObserver(
      false, [&](const auto&, const auto& now) { played.push_back(*now); });
  // Taken before the entries are scheduled and with the clock standing still, so an offset of 0
  // falls exactly on `start`.
  const Date start = clock.now();
  sensor->scheduleSensorLogFileEntries(*entries);
  EXPECT_EQ(sensor->pendingEntryCount(), static_cast<std::size_t>(minutes));
  // Only the entry that comes due first waits on the schedule, whatever the length of the log.
  EXPECT_EQ(schedule->count(), 1u);
  advance(0);
  EXPECT_EQ(played.size(), 1u);
  EXPECT_EQ(schedule->count(), 1u);
  // The first entry's playing has put the next one on the schedule: entry 1, at 60000 ms, is due
  // 60 seconds after the start.
  EXPECT_EQ(schedule->dateForTaskAtIndex(0), start.adding(60));
  // One jump of 86400 s passes the last entry at 86340 s, so the whole chain of entries must run
  // within this single call. The timestamps checked below must still lie a minute apart rather
  // than all show the time after the jump.
  advance(24 * 3600);
  ASSERT_EQ(played.size(), static_cast<std::size_t>(minutes));
  for (int i = 0; i < minutes; ++i) {
    EXPECT_EQ(played[i].timestamp, start.adding(i * 60.0));
    EXPECT_EQ(played[i].coordinate.longitude, 10.0 + i * 0.0001);
  }
  EXPECT_EQ(sensor->pendingEntryCount(), 0u);
  // The observer writes to the local `played`, which is gone before the fixture's sensor is, so it
  // is removed before the test ends.
  sensor->location().removeBlockKVObservation(token);
}

// Entries out of time order play by time; entries of one time in the order of the file.
TEST_F(QLAndroidLogFileLocationSensorTest, EntriesPlayByTimeThenInFileOrder) {
  schedule->setEnabled(true);
  std::string text;
  // The longitude serves as a label for the position in the file. Sorted by offset, 0 gives 4,
  // then 1000 gives 2, 3 and 5 as they stand in the file, and 2000 gives 1.
  for (const auto& [offset, longitude] :
       {std::pair{2000, 1.0}, {1000, 2.0}, {1000, 3.0}, {0, 4.0}, {1000, 5.0}}) {
    text += fmt::format(
        "{{\"msOffset\": {}, \"type\": \"location\", \"latitude\": 50, \"longitude\": {}, "
        "\"accuracy\": 5}}\n",
        offset, longitude);
  }
  const auto entries = QLAndroidLocationSensorLogEntry::parseLogFile(text);
  ASSERT_TRUE(entries.has_value());
  std::vector<double> played;
  auto token = sensor->location().addObserver(
      false, [&](const auto&, const auto& now) { played.push_back(now->coordinate.longitude); });
  sensor->scheduleSensorLogFileEntries(*entries);
  // Advances by 0, 1 and 1 seconds, which stops at each of the three offsets; the three entries at
  // 1000 ms come out of one call.
  for (int second = 0; second <= 2; ++second) advance(second == 0 ? 0 : 1);
  EXPECT_THAT(played, ::testing::ElementsAre(4.0, 2.0, 3.0, 5.0, 1.0));
  sensor->location().removeBlockKVObservation(token);
}

TEST_F(QLAndroidLogFileLocationSensorTest, StoppedPlaybackPlaysNothingMore) {
  schedule->setEnabled(true);
  const auto entries = QLAndroidLocationSensorLogEntry::parseLogFile(
      "{\"msOffset\": 1000, \"type\": \"location\", \"latitude\": 50, \"longitude\": 10, "
      "\"accuracy\": 5}");
  ASSERT_TRUE(entries.has_value());
  sensor->scheduleSensorLogFileEntries(*entries);
  // Stopping drops the waiting entry at once. The 5 seconds that follow go well past its offset of
  // 1000 ms, so a task left behind would have set the location.
  sensor->stopPlayback();
  advance(5);
  EXPECT_EQ(sensor->location().get(), std::nullopt);
  EXPECT_EQ(sensor->pendingEntryCount(), 0u);
}

// A state that is not named stays empty, which differs from one recorded as false: the first entry
// has no `isWalking`, the second has `isRunning` set to false. Playback relies on this difference
// to decide which states to change.
TEST(QLAndroidActivitySensorLogEntryTest, ReadsActivityEntriesAndRefusesStatesOfAnotherKind) {
  const auto entries = QLAndroidActivitySensorLogEntry::parseLogFile(
      "{\"msOffset\": 0, \"type\": \"activity\", \"isImmobile\": true}\n"
      "{\"msOffset\": 10, \"type\": \"location\", \"latitude\": 1, \"longitude\": 2, "
      "\"accuracy\": 3}\n"
      "{\"msOffset\": 20, \"type\": \"activity\", \"isWalking\": true, \"isRunning\": false}");
  ASSERT_TRUE(entries.has_value()) << entries.error().localizedDescription;
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].isImmobile, true);
  EXPECT_EQ((*entries)[0].isWalking, std::nullopt);
  EXPECT_EQ((*entries)[1].msOffset, 20);
  EXPECT_EQ((*entries)[1].isWalking, true);
  EXPECT_EQ((*entries)[1].isRunning, false);

  // States must be JSON booleans: neither the number 1 nor the text "true" is converted. The last
  // line fails for its missing offset.
  const char* bad[] = {
      "{\"msOffset\": 5, \"type\": \"activity\", \"isWalking\": 1}",
      "{\"msOffset\": 5, \"type\": \"activity\", \"isImmobile\": \"true\"}",
      "{\"type\": \"activity\", \"isRunning\": true}",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    const auto parsed = QLAndroidActivitySensorLogEntry::parseLogFile(
        std::string("{\"msOffset\": 0, \"type\": \"activity\"}\n") + line);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().domain, "QLLogFilePlayback");
    EXPECT_THAT(parsed.error().localizedDescription, HasSubstr("line 2"));
  }
}

class QLAndroidLogFileActivitySensorTest : public LogFilePlaybackFixture {
 protected:
  std::shared_ptr<QLAndroidLogFileActivitySensor> sensor =
      QLAndroidLogFileActivitySensor::create(schedule, clock);
};

// Each entry changes only the states it names; the others carry over from the entries before.
TEST_F(QLAndroidLogFileActivitySensorTest, EntriesPlayAtTheirOffsetsAndKeepUnnamedStates) {
  using Activity = QLAndroidLogFileActivitySensor::Activity;
  schedule->setEnabled(true);
  const auto entries = QLAndroidActivitySensorLogEntry::parseLogFile(
      "{\"msOffset\": 1000, \"type\": \"activity\", \"isImmobile\": true}\n"
      "{\"msOffset\": 61000, \"type\": \"activity\", \"isImmobile\": false, "
      "\"isWalking\": true}\n"
      "{\"msOffset\": 121000, \"type\": \"activity\", \"isRunning\": true}\n");
  ASSERT_TRUE(entries.has_value());
  sensor->scheduleSensorLogFileEntries(*entries);
  // The advances add up to 0.5, 1, 61 and 121 seconds, so the first stops just short of the entry
  // at 1000 ms. At 61 s `isImmobile` goes off because the entry says false; at 121 s only
  // `isRunning` is named, so walking stays on.
  const struct {
    double advance;
    Activity activity;
    std::size_t pending;
  } steps[] = {
      {0.5, {}, 3},
      {0.5, {.isImmobile = true}, 2},
      {60, {.isWalking = true}, 1},
      {60, {.isWalking = true, .isRunning = true}, 0},
  };
  for (const auto& step : steps) {
    advance(step.advance);
    EXPECT_EQ(sensor->activity().get(), step.activity);
    EXPECT_EQ(sensor->pendingEntryCount(), step.pending);
  }
}

TEST_F(QLAndroidLogFileActivitySensorTest, OneRecordingDrivesBothPlaybackSensors) {
  schedule->setEnabled(true);
  const std::string text =
      "{\"msOffset\": 0, \"type\": \"location\", \"latitude\": 50, \"longitude\": 10, "
      "\"accuracy\": 5}\n"
      "{\"msOffset\": 2000, \"type\": \"activity\", \"isWalking\": true}\n";
  // Both sensors wait on the same schedule, and each parser skips the other's entries, so one text
  // can be given to both.
  auto location = QLAndroidLogFileLocationSensor::create(schedule, clock);
  location->scheduleSensorLogFileEntries(*QLAndroidLocationSensorLogEntry::parseLogFile(text));
  sensor->scheduleSensorLogFileEntries(*QLAndroidActivitySensorLogEntry::parseLogFile(text));
  // At 1 second the location at offset 0 has played while the activity at 2000 ms is still
  // waiting.
  advance(1);
  EXPECT_TRUE(location->location().get().has_value());
  EXPECT_FALSE(sensor->isWalking());
  advance(1);
  EXPECT_TRUE(sensor->isWalking());
  sensor->stopPlayback();
}

}  // namespace
}  // namespace zanthe
