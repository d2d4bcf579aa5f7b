#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/utilities/QLAccuracy.hpp"
#include "legacy/infrastructure/utilities/QLComparisons.hpp"
#include "legacy/infrastructure/utilities/QLDates.hpp"
#include "legacy/infrastructure/utilities/QLDispatch.hpp"
#include "legacy/infrastructure/utilities/QLNames.hpp"
#include "platform/MainQueue.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

struct AccuracyCase {
  double accuracy;
  const char* shortTitle;
  const char* longTitle;
  const char* method;
  double constant;
};

TEST(QLAccuracyTest, SnapsDownToAConstantAndNamesTheMethod) {
  const AccuracyCase cases[] = {
      {-5, "Nav", "Best for navigation", "GPS", -2},
      {-1.5, "Nav", "Best for navigation", "GPS", -2},
      {-1, "Best", "Best", "GPS", -1},
      {5, "Best", "Best", "GPS", -1},
      {10, "10m", "To the nearest ten meters", "GPS", 10},
      {10.5, "10m", "To the nearest ten meters", "Wifi", 10},
      {50, "10m", "To the nearest ten meters", "Wifi", 10},
      {100, "100m", "To the nearest hundred meters", "Wifi", 100},
      {999, "100m", "To the nearest hundred meters", "Cell tower", 100},
      {3000, "3km", "To the nearest three kilometers", "Cell tower", 3000},
      {3001, "3km", "To the nearest three kilometers", "Unknown", 3000},
      {5000, "3km", "To the nearest three kilometers", "Unknown", 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accuracy);
    EXPECT_EQ(QLTitleForLocationAccuracy(c.accuracy, QLTitleStyleShort), c.shortTitle);
    EXPECT_EQ(QLTitleForLocationAccuracy(c.accuracy, QLTitleStyleLong), c.longTitle);
    EXPECT_EQ(QLMethodStringFromAccuracy(c.accuracy), c.method);
    EXPECT_EQ(QLAccuracyConstantForAccuracy(c.accuracy), c.constant);
  }
  EXPECT_EQ(QLTitleForLocationAccuracy(10, 2), std::nullopt);
  EXPECT_EQ(QLAccuracyMetersForQLAccuracy(5, 7), 7);
  EXPECT_EQ(QLAccuracyMetersForQLAccuracy(7, 5), 7);
  EXPECT_EQ(QLAccuracyForMetersAccuracy(-3), 0);
  EXPECT_EQ(QLAccuracyForMetersAccuracy(3), 3);
}

TEST(QLNamesTest, NamesKnownValuesOnly) {
  const std::pair<std::uint64_t, std::optional<std::string>> events[] = {
      {0, "NSStreamEventNone"},
      {1, "NSStreamEventOpenCompleted"},
      {2, "NSStreamEventHasBytesAvailable"},
      {3, std::nullopt},
      {4, "NSStreamEventHasSpaceAvailable"},
      {8, "NSStreamEventErrorOccurred"},
      {16, "NSStreamEventEndEncountered"},
      {32, std::nullopt},
  };
  for (const auto& [event, name] : events) EXPECT_EQ(QLStringForNSStreamEvent(event), name);
  const std::pair<std::uint64_t, const char*> states[] = {
      {0, "Not authenticated"}, {1, "Authenticating"}, {2, "Authenticated"}, {7, "Unknown"}};
  for (const auto& [state, name] : states) EXPECT_EQ(QLStringFromAuthenticationState(state), name);
}

TEST(QLComparisonsTest, ProximityOrderIsConsistentBothWays) {
  // Rows a, columns b: unknown, immediate, near, far.
  const int expected[4][4] = {
      {0, 1, 1, -1},
      {-1, 0, -1, -1},
      {-1, 1, 0, -1},
      {1, 1, 1, 0},
  };
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      SCOPED_TRACE(std::to_string(a) + " vs " + std::to_string(b));
      EXPECT_EQ(QLCompareProximity(a, b), expected[a][b]);
      EXPECT_EQ(QLCompareProximity(b, a), -expected[a][b]);
    }
  }
  EXPECT_EQ(QLCompareProximity(9, 0), 0);  // out of range counts as unknown
  std::vector<Proximity> list = {Proximity::far, Proximity::unknown, Proximity::near,
                                 Proximity::immediate, Proximity::unknown};
  std::sort(list.begin(), list.end(),
            [](Proximity a, Proximity b) { return QLCompareProximity(a, b) < 0; });
  EXPECT_THAT(list, ::testing::ElementsAre(Proximity::immediate, Proximity::near,
                                           Proximity::unknown, Proximity::unknown, Proximity::far));
}

TEST(QLComparisonsTest, ToleranceAddsTheSinglePrecisionEpsilon) {
  EXPECT_TRUE(QLDoubleEqualWithTolerance(1.0, 1.0000001, 0));
  EXPECT_FALSE(QLDoubleEqualWithTolerance(1.0, 1.000001, 0));
  EXPECT_TRUE(QLDoubleEqualWithTolerance(1.0, 1.5, 0.5));
}

struct Minutes {
  int value;
  int tag;
  int compare(const Minutes& o) const { return value < o.value ? -1 : (value > o.value ? 1 : 0); }
};

TEST(QLComparisonsTest, TimeOfDayTiesGiveTheSecond) {
  const Minutes a{10, 1}, b{10, 2}, later{20, 3};
  EXPECT_EQ(QLTimeOfDayMin(a, b).tag, 2);
  EXPECT_EQ(QLTimeOfDayMax(a, b).tag, 2);
  EXPECT_EQ(QLTimeOfDayMin(later, a).tag, 1);
  EXPECT_EQ(QLTimeOfDayMax(a, later).tag, 3);
}

