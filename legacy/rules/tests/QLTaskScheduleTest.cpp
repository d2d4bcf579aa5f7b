/*
 * Checks the task schedule on a clock and timers moved by hand, so each run time is exact. Due
 * tasks pass from the timer to the fired queue, which holds them until it is run; advance does
 * both steps, while calling timers.advance alone stops in between. Tasks made by record append
 * their name and the second they ran at to ran, which most checks compare.
 */
#include "legacy/rules/schedule/QLTaskSchedule.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/CapturingLogMsg.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

class QLTaskScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override { QLLogMsg::setSharedLogMsg(log); }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  Date at(double seconds) const { return start.adding(seconds); }
  // The label takes the time when the task runs, not its date, so a late run shows: a task due at
  // 10 that runs at 40 leaves "t@40". Fractions of a second are cut off.
  Task record(std::string name) {
    return [this, name] {
      ran.push_back(name + "@" +
                    std::to_string(static_cast<int>(clock.now().timeIntervalSince(start))));
    };
  }
  // Moves time and runs what the timer handed over.
  void advance(double seconds) {
    // Timers come first, since they only put due tasks on the fired queue. A task scheduled during
    // runAll needs another advance to run.
    timers.advance(seconds);
    fired->runAll();
  }

  // The order of these members matters: timers, schedule and start are initialized from the ones
  // above them.
  ManualClock clock;
  ManualTimerService timers{clock};
  std::shared_ptr<ManualExecutor> fired = std::make_shared<ManualExecutor>("fired");
  std::shared_ptr<ImmediateExecutor> mainQueue = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<QLTaskSchedule> schedule =
      QLTaskSchedule::create(fired, mainQueue, timers, clock);
  std::shared_ptr<CapturingLogMsg> log = std::make_shared<CapturingLogMsg>();
  const Date start = clock.now();
  std::vector<std::string> ran;
};

TEST_F(QLTaskScheduleTest, OrdersByDateWithEqualDatesInSchedulingOrder) {
  struct Entry {
    const char* name;
    double at;
  };
  // Three entries share the date 10 and are added with others in between, so a, b, c must keep the
  // order in which they were scheduled.
  const Entry entries[] = {{"late", 30}, {"a", 10},    {"b", 10},      {"early", 5},
                           {"c", 10},    {"last", 40}, {"between", 20}};
  for (const auto& e : entries) schedule->scheduleTask(record(e.name), at(e.at), e.name);
  const std::vector<std::string> order = {"early", "a", "b", "c", "between", "late", "last"};
  ASSERT_EQ(schedule->count(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(schedule->nameOfTaskAtIndex(i), order[i]);
  EXPECT_EQ(schedule->dateForTaskAtIndex(1), at(10));

  schedule->setEnabled(true);
  // Steps of one second let each label show its own second; a single jump of 50 would mark them
  // all with 50.
  for (int second = 0; second < 50; ++second) advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"early@5", "a@10", "b@10", "c@10", "between@20",
                                           "late@30", "last@40"}));
  EXPECT_EQ(schedule->count(), 0u);
}

TEST_F(QLTaskScheduleTest, NeverRunsEarlyAndRunsEachTaskOnce) {
  schedule->setEnabled(true);
  schedule->scheduleTask(record("t"), at(10), "t");
  advance(9.5);
  EXPECT_TRUE(ran.empty());
  advance(0.5);
  // Goes well past the date to show that the task does not come back.
  advance(50);
  EXPECT_EQ(ran, std::vector<std::string>{"t@10"});
}

TEST_F(QLTaskScheduleTest, WallClockMovedBackDoesNotRunATaskEarly) {
  schedule->setEnabled(true);
  schedule->scheduleTask(record("t"), at(10), "t");
  // The task is now 30 s away by the wall clock while its timer has 10 s left. After 10 s the
  // clock reads -10, so the task must stay listed; 20 s more bring it to 10.
  clock.setNow(at(-20));  // the user set the device clock back; uptime keeps going
  advance(10);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(schedule->count(), 1u);
  advance(20);
  EXPECT_EQ(ran, std::vector<std::string>{"t@10"});
}

TEST_F(QLTaskScheduleTest, PastTaskRunsAtOnce) {
  schedule->setEnabled(true);
  schedule->scheduleTask(record("past"), at(-60), "past");
  // No time has to pass for an overdue task; the call only delivers what is already due.
  advance(0);
  EXPECT_EQ(ran, std::vector<std::string>{"past@0"});
}

