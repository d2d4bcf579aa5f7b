#include "core/background/BackgroundTaskManager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/CapturingLogListener.hpp"
#include "testing/FakeBackgroundTaskService.hpp"
#include "testing/FakeUserNotices.hpp"

namespace zanthe {

struct BackgroundTaskManagerProbe {
  static void present(BackgroundTaskManager& manager, const std::string& text) {
    manager.presentNotification(text);
  }
};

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

TEST(BackgroundTaskManagerNotification, ShowsTheTextSoonUnderARandomLocationEngineName) {
  auto notices = std::make_shared<FakeUserNotices>();
  BackgroundTaskManager manager(std::make_shared<FakeBackgroundTaskService>(), notices);
  BackgroundTaskManagerProbe::present(manager, "Restarted updates");
  BackgroundTaskManagerProbe::present(manager, "Restarted updates");
  ASSERT_EQ(notices->notifications.size(), 2u);
  for (const auto& n : notices->notifications) {
    EXPECT_EQ(n.body, "Restarted updates");
    EXPECT_EQ(n.delaySeconds, 0.1);
    EXPECT_FALSE(n.url);
    EXPECT_THAT(n.identifier, ::testing::MatchesRegex("locationEngine [0-9]+"));
    EXPECT_LE(std::stoull(n.identifier.substr(15)), 4294967295ull);
  }

  BackgroundTaskManager silent(std::make_shared<FakeBackgroundTaskService>());
  BackgroundTaskManagerProbe::present(silent, "nobody listens");  // no notices: nothing happens
}

}  // namespace
}  // namespace zanthe
