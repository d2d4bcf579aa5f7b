#include "legacy/rules/state/QLRuleSetTemporalStateController.hpp"

#include <gtest/gtest.h>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"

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

TEST(QLRuleSetTemporalStateControllerStaticTest, StartOrEndOfRange) {
  const auto range = QLDateRange::dateRangeWithStartDate(Date{100}, Date{200});
  EXPECT_TRUE(QLRuleSetTemporalStateController::isDateStartOrEndOfRange(Date{100}, *range));
  EXPECT_TRUE(QLRuleSetTemporalStateController::isDateStartOrEndOfRange(Date{200}, *range));
  EXPECT_FALSE(QLRuleSetTemporalStateController::isDateStartOrEndOfRange(Date{150}, *range));
}

}  // namespace
}  // namespace zanthe
