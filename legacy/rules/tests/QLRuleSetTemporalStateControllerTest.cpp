#include "legacy/rules/state/QLRuleSetTemporalStateController.hpp"

#include <gtest/gtest.h>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/ScopedTimeZone.hpp"

namespace zanthe {
namespace {

using testing_rules::fence;

Date utc(const char* text) {
  return Date::fromUtcText(text).value();
}

std::shared_ptr<QLRule> dailyRule(std::uint64_t fromHour, std::uint64_t toHour) {
  return QLRule::ruleWithFilter(
      std::make_shared<QLTimeOfDayRangeFilter>(
          QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
              QLTimeOfDay::timeOfDayWithHours(fromHour), QLTimeOfDay::timeOfDayWithHours(toHour)))),
      QLArray::Items{});
}

class QLRuleSetTemporalStateControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLLogMsg::setSharedLogMsg(log);
    schedule->setEnabled(true);
  }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const auto& line : log->take()) {
      if (line.function == "QLRuleSetTemporalStateController") texts.push_back(line.message);
    }
    return texts;
  }
  bool suppressed(const std::shared_ptr<QLRule>& rule) const {
    return controller->ruleSetState()->isRuleSuppressed(*rule);
  }

  ScopedTimeZone zone{"UTC"};  // the timelines below read the wall clock as UTC unless a case says
  std::shared_ptr<CapturingLogMsg> log = std::make_shared<CapturingLogMsg>();
  ManualClock clock{utc("2024-05-01T10:00:00Z")};
  ManualTimerService timers{clock};
  std::shared_ptr<ImmediateExecutor> now = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<QLTaskSchedule> schedule = QLTaskSchedule::create(now, now, timers, clock);
  std::shared_ptr<QLRuleSetTemporalStateController> controller =
      QLRuleSetTemporalStateController::create(schedule);
};

TEST_F(QLRuleSetTemporalStateControllerTest, RulesFollowTheirDailyRangesHourByHour) {
  const auto morning = dailyRule(8, 12);  // applies now
  const auto evening = dailyRule(22, 2);  // wraps past midnight
  const auto always =
      QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence("depot")), QLArray::Items{});
  controller->setRuleSet(QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{morning, evening, always}));
  timers.advance(0);
  // Only the rule in the wrong state is touched.
  EXPECT_EQ(messages(), std::vector<std::string>{"Initial disablement of 1 rules"});

  struct Expect {
    double atHours;  // since 10:00
    bool morning;
    bool evening;
  };
  const Expect timeline[] = {{0.5, true, false},   {2.5, false, false},  {12.5, false, true},
                             {15.5, false, true},  {16.5, false, false}, {22.5, true, false},
                             {26.5, false, false}, {36.5, false, true},  {48.5, true, false}};
  double at = 0;
  for (const auto& e : timeline) {
    timers.advance((e.atHours - at) * 3600);
    at = e.atHours;
    EXPECT_EQ(!suppressed(morning), e.morning) << at;
    EXPECT_EQ(!suppressed(evening), e.evening) << at;
    EXPECT_FALSE(suppressed(always)) << at;
  }
  // Later periods start in the right state: no initial change lines after the first.
  EXPECT_TRUE(messages().empty());
}

TEST_F(QLRuleSetTemporalStateControllerTest, TaskTokensLeaveWhenTheirTasksHaveRun) {
  controller->setRuleSet(QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{dailyRule(8, 12)}));
  // Initial states, off at 12:00, on at 08:00 tomorrow, and the next period at 10:00 tomorrow.
  EXPECT_EQ(controller->scheduledTaskCount(), 4u);
  timers.advance(0);
  EXPECT_EQ(controller->scheduledTaskCount(), 3u);
  timers.advance(3 * 3600);
  EXPECT_EQ(controller->scheduledTaskCount(), 2u);
  EXPECT_TRUE(messages().empty());  // the rule was enabled already at 10:00
}

TEST_F(QLRuleSetTemporalStateControllerTest, ANewRuleSetLiftsOnlyTheControllersSuppressions) {
  const auto night = dailyRule(22, 2);
  const auto first = QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{night});
  controller->setRuleSet(first);
  timers.advance(0);
  const auto state = QLRuleSetState::stateForRuleSet(first);
  ASSERT_TRUE(state->isRuleSuppressed(*night));
  state->modifySuppressionOfRules({night}, true, QLSuppressionReason::host);

  controller->setRuleSet(QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{dailyRule(8, 12)}));
  EXPECT_FALSE(state->isRuleSuppressedFor(*night, QLSuppressionReason::temporal));
  EXPECT_TRUE(state->isRuleSuppressed(*night));  // the host's reason stays
  // Nothing of the first set is left in the schedule.
  EXPECT_EQ(controller->scheduledTaskCount(), 4u);
  EXPECT_EQ(schedule->count(), 4u);
}

