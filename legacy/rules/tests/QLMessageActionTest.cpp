/*
 * Checks that fired message and URL actions reach the user in the way that fits the application's
 * state: an alert or an opened page while active or inactive, a local notification in the
 * background. The fixture's fakes go to fire() through services(), and what an action queues on
 * the manual main executor takes effect only at runAll(), so a test fires, drains the queue and
 * then looks at the fakes and the captured log. The last two tests let the rule evaluator fire the
 * same actions as a simulated device walks across a fence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/actions/QLMessageAction.hpp"
#include "legacy/rules/actions/QLURLAction.hpp"
#include "legacy/rules/tests/ZoneWalkRig.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeUrlOpener.hpp"
#include "testing/FakeUserNotices.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/RecordingCheckInRecorder.hpp"

namespace zanthe {
namespace {

class ActionFixture : public ::testing::Test {
 protected:
  // The shared log is global to the process, so each test installs its own and TearDown takes it
  // out again; left in place, it would go on capturing lines of later tests.
  void SetUp() override { QLLogMsg::setSharedLogMsg(log); }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  // The lambda reads localNotifications when it is called, not when the services are built, so a
  // test can flip the flag at any time before that. It captures this, so the services must not
  // outlive the fixture.
  QLActionServices services() {
    return {.notices = notices,
            .urlOpener = opener,
            .mainQueue = main,
            .isLocalNotificationEnabled = [this] { return localNotifications; },
            .displayName = "Yard Guide"};
  }
  // Taking the lines also empties the log: a test that calls this once per loop pass sees just the
  // lines of that pass.
  std::vector<std::string> messages() {
    std::vector<std::string> result;
    for (const auto& line : log->take()) result.push_back(line.message);
    return result;
  }

  std::shared_ptr<CapturingLogMsg> log = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<FakeUserNotices> notices = std::make_shared<FakeUserNotices>();
  // Accepts only https, which makes the tel: address below one that the opener refuses.
  std::shared_ptr<FakeUrlOpener> opener =
      std::make_shared<FakeUrlOpener>(std::set<std::string>{"https"});
  // Holds queued work until runAll(), so a test can look at the state between firing and showing.
  std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>("main");
  bool localNotifications = true;
};

std::shared_ptr<QLMessageAction> message(std::string title, std::string text) {
  auto action = std::make_shared<QLMessageAction>("a-message");
  action->setTitle(std::move(title));
  action->setMessage(std::move(text));
  return action;
}

std::shared_ptr<QLURLAction> urlAction(std::optional<std::string> text) {
  auto action = std::make_shared<QLURLAction>("a-url");
  action->setUrlText(std::move(text));
  return action;
}

// One application state and message text, with the notice expected from it. An empty notification
// means that none may be posted, not that one with an empty body is.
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

// Each case looks twice: before the queue is drained no alert may exist, and afterwards both
// counts must match, so a notice of the wrong kind fails as well as a lacking one.
TEST_P(QLMessageActionFire, ShowsTheRightNotice) {
  const auto& c = GetParam();
  notices->state = c.state;
  localNotifications = c.notificationsOn;
  message(c.title, c.message)->fire(services());
  EXPECT_TRUE(notices->alerts.empty()) << "shown on the main queue only";
  main->runAll();
  EXPECT_EQ(notices->alerts.size(), c.alerts);
  // Must be an ASSERT: the body check below indexes the first notification, which would be out of
  // bounds if none was posted.
  ASSERT_EQ(notices->notifications.size(), c.notification ? 1u : 0u);
  if (c.notification) {
    EXPECT_EQ(notices->notifications[0].body, *c.notification);
  }
}

// The separator appears only between two non-empty parts: "Hi" and "there" give "Hi - there",
// while an empty title leaves just "there". Switching notifications off silences the background
// case but not the alert of an active application. The names become part of the test names, so
// they must be unique and alphanumeric.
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
  // Both passes share one log, and each expects exactly one line, so a second warning for the same
  // alert would fail too.
  for (const auto& [outcome, warning] :
       std::vector<Case>{{AlertOutcome::noWindow, QLMessageAction::kNoWindowWarning},
                         {AlertOutcome::sceneManifest, QLMessageAction::kSceneWarning}}) {
    notices->outcome = outcome;
    message("Hi", "there")->fire(services());
    main->runAll();
    EXPECT_EQ(messages(),
              std::vector<std::string>{std::string("WARNING [QLZantheSDK] ") + warning});
  }
}

// The logged text ends in the same joined body that the notification would have carried, so a
// suppressed message can still be read in the log.
TEST_F(ActionFixture, NotificationsOffLogTheNoticeInstead) {
  notices->state = ApplicationState::background;
  localNotifications = false;
  message("Hi", "there")->fire(services());
  main->runAll();
  EXPECT_EQ(messages(),
            std::vector<std::string>{"Local notifications are disabled; not shown: Hi - there"});
}

TEST_F(ActionFixture, UrlOpensInTheForegroundAndWaitsInANotificationOtherwise) {
  const Url offers = *Url::parse("https://example.org/offers");
  for (auto state : {ApplicationState::active, ApplicationState::inactive}) {
    notices->state = state;
    urlAction(offers.toString())->fire(services());
    EXPECT_TRUE(opener->opened.empty()) << "opened on the main queue only";
    main->runAll();
    ASSERT_EQ(opener->opened.size(), 1u);
    // Emptied so that the next state's check before runAll() starts from nothing and its count of
    // one is its own.
    opener->opened.clear();
  }
  // One line for each of the two states. Reading them here also keeps them apart from the
  // background part that follows.
  EXPECT_EQ(messages(), (std::vector<std::string>{"Opening URL", "Opening URL"}));

  notices->state = ApplicationState::background;
  urlAction(offers.toString())->fire(services());
  main->runAll();
  EXPECT_TRUE(opener->opened.empty());
  ASSERT_EQ(notices->notifications.size(), 1u);
  // The body names the application by the displayName from services(); the address itself travels
  // in the notification's url field.
  EXPECT_EQ(notices->notifications[0].body, "Yard Guide has opened a webpage");
  EXPECT_EQ(notices->notifications[0].url, offers);
}

TEST_F(ActionFixture, AUrlTheOpenerRefusesIsLoggedAndDropped) {
  urlAction("tel:+15550100")->fire(services());
  main->runAll();
  EXPECT_TRUE(opener->opened.empty());
  EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't open URL : tel:+15550100"});
}

// The evaluator fires a crossed rule's message and URL actions with the services of its action
// environment: once per crossing, beside the zone's check-in, and not again while the device stays
// inside; the application's state at each crossing decides between showing and notifying.
TEST(QLMessageActionFiredByEvaluator, ShowsAndOpensOncePerCrossingOfTheRule) {
  using namespace testing_rules;
  ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
  const Url offers = *Url::parse("https://example.org/offers");
  rig.setRules({ZoneWalkRig::fenceRule(depotFence(),
                                       QLArray::Items{yardZone(), message("Welcome", "to the yard"),
                                                      urlAction(offers.toString())})});

  // Only the step from -400 to 0 crosses into the fence. The steps to 10 and 20 stay inside and
  // must add neither an alert nor an opened page.
  rig.walk({-400.0, 0.0, 10.0, 20.0});
  EXPECT_EQ(rig.notices->alerts,
            (std::vector<std::pair<std::string, std::string>>{{"Welcome", "to the yard"}}));
  EXPECT_EQ(rig.opener->opened, std::vector<Url>{offers});
  EXPECT_EQ(rig.host->take().size(), 1u) << "the check-in beside them";

  rig.notices->state = ApplicationState::background;
  // Going back to -400 takes the device out of the fence, so that reaching 0 counts as a new
  // crossing. The fakes are not cleared in between, which is why the alert and the opened page
  // still count one each from the first walk.
  rig.walk({-400.0, -400.0, 0.0, 10.0});
  EXPECT_EQ(rig.notices->alerts.size(), 1u);
  EXPECT_EQ(rig.opener->opened.size(), 1u) << "kept for the user in the background";
  // The notifications come in the order of the rule's actions, the message before the URL; only
  // the second one carries an address.
  ASSERT_EQ(rig.notices->notifications.size(), 2u);
  EXPECT_EQ(rig.notices->notifications[0].body, "Welcome - to the yard");
  EXPECT_EQ(rig.notices->notifications[0].url, std::nullopt);
  EXPECT_EQ(rig.notices->notifications[1].body, "Yard Guide has opened a webpage");
  EXPECT_EQ(rig.notices->notifications[1].url, offers);
}

// Without notices or an opener in the environment the actions still fire harmlessly: a URL with
// nowhere to open is logged as not opened, a message has nowhere to go.
TEST(QLMessageActionFiredByEvaluator, AnEnvironmentWithoutNoticesOrOpenerShowsNothing) {
  using namespace testing_rules;
  auto log = std::make_shared<CapturingLogMsg>();
  QLLogMsg::setSharedLogMsg(log);
  ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
  // Works on a copy, so the rig's own environment keeps its notices and opener, and everything but
  // the two cleared members stays as the rig set it up.
  auto bare = std::make_shared<QLActionEnvironment>(*rig.environment);
  bare->notices = nullptr;
  bare->urlOpener = nullptr;
  rig.evaluator.setActionEnvironment(bare);
  rig.setRules({ZoneWalkRig::fenceRule(
      depotFence(), QLArray::Items{message("Welcome", "to the yard"),
                                   urlAction("https://example.org/offers"), urlAction("no url")})});
  rig.walk({-400.0, 0.0});
  std::vector<std::string> messages;
  for (const auto& line : log->take()) messages.push_back(line.message);
  // Taken out by hand and ahead of the checks, since this test does not use the fixture and has no
  // TearDown to do it.
  QLLogMsg::setSharedLogMsg(nullptr);
  EXPECT_TRUE(rig.notices->alerts.empty());
  // The line for the unreadable text comes first although its action stands last in the rule. The
  // message action leaves no line at all.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"URL action a-url has no URL that reads; nothing is opened.",
                                      "Couldn't open URL : https://example.org/offers"}));
}

}  // namespace
}  // namespace zanthe