// Each test runs in its own process, so the time zone set here stays local to it.
class TimeZoneFixture : public ::testing::Test {
 protected:
  void useZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
  static Date utc(const char* text) { return Date::fromUtcText(text).value(); }
};

TEST_F(TimeZoneFixture, StartOfDayFollowsCalendarDaysAcrossDaylightSavingTime) {
  struct Case {
    const char* zone;
    const char* date;
    int days;
    const char* start;
  };
  const Case cases[] = {
      // 29 March 2026: clocks go forward; the day is 23 hours long.
      {"Europe/Berlin", "2026-03-29T12:00:00Z", 0, "2026-03-28T23:00:00Z"},
      {"Europe/Berlin", "2026-03-29T12:00:00Z", 1, "2026-03-29T22:00:00Z"},
      {"Europe/Berlin", "2026-03-29T12:00:00Z", -1, "2026-03-27T23:00:00Z"},
      // 25 October 2026: clocks go back; the day is 25 hours long.
      {"Europe/Berlin", "2026-10-25T12:00:00Z", 0, "2026-10-24T22:00:00Z"},
      {"Europe/Berlin", "2026-10-25T12:00:00Z", 1, "2026-10-25T23:00:00Z"},
      // Shortly after local midnight, still the same local day.
      {"Europe/Berlin", "2026-06-30T22:30:00Z", 0, "2026-06-30T22:00:00Z"},
      // Havana changes at midnight. On 1 November 2026 midnight comes twice: the day begins at
      // the first (00:00 CDT), also when reached from the day before or the hour after, and
      // also right after a day in standard time was asked for.
      {"America/Havana", "2026-11-20T12:00:00Z", 0, "2026-11-20T05:00:00Z"},
      {"America/Havana", "2026-11-01T12:00:00Z", 0, "2026-11-01T04:00:00Z"},
      {"America/Havana", "2026-11-01T04:30:00Z", 0, "2026-11-01T04:00:00Z"},
      {"America/Havana", "2026-11-01T05:30:00Z", 0, "2026-11-01T04:00:00Z"},
      {"America/Havana", "2026-10-31T12:00:00Z", 1, "2026-11-01T04:00:00Z"},
      // On 8 March 2026 midnight is skipped: the day begins at the change, 01:00 CDT.
      {"America/Havana", "2026-03-08T12:00:00Z", 0, "2026-03-08T05:00:00Z"},
      {"America/Havana", "2026-03-07T12:00:00Z", 1, "2026-03-08T05:00:00Z"},
      // Half-hour offset, no changes.
      {"Asia/Kolkata", "2026-06-01T18:29:59Z", 0, "2026-05-31T18:30:00Z"},
      {"Asia/Kolkata", "2026-06-01T18:30:00Z", 0, "2026-06-01T18:30:00Z"},
      // Past the last change the zone file lists, its closing rule still applies.
      {"America/New_York", "2040-07-01T12:00:00Z", 0, "2040-07-01T04:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.date + " " + std::to_string(c.days));
    useZone(c.zone);
    EXPECT_EQ(QLStartOfDayOnDateWithDayOffset(utc(c.date), c.days).utcText(),
              utc(c.start).utcText());
  }
  useZone("Europe/Berlin");
  const double day = QLStartOfTomorrow().timeIntervalSince(QLStartOfToday());
  EXPECT_TRUE(day == 82800 || day == 86400 || day == 90000) << day;
}

TEST_F(TimeZoneFixture, DateTextAndDatedFileNames) {
  useZone("Europe/Berlin");
  const Date date = utc("2026-12-24T16:34:30Z");  // 17:34:30 in Berlin
  EXPECT_EQ(QLDateTimedFileName("Engine", "txt", date), "Engine (24-12-2026@17.34.30).txt");
  EXPECT_EQ(QLStringFromDateWithCurrentTimeZone(date), "2026-12-24T17:34");
  EXPECT_EQ(QLStringFromDateWithTimeZone(date, -5 * 3600), "2026-12-24T11:34");
  EXPECT_EQ(QLDateFormattedFileName("p", "csv", date, "'at' HH''mm"), "p at 17'34.csv");

  TemporaryDirectory dir;
  QLDocumentsDirectory::setOverride(dir.path());
  QLLogToDateTimedFileWithPrefix("one\n", date, "Engine");
  QLLogToDateTimedFileWithPrefix("two\n", date, "Engine");
  QLDocumentsDirectory::setOverride(std::nullopt);
  std::ifstream in(dir.path() / "Engine (24-12-2026@17.34.30).txt");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "one\ntwo\n");
}

TEST(QLDispatchTest, QueuesAreMadeOnceAndMainDispatchRunsInlineOnlyOnMain) {
  QLInitializeBackgroundQueues();
  auto parallel = QLBackgroundQueueParallel();
  QLInitializeBackgroundQueues();
  EXPECT_EQ(QLBackgroundQueueParallel(), parallel);
  EXPECT_EQ(parallel->label(), kQLBackgroundQueueParallelLabel);
  EXPECT_TRUE(QLBackgroundQueueSerial());

  auto main = MainQueue::shared();
  std::vector<std::string> order;
  QLEnsureBeginMainDispatch([&] { order.push_back("queued"); });
  order.push_back("returned");
  main->runUntilIdle();
  main->async([&] {
    QLEnsureBeginMainDispatch([&] { order.push_back("inline"); });
    order.push_back("after inline");
  });
  main->runUntilIdle();
  EXPECT_THAT(order, ::testing::ElementsAre("returned", "queued", "inline", "after inline"));
}

}  // namespace
}  // namespace zanthe
