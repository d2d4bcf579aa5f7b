#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/actions/QLMessageAction.hpp"
#include "legacy/rules/actions/QLURLAction.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeUrlOpener.hpp"
#include "testing/FakeUserNotices.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

class ActionFixture : public ::testing::Test {
 protected:
  void SetUp() override { QLLogMsg::setSharedLogMsg(log); }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  QLActionServices services() {
    return {.notices = notices,
            .urlOpener = opener,
            .mainQueue = main,
            .isLocalNotificationEnabled = [this] { return localNotifications; },
            .displayName = "Yard Guide"};
  }
  std::vector<std::string> messages() {
    std::vector<std::string> result;
    for (const auto& line : log->take()) result.push_back(line.message);
    return result;
  }

  std::shared_ptr<CapturingLogMsg> log = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<FakeUserNotices> notices = std::make_shared<FakeUserNotices>();
  std::shared_ptr<FakeUrlOpener> opener =
      std::make_shared<FakeUrlOpener>(std::set<std::string>{"https"});
  std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>("main");
  bool localNotifications = true;
};

struct MessageCase {
  const char* name;
  ApplicationState state;
  std::string title, message;
  bool notificationsOn;
  std::size_t alerts;
  std::optional<std::string> notification;  // the body of the one notification posted
};

class QLMessageActionFire : public ActionFixture,
                            public ::testing::WithParamInterface<MessageCase> {};

TEST_P(QLMessageActionFire, ShowsTheRightNotice) {
  const auto& c = GetParam();
  notices->state = c.state;
  localNotifications = c.notificationsOn;
  QLMessageAction{.title = c.title, .message = c.message}.fire(services());
  EXPECT_TRUE(notices->alerts.empty()) << "shown on the main queue only";
  main->runAll();
  EXPECT_EQ(notices->alerts.size(), c.alerts);
  ASSERT_EQ(notices->notifications.size(), c.notification ? 1u : 0u);
  if (c.notification) {
    EXPECT_EQ(notices->notifications[0].body, *c.notification);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, QLMessageActionFire,
    ::testing::Values(
        MessageCase{"ActiveShowsAnAlert", ApplicationState::active, "Hi", "there", true, 1, {}},
        MessageCase{"InactiveShowsAnAlert", ApplicationState::inactive, "Hi", "there", true, 1, {}},
        MessageCase{"BackgroundPostsANotification", ApplicationState::background, "Hi", "there",
                    true, 0, "Hi - there"},
        MessageCase{"EmptyTitleHasNoSeparator", ApplicationState::background, "", "there", true, 0,
                    "there"},
        MessageCase{"EmptyMessageHasNoSeparator", ApplicationState::background, "Hi", "", true, 0,
                    "Hi"},
        MessageCase{"NotificationsOffPostNothing",
                    ApplicationState::background,
                    "Hi",
                    "there",
                    false,
                    0,
                    {}},
        MessageCase{
            "NotificationsOffStillAlert", ApplicationState::active, "Hi", "there", false, 1, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActionFixture, AnAlertWithoutAWindowLeavesTheMatchingWarning) {
  struct Case {
    AlertOutcome outcome;
    const char* warning;
  };
  for (const auto& [outcome, warning] :
       std::vector<Case>{{AlertOutcome::noWindow, QLMessageAction::kNoWindowWarning},
                         {AlertOutcome::sceneManifest, QLMessageAction::kSceneWarning}}) {
    notices->outcome = outcome;
    QLMessageAction{.title = "Hi", .message = "there"}.fire(services());
    main->runAll();
    EXPECT_EQ(messages(),
              std::vector<std::string>{std::string("WARNING [QLZantheSDK] ") + warning});
  }
}

TEST_F(ActionFixture, NotificationsOffLogTheNoticeInstead) {
  notices->state = ApplicationState::background;
  localNotifications = false;
  QLMessageAction{.title = "Hi", .message = "there"}.fire(services());
  main->runAll();
  EXPECT_EQ(messages(),
            std::vector<std::string>{"Local notifications are disabled; not shown: Hi - there"});
}

TEST_F(ActionFixture, UrlOpensInTheForegroundAndWaitsInANotificationOtherwise) {
  const Url offers = *Url::parse("https://example.org/offers");
  for (auto state : {ApplicationState::active, ApplicationState::inactive}) {
    notices->state = state;
    QLURLAction{.url = offers}.fire(services());
    EXPECT_TRUE(opener->opened.empty()) << "opened on the main queue only";
    main->runAll();
    ASSERT_EQ(opener->opened.size(), 1u);
    opener->opened.clear();
  }
  EXPECT_EQ(messages(), (std::vector<std::string>{"Opening URL", "Opening URL"}));

  notices->state = ApplicationState::background;
  QLURLAction{.url = offers}.fire(services());
  main->runAll();
  EXPECT_TRUE(opener->opened.empty());
  ASSERT_EQ(notices->notifications.size(), 1u);
  EXPECT_EQ(notices->notifications[0].body, "Yard Guide has opened a webpage");
  EXPECT_EQ(notices->notifications[0].url, offers);
}

TEST_F(ActionFixture, AUrlTheOpenerRefusesIsLoggedAndDropped) {
  QLURLAction{.url = *Url::parse("tel:+15550100")}.fire(services());
  main->runAll();
  EXPECT_TRUE(opener->opened.empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't open URL : tel:+15550100"});
}

}  // namespace
}  // namespace zanthe
