/*
 * Runs the application delegate between a recording engine and a recording host delegate, and
 * checks what each lifecycle call passes on, logs or switches on. The fixture supplies the
 * delegate's whole environment from fakes, with manual queues and a manual clock, so queued work
 * waits until a test runs it. Most tests set the fixture's fields, build a delegate, make calls
 * and then empty the recorders with take(). Background and foreground matter throughout: they
 * decide whether beacons may hold the accelerometer and whether location changes and motion count
 * as wake-ups.
 */
#include "legacy/engine/QLZantheAppDelegate.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "platform/LocationAuthorization.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/FakeAccelerometer.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/FakeUrlOpener.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/SessionLogLines.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Every call the engine gets from the hooks, in order, as text.
class RecordingEngineLifecycle final : public QLZantheEngineLifecycle {
 public:
  void applicationEnterForeground() override { calls.push_back("enterForeground"); }
  void applicationEnterBackground() override { calls.push_back("enterBackground"); }
  void applicationDidBecomeActive() override { calls.push_back("didBecomeActive"); }
  void applicationWillResignActive() override { calls.push_back("willResignActive"); }
  void applicationWillTerminate() override { calls.push_back("willTerminate"); }
  void applicationLaunchedDueToLocation() override { calls.push_back("launchedDueToLocation"); }
  // The requirement's value is part of the recorded text, so switching on and switching off
  // compare as different calls.
  void refreshKeepAliveLocationRequirement(bool required) override {
    calls.push_back(std::string("keepAlive ") + (required ? "on" : "off"));
  }
  void refreshLocationProcessModeRequirement(bool required) override {
    calls.push_back(std::string("processMode ") + (required ? "on" : "off"));
  }
  void refreshScheduleEnabled(bool enabled) override {
    calls.push_back(std::string("schedule ") + (enabled ? "on" : "off"));
  }
  // Hands over the calls and leaves the list empty, so the next comparison covers only what came
  // after this one.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
};

// The host's own delegate: records what reaches it and answers as told.
class RecordingHostDelegate final : public ApplicationDelegate {
 public:
  bool didFinishLaunchingWithOptions(const ApplicationLaunchOptions& options) override {
    // at() throws when the key is absent, so each launch that reaches this host has to carry a
    // "source" value.
    calls.push_back("didFinishLaunching " + options.values.at("source"));
    return launchAnswer;
  }
  void didEnterBackground() override { calls.push_back("didEnterBackground"); }
  void willEnterForeground() override { calls.push_back("willEnterForeground"); }
  void didBecomeActive() override { calls.push_back("didBecomeActive"); }
  void willResignActive() override { calls.push_back("willResignActive"); }
  void willTerminate() override { calls.push_back("willTerminate"); }
  void didReceiveMemoryWarning() override { calls.push_back("didReceiveMemoryWarning"); }
  void didReceiveLocalNotification(const LocalNotification& notification) override {
    calls.push_back("didReceiveLocalNotification " + notification.body);
  }
  void handleActionWithIdentifier(const std::string& identifier, const LocalNotification&,
                                  std::function<void()> completionHandler) override {
    calls.push_back("handleAction " + identifier);
    // Completes before returning, so a test can check the completion right after the call.
    completionHandler();
  }
  bool openUrl(const std::string& url) override {
    calls.push_back("openUrl " + url);
    return true;
  }
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  // What the host answers at launch; a test sets it to false to see that the delegate passes the
  // answer on.
  bool launchAnswer = true;
};