TEST_F(QLTaskScheduleTest, CancelledTasksNeverRun) {
  schedule->setEnabled(true);
  const auto first = schedule->scheduleTask(record("first"), at(5), "first");
  const auto second = schedule->scheduleTask(record("second"), at(10), "second");
  const auto third = schedule->scheduleTask(record("third"), at(10), "third");
  schedule->cancelTask(first);
  EXPECT_EQ(timers.nextFireIn(), 10.0);  // the timer moved to the new first task
  schedule->cancelTasks({third});
  advance(10);
  EXPECT_EQ(ran, std::vector<std::string>{"second@10"});

  // Handed to the fired-task queue, then cancelled before the queue ran it.
  const auto handed = schedule->scheduleTask(record("handed"), at(20), "handed");
  // Moves the timers alone, so the task sits on the fired queue. Cancelling has to reach it even
  // there: the queued block still runs but must skip the task.
  timers.advance(10);
  EXPECT_EQ(fired->pendingCount(), 1u);
  schedule->cancelTask(handed);
  fired->runAll();
  EXPECT_EQ(ran.size(), 1u);

  schedule->scheduleTask(record("x"), at(30), "x");
  schedule->scheduleTask(record("y"), at(40), "y");
  schedule->cancelAllTasks();
  EXPECT_EQ(schedule->count(), 0u);
  EXPECT_EQ(timers.armedCount(), 0u);
  advance(100);
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(QLTaskScheduleTest, NothingFiresWhileDisabled) {
  schedule->scheduleTask(record("t"), at(10), "t");
  // A new schedule is disabled: it accepts tasks but arms no timer.
  EXPECT_EQ(timers.armedCount(), 0u);
  advance(20);
  EXPECT_TRUE(ran.empty());

  schedule->setEnabled(true);
  // Whatever enabling set up has to be undone again, so the next 20 s pass without a run.
  schedule->setEnabled(false);
  advance(20);
  EXPECT_TRUE(ran.empty());

  schedule->setEnabled(true);  // the waiting task is overdue now
  advance(0);
  EXPECT_EQ(ran, std::vector<std::string>{"t@40"});
}

TEST_F(QLTaskScheduleTest, TaskMayScheduleAnotherFromItsBody) {
  schedule->setEnabled(true);
  // The body calls back into the schedule while its own task is being run, which must work. Outer
  // runs at 5 and dates inner 5 s later, hence "inner@10".
  schedule->scheduleTask(
      [&] {
        ran.push_back("outer");
        schedule->scheduleTask(record("inner"), clock.now().adding(5), "inner");
      },
      at(5), "outer");
  advance(5);
  advance(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner@10"}));
}

TEST_F(QLTaskScheduleTest, LogsTheArmedTimerAndRefusesDatesThatNeverCome) {
  schedule->setEnabled(true);
  schedule->scheduleTask([] {}, at(60), "Retry download rule");
  auto lines = log->take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, 0);
  EXPECT_EQ(lines[0].message,
            "New first task (Retry download rule) to be executed at " + at(60).utcText());

  // NaN has no place in an order by date, so the task is refused: its token comes back already
  // cancelled and the list keeps just the earlier task.
  const auto nan = schedule->scheduleTask(record("nan"), Date{std::nan("")}, "nan");
  EXPECT_TRUE(nan->isCancelled());
  EXPECT_EQ(schedule->count(), 1u);
  lines = log->take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, 2);
  EXPECT_EQ(lines[0].message, "Timer is invalid for first task (nan)");
}

TEST_F(QLTaskScheduleTest, DescriptionAndEnumerationFollowTheList) {
  EXPECT_EQ(schedule->description(), "");
  schedule->scheduleTask([] {}, at(20), "b");
  schedule->scheduleTask([] {}, at(10), "a");
  schedule->scheduleTask([] {}, at(30), "c");
  // Sorted by date, not by the order of adding, with a line break after the last entry too.
  EXPECT_EQ(schedule->description(), at(10).utcText() + " -> a\n" + at(20).utcText() + " -> b\n" +
                                         at(30).utcText() + " -> c\n");
  std::vector<std::string> seen;
  schedule->enumerateScheduleWithBlock(
      [&](const std::string& name, Date, const Task&, std::size_t index, bool& stop) {
        seen.push_back(name + std::to_string(index));
        // Raised at index 1, so that entry is still seen and the third is not visited.
        stop = index == 1;
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "b1"}));
}

TEST_F(QLTaskScheduleTest, TimerOfADestroyedScheduleDoesNothing) {
  schedule->setEnabled(true);
  schedule->scheduleTask(record("t"), at(5), "t");
  // Drops the fixture's reference while a timer is armed for second 5. Advancing past it must
  // neither run the task nor touch the schedule that is gone.
  schedule.reset();
  advance(10);
  EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace zanthe
