/*
 * Dispatches a small piece of work on a hand-stepped queue and compares the order in which the
 * work ran, the call returned and the background task began and ended. The fixture installs a
 * scripted answer to the process-wide question of whether background location updates are enabled.
 * That answer decides if a background task is begun, while the current queue decides if the work
 * runs inside the call or later.
 */
#include "legacy/engine/QLBackgroundSafeTask.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scheduling/QLSensorsQueue.hpp"
#include "testing/FakeBackgroundTaskService.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class QLBackgroundSafeTaskTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The installed query captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    QLSetBackgroundLocationUpdateEnabledQuery(nullptr);
    QLSensorsQueue::setSharedQueue(nullptr);
  }
  // The answers the query gives, one per ask (the last one repeated).
  void answer(std::vector<bool> answers) {
    // The lambda owns its copy of the answers and its own position. With {true, false}, three asks
    // give true, false, false. The list must not be empty, since size() - 1 would wrap round.
    QLSetBackgroundLocationUpdateEnabledQuery([this, answers, asked = std::size_t{0}]() mutable {
      const bool value = answers[std::min(asked, answers.size() - 1)];
      ++asked;
      ++asks;
      return value;
    });
  }

  std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>("queue");
  std::shared_ptr<FakeBackgroundTaskService> tasks = std::make_shared<FakeBackgroundTaskService>();
  std::vector<std::string> order;
  int asks = 0;
};

TEST_F(QLBackgroundSafeTaskTest, BeginsAndEndsForOneAnswer) {
  struct Case {
    const char* name;
    std::vector<bool> answers;
    bool fromQueue;  // dispatched from a block of the queue itself
    std::vector<std::string> beforeRun;
    std::size_t begun;
  };
  const Case cases[] = {
      {"not allowed, queue current", {false}, true, {"work"}, 0},
      {"not allowed, other queue", {false}, false, {}, 0},
      {"allowed, other queue", {true}, false, {}, 1},
      {"allowed, queue current", {true}, true, {"work"}, 1},
      {"answer turns to no meanwhile", {true, false}, false, {}, 1},
      {"answer turns to yes meanwhile", {false, true}, false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tasks = std::make_shared<FakeBackgroundTaskService>();
    order.clear();
    answer(c.answers);
    asks = 0;
    auto dispatch = [&] {
      QLDispatchBackgroundSafeTaskWithQueue([&] { order.push_back("work"); }, queue, tasks);
      order.push_back("returned");
    };
    if (c.fromQueue) {
      queue->async(dispatch);
      // Runs the dispatching block alone. Whatever that block queued, such as the end of the task,
      // stays for runAll() below.
      queue->runNext();
    } else {
      dispatch();
    }
    std::vector<std::string> expected = c.beforeRun;
    expected.push_back("returned");
    EXPECT_EQ(order, expected);
    EXPECT_EQ(tasks->beginResults().size(), c.begun);
    EXPECT_EQ(tasks->activeTasks().size(), c.begun);
    queue->runAll();
    EXPECT_THAT(tasks->activeTasks(), IsEmpty());  // every begin has its end
    EXPECT_EQ(tasks->endCalls().size(), c.begun);
    EXPECT_EQ(std::ranges::count(order, "work"), 1);
    // The decision is taken once. With {true, false} the task that was begun is still ended,
    // because a second ask would have said no.
    EXPECT_EQ(asks, 1);
  }
}

TEST_F(QLBackgroundSafeTaskTest, WorkComesBeforeTheEndOnTheQueue) {
  answer({true});
  QLDispatchBackgroundSafeTaskWithQueue([&] { order.push_back("work"); }, queue, tasks);
  // Work and end are two blocks on the queue, so after this first one the task is still active.
  queue->runNext();
  EXPECT_THAT(order, ElementsAre("work"));
  EXPECT_EQ(tasks->activeTasks().size(), 1u);
  queue->runNext();
  EXPECT_THAT(tasks->activeTasks(), IsEmpty());
}

TEST_F(QLBackgroundSafeTaskTest, WithoutAQueueTheWorkRunsOnTheSensorsQueue) {
  auto sensors = std::make_shared<ManualExecutor>("sensors");
  QLSensorsQueue::setSharedQueue(sensors);
  bool onSensors = false;
  // The flag records whether the sensors queue was current when the work ran, so work run directly
  // by the caller would leave it false.
  QLDispatchBackgroundSafeTask([&] { onSensors = sensors->isCurrent(); });
  EXPECT_FALSE(onSensors);
  sensors->runAll();
  EXPECT_TRUE(onSensors);
}

}  // namespace
}  // namespace zanthe