// At the very instant a window opens or closes the rule is enabled, so a fix of that instant is
// judged by the rule's own filter, never by which of the change and the fix ran first.
TEST_F(QLRuleSetTemporalStateControllerTest, ARuleIsEnabledAtBothEndsOfItsWindow) {
  clock.setNow(utc("2024-05-01T06:00:00Z"));
  const auto day = dailyRule(8, 19);
  controller->setRuleSet(QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{day}));
  timers.advance(0);
  struct Step {
    const char* at;
    double plus;  // seconds
    bool enabled;
  };
  const Step steps[] = {
      {"2024-05-01T07:59:59Z", 0.99, false}, {"2024-05-01T08:00:00Z", 0, true},
      {"2024-05-01T19:00:00Z", 0, true},     {"2024-05-01T19:00:00Z", 0.01, false},
      {"2024-05-02T08:00:00Z", 0, true},     {"2024-05-02T19:00:00Z", 0, true},
      {"2024-05-02T19:00:01Z", 0, false},
  };
  for (const auto& step : steps) {
    timers.advance(utc(step.at).adding(step.plus).timeIntervalSince(clock.now()));
    EXPECT_EQ(!suppressed(day), step.enabled) << step.at << " + " << step.plus;
  }
}

// Daily windows are placed on the device's wall clock: across both changes of daylight-saving
// time, in a zone of half hours, and past the last change a zone file lists.
TEST_F(QLRuleSetTemporalStateControllerTest, DailyWindowsFollowTheDevicesWallClock) {
  struct Step {
    const char* at;
    bool enabled;
  };
  struct Case {
    const char* zone;
    const char* start;
    std::uint64_t fromHour, fromMinute, toHour, toMinute;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"Europe/Berlin",
       "2026-03-28T12:00:00Z",
       1,
       30,
       2,
       30,
       {{"2026-03-29T00:25:00Z", false},    // 01:25 CET
        {"2026-03-29T00:31:00Z", true},     // 01:31 CET
        {"2026-03-29T01:31:00Z", false}}},  // 03:31 CEST: 02:00 to 03:00 never came
      {"Europe/Berlin",
       "2026-10-24T12:00:00Z",
       1,
       30,
       2,
       30,
       {{"2026-10-24T23:25:00Z", false},    // 01:25 CEST
        {"2026-10-24T23:31:00Z", true},     // 01:31 CEST
        {"2026-10-25T00:45:00Z", false},    // 02:45 CEST
        {"2026-10-25T01:15:00Z", true},     // 02:15 CET, the hour again
        {"2026-10-25T01:45:00Z", false}}},  // 02:45 CET
      {"Asia/Kolkata",
       "2026-06-01T00:00:00Z",
       8,
       0,
       19,
       0,
       {{"2026-06-01T02:29:00Z", false},    // 07:59
        {"2026-06-01T02:31:00Z", true},     // 08:01
        {"2026-06-01T13:29:00Z", true},     // 18:59
        {"2026-06-01T13:31:00Z", false}}},  // 19:01
      {"America/New_York",
       "2040-06-30T12:00:00Z",
       8,
       0,
       19,
       0,
       {{"2040-07-01T11:59:00Z", false},    // 07:59 EDT
        {"2040-07-01T12:01:00Z", true},     // 08:01 EDT
        {"2040-07-01T22:59:00Z", true},     // 18:59 EDT
        {"2040-07-01T23:01:00Z", false}}},  // 19:01 EDT
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " from " + c.start);
    const ScopedTimeZone tz(c.zone);
    clock.setNow(utc(c.start));
    const auto rule =
        QLRule::ruleWithFilter(std::make_shared<QLTimeOfDayRangeFilter>(
                                   QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
                                       QLTimeOfDay::timeOfDayWithHours(c.fromHour, c.fromMinute),
                                       QLTimeOfDay::timeOfDayWithHours(c.toHour, c.toMinute)))),
                               QLArray::Items{});
    controller->setRuleSet(QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{rule}));
    timers.advance(0);
    for (const auto& step : c.steps) {
      timers.advance(utc(step.at).timeIntervalSince(clock.now()));
      EXPECT_EQ(!suppressed(rule), step.enabled) << step.at;
    }
    controller->setRuleSet(nullptr);
  }
}

TEST(QLRuleSetTemporalStateControllerStaticTest, StartOrEndOfRange) {
  const auto range = QLDateRange::dateRangeWithStartDate(Date{100}, Date{200});
  EXPECT_TRUE(QLRuleSetTemporalStateController::isDateStartOrEndOfRange(Date{100}, *range));
  EXPECT_TRUE(QLRuleSetTemporalStateController::isDateStartOrEndOfRange(Date{200}, *range));
  EXPECT_FALSE(QLRuleSetTemporalStateController::isDateStartOrEndOfRange(Date{150}, *range));
}

}  // namespace
}  // namespace zanthe