class QLZantheAppDelegateTest : public ::testing::Test {
 protected:
  // The zone is fixed to UTC so that times written as text can't depend on the machine. The
  // documents override keeps log files in the temporary folder, and the session logger's writer
  // and switch are undone in TearDown().
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    QLDocumentsDirectory::setOverride(documents.path() / "Documents");
    QLSessionLogger::setWriter(sessionLog);
    QLSessionLogger::setSDKLoggingEnabled(true);
  }
  void TearDown() override {
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLSessionLogger::setWriter(nullptr);
    QLDocumentsDirectory::setOverride(std::nullopt);
    ::unsetenv("TZ");
    ::tzset();
  }

  // The functions read their fields through this whenever they are called, so backgroundUpdates
  // and storeResult may change after a delegate is built. The host info is handed over here, so
  // tests set it before they call makeDelegate(). The delegate keeps using the fixture's clock by
  // pointer, which means it must not outlive the fixture.
  QLZantheAppDelegate::Environment environment() {
    QLZantheAppDelegate::Environment env;
    env.engine = engine;
    env.context = context;
    env.beaconSensor = beacons;
    env.accelerometer = accelerometer;
    env.locationSensor = locationSensor;
    env.battery = battery;
    env.isBackgroundLocationUpdateEnabled = [this] { return backgroundUpdates; };
    env.openLocalStore = [this] { return storeResult; };
    env.hostInfo = hostInfo;
    env.clock = &clock;
    env.installRef = [] { return std::string("ref"); };
    env.installExceptionHandler = [this] { ++exceptionHandlerInstalls; };
    env.urlOpener = opener;
    env.mainQueue = mainQueue;
    return env;
  }

  std::shared_ptr<QLZantheAppDelegate> makeDelegate() {
    return std::make_shared<QLZantheAppDelegate>(host, environment());
  }

  // Returns an empty string while no log has been written, since a file that can't be opened
  // yields no text.
  std::string batteryLog() const {
    std::ifstream in(documents.path() / "Documents" / QLZantheAppDelegate::kBatteryLogFileName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TemporaryDirectory documents;
  std::shared_ptr<SessionLogLines> sessionLog = std::make_shared<SessionLogLines>();
  std::shared_ptr<RecordingEngineLifecycle> engine = std::make_shared<RecordingEngineLifecycle>();
  std::shared_ptr<RecordingHostDelegate> host = std::make_shared<RecordingHostDelegate>();
  std::shared_ptr<ZantheSDKContext> context = makeTestSdkContext(Uuid::random());
  std::shared_ptr<FakeBeaconSensor> beacons = std::make_shared<FakeBeaconSensor>();
  std::shared_ptr<FakeAccelerometer> motion = std::make_shared<FakeAccelerometer>();
  // The accelerometer sensor works through this queue, so a motion sample has its effect only once
  // runAll() is called.
  std::shared_ptr<ManualExecutor> sensorsQueue = std::make_shared<ManualExecutor>("sensors");
  std::shared_ptr<QLCMAccelerometerSensor> accelerometer =
      std::make_shared<QLCMAccelerometerSensor>(motion, sensorsQueue);
  // Members are built in the order of declaration: the timers and the main queue must come before
  // the simulator that takes them, and the simulator before the location sensor.
  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> mainQueue = std::make_shared<ManualExecutor>("main");
  // Accepts only the https scheme, which makes a tel URL the refused case.
  std::shared_ptr<FakeUrlOpener> opener =
      std::make_shared<FakeUrlOpener>(std::set<std::string>{"https"});
  std::shared_ptr<LocationSimulator> simulator =
      LocationSimulator::create(timers, mainQueue, std::make_shared<LocationAuthorization>());
  std::shared_ptr<QLCoreLocationSensor> locationSensor =
      std::make_shared<QLCoreLocationSensor>(simulator, mainQueue);
  std::shared_ptr<FakeBattery> battery =
      std::make_shared<FakeBattery>(BatteryState::unplugged, 0.5f);
  ManualClock clock{Date::fromUtcText("2026-12-27T08:30:00Z").value()};
  bool backgroundUpdates = true;
  // A default std::expected<void, Error> holds success, so the store opens unless a test assigns
  // an error.
  std::expected<void, Error> storeResult;
  nlohmann::json hostInfo = nlohmann::json::object();
  int exceptionHandlerInstalls = 0;
};

TEST_F(QLZantheAppDelegateTest, TransitionsActOnlyWhenTheApplicationStateChanges) {
  enum class Call { background, foreground };
  struct Step {
    Call call;
    std::vector<std::string> engineCalls;
    SDKApplicationState state;
  };
  // On the way to the background the schedule goes off first and the engine hears of the new state
  // last, after both location requirements are on. The way back releases these requirements before
  // the schedule goes on again, and once more ends with the state call.
  const Step steps[] = {
      // Already in the foreground: nothing changes.
      {Call::foreground, {}, SDKApplicationState::foreground},
      {Call::background,
       {"schedule off", "keepAlive on", "processMode on", "enterBackground"},
       SDKApplicationState::background},
      // Only the schedule is switched off again.
      {Call::background, {"schedule off"}, SDKApplicationState::background},
      {Call::foreground,
       {"keepAlive off", "processMode off", "schedule on", "enterForeground"},
       SDKApplicationState::foreground},
      {Call::foreground, {}, SDKApplicationState::foreground},
  };
  // One delegate goes through all the steps, because each expectation depends on the state the
  // step before it left.
  auto delegate = makeDelegate();
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(i);
    if (step.call == Call::background) {
      delegate->didEnterBackground();
      // The host hears the call even when the state stays the same and the engine gets little or
      // nothing.
      EXPECT_THAT(host->take(), ElementsAre("didEnterBackground"));
    } else {
      delegate->willEnterForeground();
      EXPECT_THAT(host->take(), ElementsAre("willEnterForeground"));
    }
    EXPECT_THAT(engine->take(), ElementsAreArray(step.engineCalls));
    EXPECT_EQ(context->applicationState(), step.state);
  }
}

