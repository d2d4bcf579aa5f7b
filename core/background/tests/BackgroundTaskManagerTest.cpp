#include "core/background/BackgroundTaskManager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/CapturingLogListener.hpp"
#include "testing/FakeBackgroundTaskService.hpp"

namespace zanthe {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class BackgroundTaskManagerTest : public testing::Test {
 protected:
  std::shared_ptr<FakeBackgroundTaskService> platform_ =
      std::make_shared<FakeBackgroundTaskService>();
  BackgroundTaskManager manager_{platform_};
};

TEST_F(BackgroundTaskManagerTest, SecondStartEndsTheFirstAfterBeginningTheNewOne) {
  manager_.startNewBackgroundTask([] {});
  manager_.startNewBackgroundTask([] {});
  EXPECT_THAT(platform_->beginResults(), ElementsAre(1u, 2u));
  EXPECT_THAT(platform_->endCalls(), ElementsAre(1u));  // after task 2 had begun
  EXPECT_THAT(platform_->activeTasks(), ElementsAre(2u));
  EXPECT_THAT(manager_.heldTasks(), ElementsAre(2u));
}

TEST_F(BackgroundTaskManagerTest, EndWithNothingHeldEndsNothing) {
  manager_.endBackgroundTasks();
  EXPECT_THAT(platform_->endCalls(), IsEmpty());
  manager_.startNewBackgroundTask([] {});
  manager_.endBackgroundTasks();
  manager_.endBackgroundTasks();
  EXPECT_THAT(platform_->endCalls(), ElementsAre(1u));
  EXPECT_THAT(manager_.heldTasks(), IsEmpty());
}

TEST_F(BackgroundTaskManagerTest, TaskRunningOutCallsHandlerThenEndsIt) {
  LogCapture capture;
  std::vector<std::string> order;
  manager_.startNewBackgroundTask(
      [&] { order.push_back(platform_->activeTasks().empty() ? "ended first" : "handler"); });
  ASSERT_TRUE(platform_->expire(1));
  EXPECT_THAT(order, ElementsAre("handler"));
  EXPECT_THAT(platform_->endCalls(), ElementsAre(1u));
  EXPECT_THAT(manager_.heldTasks(), IsEmpty());
  EXPECT_THAT(capture.messages("BackgroundTaskManager"),
              ElementsAre("Location service restarted to prevent OS termination"));
  EXPECT_EQ(capture.events("BackgroundTaskManager").at(0).level, LogLevel::debug);

  manager_.endBackgroundTasks();
  EXPECT_THAT(platform_->endCalls(), ElementsAre(1u));
}

TEST_F(BackgroundTaskManagerTest, ExpiryDropsOnlyTheExpiredTaskWhenSeveralAreHeld) {
  // An expiry handler that starts a new task leaves that new one held.
  manager_.startNewBackgroundTask([&] { manager_.startNewBackgroundTask([] {}); });
  ASSERT_TRUE(platform_->expire(1));
  EXPECT_THAT(manager_.heldTasks(), ElementsAre(2u));
  EXPECT_THAT(platform_->activeTasks(), ElementsAre(2u));
}

TEST_F(BackgroundTaskManagerTest, RefusedTaskIsHandedBackByTheNextStartOrEnd) {
  platform_->setGrantsTime(false);
  manager_.startNewBackgroundTask([] {});
  EXPECT_THAT(manager_.heldTasks(), ElementsAre(kBackgroundTaskInvalid));
  platform_->setGrantsTime(true);
  manager_.startNewBackgroundTask([] {});
  EXPECT_THAT(platform_->endCalls(), ElementsAre(kBackgroundTaskInvalid));
  EXPECT_THAT(manager_.heldTasks(), ElementsAre(1u));
}

}  // namespace
}  // namespace zanthe