TEST_F(QLZantheAppDelegateTest, EveryTransitionWritesItsLifeCycleLine) {
  auto delegate = makeDelegate();
  // The delegate starts in the foreground, so this call changes no state, yet it writes its line.
  delegate->willEnterForeground();
  delegate->didEnterBackground();
  // The number at the end of the background line follows this switch at the time of the call: 1
  // before the change, 0 after it.
  backgroundUpdates = false;
  delegate->didEnterBackground();
  delegate->willEnterForeground();
  EXPECT_THAT(sessionLog->take(),
              ElementsAre("SDK_LifeCycle, applicationWillEnterForeground | SDKLog ref saved",
                          "SDK_LifeCycle, applicationDidEnterBackground, 1 | SDKLog ref saved",
                          "SDK_LifeCycle, applicationDidEnterBackground, 0 | SDKLog ref saved",
                          "SDK_LifeCycle, applicationWillEnterForeground | SDKLog ref saved"));
}

TEST_F(QLZantheAppDelegateTest, EveryCallReachesTheHostsDelegateAfterTheEngine) {
  struct Case {
    const char* name;
    std::function<void(ApplicationDelegate&)> call;
    std::vector<std::string> engineCalls;
    std::string hostCall;
  };
  // Has no URL, so neither notification case below queues anything to open.
  const LocalNotification notification{.body = "Welcome"};
  const Case cases[] = {
      {"became active",
       [](ApplicationDelegate& d) { d.didBecomeActive(); },
       {"didBecomeActive"},
       "didBecomeActive"},
      {"resigns",
       [](ApplicationDelegate& d) { d.willResignActive(); },
       {"willResignActive"},
       "willResignActive"},
      {"terminates",
       [](ApplicationDelegate& d) { d.willTerminate(); },
       {"willTerminate"},
       "willTerminate"},
      {"memory warning",
       [](ApplicationDelegate& d) { d.didReceiveMemoryWarning(); },
       {},
       "didReceiveMemoryWarning"},
      {"notification",
       [&](ApplicationDelegate& d) { d.didReceiveLocalNotification(notification); },
       {},
       "didReceiveLocalNotification Welcome"},
      {"launch",
       [](ApplicationDelegate& d) {
         EXPECT_TRUE(d.didFinishLaunchingWithOptions({.values = {{"source", "icon"}}}));
       },
       {},
       "didFinishLaunching icon"},
      {"launch by location",
       [](ApplicationDelegate& d) {
         // Only the dueToLocation flag makes the engine hear of a launch; the ordinary launch
         // above leaves its list empty.
         d.didFinishLaunchingWithOptions({.dueToLocation = true, .values = {{"source", "gps"}}});
       },
       {"launchedDueToLocation"},
       "didFinishLaunching gps"},
      // Calls the framework has no part in still reach the host, answers and completions included.
      {"open url",
       [](ApplicationDelegate& d) { EXPECT_TRUE(d.openUrl("host://offers")); },
       {},
       "openUrl host://offers"},
      {"notification action",
       [&](ApplicationDelegate& d) {
         // Starts false and is set by the callback alone, so it proves that the host's completion
         // comes back through the delegate.
         bool completed = false;
         d.handleActionWithIdentifier("accept", notification, [&] { completed = true; });
         EXPECT_TRUE(completed);
       },
       {},
       "handleAction accept"},
  };
  auto delegate = makeDelegate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(*delegate);
    // Both lists are emptied in each round, so a call left over from one case can't hide in the
    // next.
    EXPECT_THAT(engine->take(), ElementsAreArray(c.engineCalls));
    EXPECT_THAT(host->take(), ElementsAre(c.hostCall));
  }
  // The cases above ran with the answer true; turning it round shows that the result is the host's
  // and not a constant.
  host->launchAnswer = false;
  EXPECT_FALSE(delegate->didFinishLaunchingWithOptions({.values = {{"source", "icon"}}}));
}

TEST_F(QLZantheAppDelegateTest, WithoutAHostDelegateEachCallGivesTheDefaultAnswer) {
  QLZantheAppDelegate delegate(nullptr, environment());
  // Empty options are fine here, as there is no recording host to look up "source".
  EXPECT_TRUE(delegate.didFinishLaunchingWithOptions({}));
  EXPECT_FALSE(delegate.openUrl("host://offers"));
  bool completed = false;
  delegate.handleActionWithIdentifier("accept", {}, [&] { completed = true; });
  // With no host to call it, the delegate has to call the completion itself, or the caller would
  // wait for it forever.
  EXPECT_TRUE(completed);
}

TEST_F(QLZantheAppDelegateTest, LaunchOpensTheStoreAndReportsAFailureToOpenIt) {
  struct Case {
    const char* name;
    std::expected<void, Error> store;
    bool exceptionLogging;
    bool failure;
  };
  const Case cases[] = {
      {"store opens", {}, false, false},
      {"store fails", std::unexpected(Error{"DataControllerError", 3, "disk I/O error"}), false,
       true},
      {"exception log asked for", {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the events counted below come from this launch alone.
    LogCapture capture;
    storeResult = c.store;
    // nlohmann::json turns a braced list of pairs that start with a string into an object, here
    // with a single key.
    hostInfo = {{QLZantheAppDelegate::kExceptionLoggingEnabledKey, c.exceptionLogging}};
    exceptionHandlerInstalls = 0;
    auto delegate = makeDelegate();
    // The launch answers true even when the store fails; the failure is visible only through
    // storeError() and the log.
    EXPECT_TRUE(delegate->didFinishLaunchingWithOptions({.values = {{"source", "icon"}}}));
    EXPECT_EQ(exceptionHandlerInstalls, c.exceptionLogging ? 1 : 0);
    const auto error = delegate->storeError();
    const auto lines = capture.events(QLZantheAppDelegate::kLogScope);
    if (!c.failure) {
      EXPECT_FALSE(error.has_value());
      EXPECT_THAT(lines, IsEmpty());
      continue;
    }
    ASSERT_TRUE(error.has_value());
    // The store's own error is wrapped: the outer one has a new domain and a general description
    // but repeats code 3, while the original appears in the log line as underlyingError.
    EXPECT_EQ(error->domain, "QLCoreDataInitialisationError");
    EXPECT_EQ(error->localizedDescription,
              "Failed to initialize the application's saved data or access this data");
    // Must hold before lines[0] is read, so a missing event ends the test instead of reading past
    // the end.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].message,
              "Unresolved error QLCoreDataInitialisationError 3 \"Failed to initialize the "
              "application's saved data or access this data\", {localizedDescription = \"Failed "
              "to initialize the application's saved data or access this data\"; "
              "underlyingError = DataControllerError 3 \"disk I/O error\"}");
  }
}

TEST_F(QLZantheAppDelegateTest, DetectedBeaconsHoldTheKeepAwakeRequirementOnlyInTheBackground) {
  enum class Op { beacons, background, foreground };
  struct Step {
    Op op;
    // Read only by the beacons steps; in the other steps the 0 is a filler and leaves the detected
    // beacons as they were.
    std::size_t detected;
    bool held;
  };
  // The requirement is held exactly while the application is in the background and at least one
  // beacon is detected. Going from one beacon to three keeps it, and dropping to none releases it.
  // The second background begins with none detected, so it is taken only when the next beacon
  // appears.
  const Step steps[] = {
      {Op::beacons, 2, false},    // foreground: beacons alone keep nothing awake
      {Op::background, 0, true},  // beacons already detected when the background begins
      {Op::beacons, 0, false},    {Op::beacons, 1, true},     {Op::beacons, 3, true},
      {Op::foreground, 0, false}, {Op::beacons, 1, false},  // no longer observed
      {Op::beacons, 0, false},    {Op::background, 0, false}, {Op::beacons, 1, true},
      {Op::foreground, 0, false},
  };
  auto delegate = makeDelegate();
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(i);
    switch (step.op) {
      case Op::beacons:
        beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(step.detected));
        break;
      case Op::background:
        delegate->didEnterBackground();
        break;
      case Op::foreground:
        delegate->willEnterForeground();
        break;
    }
    EXPECT_EQ(delegate->holdsKeepAwakeAccelerometerRequirement(), step.held);
    // Nothing else in this test requires the accelerometer, so it runs exactly as long as the
    // requirement is held.
    EXPECT_EQ(accelerometer->enabled(), step.held);
    if (step.held) {
      EXPECT_DOUBLE_EQ(accelerometer->targetInterval(),
                       QLZantheAppDelegate::kKeepAwakeAccelerometerInterval);
    }
  }
  // The last step was a return to the foreground, which has to end the delegate's observation; one
  // left behind would react to later beacon changes.
  EXPECT_EQ(beacons->detectedBeaconRanges().observationCount(), 0u);
}

TEST_F(QLZantheAppDelegateTest, BackgroundWakeUpsAppendTheBatteryLevelWhenTheHostAsks) {
  // Has to be set before the delegate is built, as the environment takes the host info at that
  // point.
  hostInfo = {{QLZantheAppDelegate::kBatteryLoggingEnabledKey, true}};
  auto delegate = makeDelegate();
  const Location fix{.coordinate = {50, 10}, .horizontalAccuracy = 20};

  // In the foreground, location changes are no wake-ups.
  locationSensor->location().set(fix);
  EXPECT_EQ(batteryLog(), "");

  delegate->didEnterBackground();
  // The same fix as before, so what counts is that a location arrives in the background, not that
  // it differs. It writes the header and the first line, with the starting level 0.5 at 08:30:00.
  locationSensor->location().set(fix);
  battery->setLevel(0.25f);
  // Moves the clock from 08:30:00 to 08:31:30, the time of the second line.
  clock.advance(90);
  // A detected beacon makes the delegate require the accelerometer. The queue is run once so that
  // the sensor is ready for a sample and again so that the delivered sample is handled; together
  // these steps add one line, and the header isn't repeated.
  beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(1));
  sensorsQueue->runAll();
  EXPECT_TRUE(motion->deliver({{0, 0, 1}, clock.uptime()}));
  sensorsQueue->runAll();
  EXPECT_EQ(batteryLog(),
            "date, level\n"
            "2026-12-27 08:30:00, 0.500000\n"
            "2026-12-27 08:31:30, 0.250000\n");

  // Back in the foreground neither source wakes anything.
  delegate->willEnterForeground();
  locationSensor->location().set(fix);
  // Set directly on the sensor, past the fake hardware and the queue, so an observer still
  // attached would react at once.
  accelerometer->setAcceleration(QLAcceleration{0, 0, 1});
  EXPECT_EQ(batteryLog(),
            "date, level\n"
            "2026-12-27 08:30:00, 0.500000\n"
            "2026-12-27 08:31:30, 0.250000\n");
}

TEST_F(QLZantheAppDelegateTest, WakeUpsLogNothingUnlessTheHostSwitchIsTrue) {
  // Missing, false and the string "YES" all count as off; only the JSON value true turns the log
  // on.
  const nlohmann::json infos[] = {
      nlohmann::json::object(),
      {{QLZantheAppDelegate::kBatteryLoggingEnabledKey, false}},
      {{QLZantheAppDelegate::kBatteryLoggingEnabledKey, "YES"}},
  };
  for (const auto& info : infos) {
    SCOPED_TRACE(info.dump());
    hostInfo = info;
    // Calls the wake-up directly, so the host switch is the only thing that can keep the log from
    // being written.
    makeDelegate()->didWakeUpInBackground();
    // The file must not exist at all: with the switch off not even the header is written.
    EXPECT_FALSE(std::filesystem::exists(documents.path() / "Documents" /
                                         QLZantheAppDelegate::kBatteryLogFileName));
  }
}

// A URL action's notification keeps its URL until the user answers it: answering it, by opening
// it or by one of its actions, opens the URL on the main queue before the host hears the call.
TEST_F(QLZantheAppDelegateTest, AnAnsweredNotificationOpensTheUrlItKeeps) {
  // The url is what the notification carries, if any; opened is how many URLs the opener should
  // have received once the main queue has run.
  struct Case {
    const char* name;
    std::optional<std::string> url;
    bool byAction;
    std::size_t opened;
  };
  const Case cases[] = {
      {"opened", "https://example.org/offers", false, 1},
      {"action chosen", "https://example.org/offers", true, 1},
      {"without a URL", std::nullopt, false, 0},
      {"a URL the opener refuses", "tel:+15550100", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto delegate = makeDelegate();
    LocalNotification notification{.body = "Yard Guide has opened a webpage"};
    // Without a URL the field stays empty, and answering the notification then queues nothing to
    // open.
    if (c.url) notification.url = Url::parse(*c.url);
    bool completed = false;
    if (c.byAction) {
      delegate->handleActionWithIdentifier("open", notification, [&] { completed = true; });
    } else {
      delegate->didReceiveLocalNotification(notification);
    }
    // The host gets exactly one call whichever way the notification was answered, and whether or
    // not its URL can be opened.
    EXPECT_EQ(host->take().size(), 1u);
    // Only the action path has a completion, so in the other cases the flag must stay false.
    EXPECT_EQ(completed, c.byAction);
    EXPECT_TRUE(opener->opened.empty()) << "opened on the main queue only";
    // Runs the queued opening; up to this point the opener must have received nothing.
    mainQueue->runAll();
    // Stops the test on a wrong count, so opened[0] is read only when it exists.
    ASSERT_EQ(opener->opened.size(), c.opened);
    if (c.opened == 1) {
      EXPECT_EQ(opener->opened[0], notification.url);
    }
    // The opener is shared by all the cases, so its list is emptied for the next count.
    opener->opened.clear();
  }
}

}  // namespace
}  // namespace zanthe
