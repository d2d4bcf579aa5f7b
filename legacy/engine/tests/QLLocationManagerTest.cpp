#include "legacy/engine/QLLocationManager.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/state/QLRuleSetState.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeUrlOpener.hpp"
#include "testing/FakeUserNotices.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/RecordingLocationDelegate.hpp"
#include "testing/SessionLogLines.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kZone = "6A0D3C52-5B43-4F0B-9B8E-2E1C1A7D0F11";
constexpr const char* kOtherZone = "0E5A4F5D-8C19-4C62-A4E5-7E0F5D3B9A22";
constexpr const char* kInstallRef = "11111111-2222-3333-4444-555555555555";

// The engine as the manager sees it: a state the test sets, and a record of what was asked.
class FakeEngine final : public QLLocationManagerEngine {
 public:
  void authenticateWithCredentials(const QLCredentials& credentials) override {
    apiKeys.push_back(credentials.apiKey);
  }
  void logOut() override { ++logOuts; }
  QLObservableProperty<std::int64_t>& authenticationState() override { return state; }
  std::optional<QLCredentials> credentials() const override { return std::nullopt; }
  void setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate) override {
    locationDelegate = std::move(delegate);
  }
  void setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate) override {
    sessionDelegate = std::move(delegate);
  }
  std::shared_ptr<const QLRuleSet> currentRuleSet() const override { return ruleSet; }
  bool containsZone(const std::string& zoneId) const override {
    return rulesByZone.contains(zoneId);
  }
  // As the rule evaluator does it: on the current rule set's state, for the host's reason.
  void modifySuppressionOfZone(const std::string& zoneId, bool suppress) override {
    const auto found = rulesByZone.find(zoneId);
    const auto state = QLRuleSetState::stateForRuleSet(ruleSet);
    if (found == rulesByZone.end() || !state) return;
    state->modifySuppressionOfRules(found->second, suppress, QLSuppressionReason::host);
  }
  void setGlobalUrl(const std::string& url) override { globalUrls.push_back(url); }
  std::set<QLZoneInfo> zoneInfos() const override { return {}; }
  void refreshRuleSet() override { ++refreshes; }

  QLObservableProperty<std::int64_t> state{"authenticationState", 0};
  std::vector<std::string> apiKeys;
  std::vector<std::string> globalUrls;
  int logOuts = 0;
  int refreshes = 0;
  std::shared_ptr<QLPLocationDelegate> locationDelegate;
  std::shared_ptr<QLPSessionDelegate> sessionDelegate;
  std::shared_ptr<const QLRuleSet> ruleSet;
  std::map<std::string, QLRuleSet::Rules> rulesByZone;
};

class RecordingSessionDelegate final : public QLPSessionDelegate {
 public:
  void authenticationFailedWithError(const Error& error) override {
    failures.push_back(error.localizedDescription);
  }
  std::vector<std::string> failures;
};

std::shared_ptr<TimerService> unowned(TimerService& timers) {
  return std::shared_ptr<TimerService>(&timers, [](TimerService*) {});
}

// One rule set with one rule for kZone; its valid area a 1 km circle at 10° E 50° N.
std::shared_ptr<QLRuleSet> zoneRuleSet() {
  auto rule = QLRule::ruleWithFilter(
      std::make_shared<QLFenceFilter>(testing_rules::fence("depot", 10, 50)), QLArray::Items{});
  auto ruleSet = std::make_shared<QLRuleSet>(QLRuleSet::Rules{rule});
  ruleSet->setValidArea(std::make_shared<QLCircle>(QLPoint(10, 50), 1000));
  return ruleSet;
}

// A manager over the simulator with manual queues and timers, a fake engine, and a store in a
// temporary folder. `pump` runs the main, sensors and engine queues until all are idle.
class QLLocationManagerTest : public ::testing::Test {
 protected:
  QLLocationManagerTest() {
    setDataDirectoryOverride(directory.path());
    ZantheSDKContext::setShared(makeTestSdkContext(*Uuid::fromString(kInstallRef)));
    QLSensorsQueue::setSharedQueue(sensorsQueue);
    QLLogMsg::setSharedLogMsg(logMsg);
    QLSessionLogger::setWriter(sessionLog);
    QLSessionLogger::setSDKLoggingEnabled(true);
    manager = QLLocationManager::create(
        {.platform = {.mainQueue = mainQueue, .timers = unowned(timers), .locationManager = sim},
         .sensorsQueue = sensorsQueue,
         .engineQueue = engineQueue,
         .dataController = store.get(),
         .makeEngine = [this](const QLZantheEngineEnvironment&)
             -> std::shared_ptr<QLLocationManagerEngine> { return engine; }});
    pump();
  }
  ~QLLocationManagerTest() override {
    manager.reset();
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLSessionLogger::setWriter(nullptr);
    QLLogMsg::setSharedLogMsg(nullptr);
    QLSensorsQueue::setSharedQueue(nullptr);
    ZantheSDKContext::setShared(nullptr);
    setDataDirectoryOverride(std::nullopt);
  }

  void pump() {
    while (mainQueue->runAll() + sensorsQueue->runAll() + engineQueue->runAll() > 0) {
    }
  }

  // The store answers on its own queue, in order: once a later question is answered, every
  // completion queued before it has run; pumping then lets what they queued run too.
  bool storedAsDisabled(const char* zoneId) {
    for (int round = 0; round < 3; ++round) {
      manager->isZoneDisabledByApplication(zoneId);
      pump();
    }
    return manager->isZoneDisabledByApplication(zoneId);
  }

  std::vector<std::string> logMessages() {
    std::vector<std::string> messages;
    for (const auto& line : logMsg->take()) messages.push_back(line.message);
    return messages;
  }

  TemporaryDirectory directory;
  std::unique_ptr<DataController> store = std::make_unique<DataController>();
  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> mainQueue = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<ManualExecutor> sensorsQueue = std::make_shared<ManualExecutor>("sensors");
  std::shared_ptr<ManualExecutor> engineQueue = std::make_shared<ManualExecutor>("engine");
  std::shared_ptr<LocationSimulator> sim = LocationSimulator::create(timers, mainQueue);
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  std::shared_ptr<CapturingLogMsg> logMsg = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<SessionLogLines> sessionLog = std::make_shared<SessionLogLines>();
  std::shared_ptr<QLLocationManager> manager;
};

// ---- Making the instance ------------------------------------------------------------------------

// The process's manager is made once per process, so each case runs in a child process of its own
// and reports what went wrong on stderr.
class QLLocationManagerInstanceTest : public ::testing::Test {
 protected:
  QLLocationManagerInstanceTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // Installs an environment whose engine maker records where it ran.
  static void install(std::atomic<bool>& madeOnMain, std::atomic<int>& made) {
    static ManualTimerService timers;
    auto main = MainQueue::shared();
    QLLocationManager::installEnvironment(
        {.platform = {.timers = unowned(timers),
                      .locationManager = LocationSimulator::create(timers, main)},
         .sensorsQueue = std::make_shared<ManualExecutor>("sensors"),
         .engineQueue = std::make_shared<ManualExecutor>("engine"),
         .makeEngine = [&, main](const QLZantheEngineEnvironment&)
             -> std::shared_ptr<QLLocationManagerEngine> {
           madeOnMain = main->isCurrent();
           ++made;
           return std::make_shared<FakeEngine>();
         }});
  }

  static std::string check(bool madeOnMain, int made, QLLocationManager* first) {
    std::string why;
    if (!madeOnMain) why += "not made on the main queue; ";
    if (made != 1) why += "made " + std::to_string(made) + " times; ";
    if (first != &QLLocationManager::instance()) why += "another object the second time; ";
    if (QLLocationManager::installEnvironment({})) why += "environment replaced after the fact; ";
    return why;
  }
};

TEST_F(QLLocationManagerInstanceTest, FirstCallFromABackgroundThreadMakesItOnTheMainQueue) {
  EXPECT_EXIT(
      {
        std::atomic<bool> madeOnMain = false;
        std::atomic<int> made = 0;
        install(madeOnMain, made);
        std::atomic<QLLocationManager*> fromThread = nullptr;
        std::thread background([&] { fromThread = &QLLocationManager::instance(); });
        MainQueue::shared()->runUntil([&] { return fromThread.load() != nullptr; }, 10);
        background.join();
        const auto why = check(madeOnMain, made, fromThread);
        std::cerr << why;
        std::exit(why.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(QLLocationManagerInstanceTest, FirstCallOnTheMainThreadBeforeAnyPumpMakesItAtOnce) {
  EXPECT_EXIT(
      {
        std::atomic<bool> madeOnMain = false;
        std::atomic<int> made = 0;
        install(madeOnMain, made);
        auto* first = &QLLocationManager::instance();  // nobody pumps the main queue yet
        const auto why = check(madeOnMain, made, first);
        std::cerr << why;
        std::exit(why.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- Requirements on the sensors --------------------------------------------------------------

enum class Call { start, stop, startHeading, stopHeading, accuracy10, accuracy100, engineWants };

struct RequirementCase {
  const char* name;
  std::vector<Call> calls;
  bool platformUpdating;      // the platform manager runs standard updates
  bool hostHoldsToken;        // the manager holds a location token for the host
  double platformAccuracy;    // the platform's desired accuracy, metres
  bool headingsReachTheHost;  // a fed heading reaches the host's platform delegate
};

class QLLocationManagerRequirementTest : public QLLocationManagerTest,
                                         public ::testing::WithParamInterface<RequirementCase> {};

TEST_P(QLLocationManagerRequirementTest, HostCallsBecomeTokensOnTheSensors) {
  const auto& c = GetParam();
  auto host = std::make_shared<RecordingLocationDelegate>();
  manager->setDelegate(host);
  std::shared_ptr<QLRequirementToken> engineToken;
  for (const Call call : c.calls) {
    switch (call) {
      case Call::start:
        manager->startUpdatingLocation();
        break;
      case Call::stop:
        manager->stopUpdatingLocation();
        break;
      case Call::startHeading:
        manager->startUpdatingHeading();
        break;
      case Call::stopHeading:
        manager->stopUpdatingHeading();
        break;
      case Call::accuracy10:
        manager->setDesiredAccuracy(10);
        break;
      case Call::accuracy100:
        manager->setDesiredAccuracy(100);
        break;
      case Call::engineWants:
        engineToken = manager->locationSensor()->requireWithAccuracy(500);
        break;
    }
    pump();
  }
  EXPECT_EQ(sim->isUpdatingLocation(), c.platformUpdating);
  EXPECT_EQ(manager->isUpdatingLocation(), c.hostHoldsToken);
  EXPECT_DOUBLE_EQ(sim->desiredAccuracy(), c.platformAccuracy);

  sim->feedHeading(Heading{.magneticHeading = 90, .trueHeading = 91, .headingAccuracy = 5});
  pump();
  const auto lines = host->take();
  EXPECT_EQ(!lines.empty(), c.headingsReachTheHost);
}

// The simulator's own desired accuracy until somebody sets one (the best it has).
const double kUnchanged = -1;

void PrintTo(const RequirementCase& c, std::ostream* out) {
  *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, QLLocationManagerRequirementTest,
    ::testing::Values(
        RequirementCase{"StartRunsTheSensor", {Call::start}, true, true, kUnchanged, false},
        RequirementCase{
            "StopReleasesIt", {Call::start, Call::stop}, false, false, kUnchanged, false},
        RequirementCase{"StopWithoutStartReleasesNothing",
                        {Call::engineWants, Call::stop},
                        true,
                        false,
                        500,
                        false},
        RequirementCase{"ASecondStartReplacesTheToken",
                        {Call::start, Call::start, Call::stop},
                        false,
                        false,
                        kUnchanged,
                        false},
        RequirementCase{"HostStopLeavesTheEnginesWish",
                        {Call::engineWants, Call::start, Call::stop},
                        true,
                        false,
                        500,
                        false},
        RequirementCase{"DesiredAccuracyTakesAToken", {Call::accuracy10}, true, true, 10, false},
        RequirementCase{"LaterAccuracyChangesTheSameToken",
                        {Call::accuracy10, Call::accuracy100, Call::engineWants},
                        true,
                        true,
                        100,
                        false},
        RequirementCase{"StartKeepsTheAccuracyAskedFor",
                        {Call::accuracy10, Call::start},
                        true,
                        true,
                        10,
                        false},
        RequirementCase{
            "HeadingStartRunsHeadings", {Call::startHeading}, false, false, kUnchanged, true},
        RequirementCase{"HeadingStopEndsThem",
                        {Call::startHeading, Call::startHeading, Call::stopHeading},
                        false,
                        false,
                        kUnchanged,
                        false},
        RequirementCase{
            "HeadingStopWithoutStart", {Call::stopHeading}, false, false, kUnchanged, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLLocationManagerTest, DesiredAccuracyAnswersTheHostsWish) {
  manager->setDesiredAccuracy(25);
  pump();
  EXPECT_DOUBLE_EQ(manager->desiredAccuracy(), 25);
  manager->locationSensor()->requireWithAccuracy(5);  // the framework asks for finer
  pump();
  EXPECT_DOUBLE_EQ(manager->desiredAccuracy(), 25);
  EXPECT_DOUBLE_EQ(manager->desiredAccuracyInternal(), 5);
}

// ---- Zones disabled by the application --------------------------------------------------------

TEST_F(QLLocationManagerTest, DisablingAZoneOfNoCurrentRuleSetStoresNothing) {
  manager->setZone(kZone, true);
  EXPECT_FALSE(storedAsDisabled(kZone));
  EXPECT_THAT(logMessages(), Contains(HasSubstr(kZone)));
}

TEST_F(QLLocationManagerTest, AZoneIdThatIsNoUuidIsLoggedAndNotStored) {
  manager->setZone("depot", true);
  EXPECT_FALSE(storedAsDisabled("depot"));
  EXPECT_THAT(logMessages(), ElementsAre("Zone id is not a UUID, ignoring depot"));
}

TEST_F(QLLocationManagerTest, DisableAndEnableRoundTripThroughTheStoreAndTheSuppression) {
  auto ruleSet = zoneRuleSet();
  engine->ruleSet = ruleSet;
  engine->rulesByZone[kZone] = ruleSet->rules();
  const auto state = QLRuleSetState::stateForRuleSet(ruleSet);
  const auto& rule = *ruleSet->rules().front();

  manager->setZone(kZone, true);
  EXPECT_TRUE(storedAsDisabled(kZone));
  EXPECT_TRUE(state->isRuleSuppressedFor(rule, QLSuppressionReason::host));
  EXPECT_FALSE(storedAsDisabled(kOtherZone));

  manager->setZone(kZone, true);
  EXPECT_TRUE(storedAsDisabled(kZone));
  EXPECT_THAT(logMessages(), Contains(fmt::format("Zone already disabled, ignoring {}", kZone)));

  bool answered = false;
  manager->applicationContainsDisabledZone(kZone, [&](bool disabled) { answered = disabled; });
  EXPECT_TRUE(storedAsDisabled(kZone));  // the completion has run by now
  EXPECT_TRUE(answered);

  manager->setZone(kZone, false);
  EXPECT_FALSE(storedAsDisabled(kZone));
  EXPECT_FALSE(state->isRuleSuppressed(rule));

  manager->setZone(kZone, false);
  EXPECT_FALSE(storedAsDisabled(kZone));
  EXPECT_THAT(logMessages(), Contains(fmt::format("Zone already enabled, ignoring {}", kZone)));
}

TEST_F(QLLocationManagerTest, EnablingAZoneOutsideTheRuleSetStillForgetsTheStoredEntry) {
  std::atomic<bool> inserted = false;
  store->insertDisabledZone(*Uuid::fromString(kZone), [&](auto) { inserted = true; });
  ASSERT_TRUE(storedAsDisabled(kZone));

  manager->setZone(kZone, false);
  EXPECT_FALSE(storedAsDisabled(kZone));
  EXPECT_TRUE(inserted);
}

// ---- Push updates -----------------------------------------------------------------------------

struct PushCase {
  const char* name;
  std::map<std::string, std::string> payload;
  bool refreshes;
};

class QLLocationManagerPushTest : public QLLocationManagerTest,
                                  public ::testing::WithParamInterface<PushCase> {};

TEST_P(QLLocationManagerPushTest, RefreshesOnlyForAValidAreaTouchingTheRules) {
  engine->ruleSet = zoneRuleSet();
  engine->state.set(2);
  manager->notifyPushUpdateWithData(GetParam().payload);
  pump();
  EXPECT_EQ(engine->refreshes, GetParam().refreshes ? 1 : 0);
  if (GetParam().refreshes) {
    EXPECT_THAT(sessionLog->take(),
                ElementsAre(fmt::format("SDK_RuleDownload_Triggered,Sync | SDKLog {} saved",
                                        Uuid::fromString(kInstallRef)->toString())));
  } else {
    EXPECT_THAT(sessionLog->take(), IsEmpty());
  }
}

using Payload = std::map<std::string, std::string>;
Payload circle(const std::string& lon, const std::string& lat, const std::string& radius,
               int index = 0) {
  const auto i = std::to_string(index);
  return {{"meanLon" + i, lon}, {"meanLat" + i, lat}, {"radius" + i, radius}};
}
Payload merged(Payload a, const Payload& b) {
  a.insert(b.begin(), b.end());
  return a;
}

void PrintTo(const PushCase& c, std::ostream* out) {
  *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, QLLocationManagerPushTest,
    ::testing::Values(
        PushCase{"InsideTheValidArea", circle("10.001", "50", "200"), true},
        PushCase{"TouchingFromOutside", circle("10.02", "50", "1000"), true},
        PushCase{"FarAway", circle("20", "50", "200"), false},
        PushCase{"ThirdIndexCounts", circle("10", "50", "50", 3), true},
        PushCase{"OneBadOneGood", merged(circle("x", "50", "200", 0), circle("10", "50", "200", 1)),
                 true},
        PushCase{"NotANumber", circle("ten", "50", "200"), false},
        PushCase{"NotFinite", circle("10", "nan", "200"), false},
        PushCase{"Infinite", circle("10", "50", "inf"), false},
        PushCase{"LatitudeOutOfRange", circle("10", "91", "200"), false},
        PushCase{"LongitudeOutOfRange", circle("190", "50", "200"), false},
        PushCase{"ZeroRadius", circle("10", "50", "0"), false},
        PushCase{"NegativeRadius", circle("10", "50", "-5"), false},
        PushCase{"WholeEarthRadius", circle("10", "50", "30000000"), false},
        PushCase{"MissingRadius", Payload{{"meanLon0", "10"}, {"meanLat0", "50"}}, false},
        PushCase{"IndexTenIsNotRead", circle("10", "50", "200", 10), false},
        PushCase{"SomebodyElsesPayload", Payload{{"aps", "alert"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLLocationManagerTest, PushIsIgnoredUnlessAuthenticated) {
  engine->ruleSet = zoneRuleSet();
  for (const std::int64_t state : {0, 1}) {
    engine->state.set(state);
    manager->notifyPushUpdateWithData(circle("10", "50", "200"));
    pump();
  }
  EXPECT_EQ(engine->refreshes, 0);
}

// ---- Authentication ---------------------------------------------------------------------------

TEST_F(QLLocationManagerTest, AuthenticationStateFollowsTheEngine) {
  std::vector<std::int64_t> seen;
  auto token = manager->authenticationState().addObserver(
      false, [&](std::int64_t, std::int64_t now) { seen.push_back(now); });
  for (const std::int64_t state : {1, 2, 0, 1, 0}) engine->state.set(state);
  EXPECT_THAT(seen, ElementsAre(1, 2, 0, 1, 0));
  EXPECT_EQ(manager->authenticationState().get(), 0);
  manager->authenticationState().removeBlockKVObservation(token);
}

struct EndpointCase {
  const char* name;
  const char* endpoint;
  bool accepted;
};

class QLLocationManagerEndpointTest : public QLLocationManagerTest,
                                      public ::testing::WithParamInterface<EndpointCase> {};

TEST_P(QLLocationManagerEndpointTest, OnlySecureOrLoopbackEndpointsReceiveTheKey) {
  auto session = std::make_shared<RecordingSessionDelegate>();
  manager->setSessionDelegate(session);
  manager->authenticateWithApiKey("secret-key", 1, GetParam().endpoint);
  pump();
  if (GetParam().accepted) {
    EXPECT_THAT(engine->apiKeys, ElementsAre("secret-key"));
    EXPECT_THAT(session->failures, IsEmpty());
    EXPECT_EQ(ZantheSDKContext::shared()->globalUrl(), GetParam().endpoint);
    EXPECT_THAT(engine->globalUrls, ElementsAre(GetParam().endpoint));
    EXPECT_EQ(ZantheSDKContext::shared()->requestAuthorizationLevelAtAuthentication(), 1);
  } else {
    EXPECT_THAT(engine->apiKeys, IsEmpty());
    EXPECT_THAT(session->failures, ElementsAre(QLLocationManager::kInsecureEndpointReason));
    EXPECT_EQ(manager->authenticationState().get(), 0);
  }
  bool refusalLogged = false;
  for (const auto& line : logMsg->take()) {
    EXPECT_THAT(line.message, ::testing::Not(HasSubstr("secret-key")));
    refusalLogged |= line.message.starts_with("The global configuration URL ") &&
                     line.message.find(" was refused: ") != std::string::npos;
  }
  EXPECT_EQ(refusalLogged, !GetParam().accepted);
}

void PrintTo(const EndpointCase& c, std::ostream* out) {
  *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Endpoints, QLLocationManagerEndpointTest,
    ::testing::Values(EndpointCase{"Https", "https://global.example.test/", true},
                      EndpointCase{"LoopbackHttp", "http://127.0.0.1:8080/", true},
                      EndpointCase{"PlainHttp", "http://global.example.test/", false},
                      EndpointCase{"OtherScheme", "ftp://global.example.test/", false},
                      EndpointCase{"NoUrl", "not a url", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLLocationManagerTest, SessionCallsRunOnTheEngineQueue) {
  auto session = std::make_shared<RecordingSessionDelegate>();
  manager->setSessionDelegate(session);
  EXPECT_EQ(engine->sessionDelegate, session);
  manager->authenticateWithApiKey("key");
  manager->logOut();
  EXPECT_THAT(engine->apiKeys, IsEmpty());  // nothing before the engine queue runs
  engineQueue->runAll();
  EXPECT_THAT(engine->apiKeys, ElementsAre("key"));
  EXPECT_EQ(engine->logOuts, 1);
  EXPECT_THAT(engine->globalUrls, ElementsAre(""));  // the engine's default address
}

TEST(QLLocationManagerNoEngineTest, AuthenticationFailsAtOnceWithoutAnEngine) {
  ManualTimerService timers;
  auto main = std::make_shared<ManualExecutor>("main");
  auto manager = QLLocationManager::create(
      {.platform = {.mainQueue = main,
                    .timers = unowned(timers),
                    .locationManager = LocationSimulator::create(timers, main)},
       .sensorsQueue = std::make_shared<ManualExecutor>("sensors"),
       .engineQueue = std::make_shared<ManualExecutor>("engine"),
       .makeEngine = [](const QLZantheEngineEnvironment&)
           -> std::shared_ptr<QLLocationManagerEngine> { return nullptr; }});
  auto session = std::make_shared<RecordingSessionDelegate>();
  manager->setSessionDelegate(session);
  manager->authenticateWithApiKey("key");
  main->runAll();
  EXPECT_EQ(session->failures.size(), 1u);
  EXPECT_EQ(manager->authenticationState().get(), 0);
  EXPECT_THAT(manager->zoneInfos(), IsEmpty());
}

// The host's notices and URL opener travel to the engine it makes; the local-notification switch
// it hands over follows the host's setting, else its information dictionary, else on.
TEST(QLLocationManagerNoEngineTest, TheHostsNoticesOpenerAndNotificationSwitchReachTheEngine) {
  struct Case {
    const char* name;
    std::optional<bool> setting;
    nlohmann::json hostInfo;
    bool enabled;
  };
  const nlohmann::json off = {{"QLZantheLocalNotificationEnabled", false}};
  const Case cases[] = {
      {"nothing said", std::nullopt, {{"CFBundleDisplayName", "Yard Guide"}}, true},
      {"the host information says off", std::nullopt, off, false},
      {"the setting wins over the host information", true, off, true},
      {"the setting says off", false, {{"CFBundleDisplayName", "Yard Guide"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTimerService timers;
    auto main = std::make_shared<ManualExecutor>("main");
    auto notices = std::make_shared<FakeUserNotices>();
    auto opener = std::make_shared<FakeUrlOpener>(std::set<std::string>{"https"});
    std::optional<QLZantheEngineEnvironment> given;
    auto manager = QLLocationManager::create(
        {.platform = {.mainQueue = main,
                      .timers = unowned(timers),
                      .locationManager = LocationSimulator::create(timers, main),
                      .hostInfo = c.hostInfo,
                      .userNotices = notices,
                      .urlOpener = opener},
         .sensorsQueue = std::make_shared<ManualExecutor>("sensors"),
         .engineQueue = std::make_shared<ManualExecutor>("engine"),
         .settings = {.localNotifications = c.setting},
         .makeEngine = [&](const QLZantheEngineEnvironment& platform)
             -> std::shared_ptr<QLLocationManagerEngine> {
           given = platform;
           return nullptr;
         }});
    ASSERT_TRUE(given.has_value());
    EXPECT_EQ(given->userNotices, notices);
    EXPECT_EQ(given->urlOpener, opener);
    ASSERT_TRUE(given->isLocalNotificationEnabled);
    EXPECT_EQ(given->isLocalNotificationEnabled(), c.enabled);
    EXPECT_EQ(manager->isLocalNotificationEnabled(), c.enabled);
  }
}

// ---- Deprecated calls and metadata ------------------------------------------------------------

TEST_F(QLLocationManagerTest, DeprecatedAuthenticationDelegateCallsRaiseTheDeprecationException) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const std::vector<std::function<void()>> calls = {
      [&] { manager->authenticationDelegate(); },
      [&] { manager->setAuthenticationDelegate(std::make_shared<RecordingSessionDelegate>()); }};
#pragma GCC diagnostic pop
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const QLNamedException& e) {
      EXPECT_EQ(e.name(), "QLDeprecationException");
      EXPECT_EQ(e.reason(), QLLocationManager::kAuthenticationDelegateDeprecated);
    }
  }
  EXPECT_EQ(manager->sessionDelegate(), nullptr);
}

struct MetaDataCase {
  const char* name;
  QLLocationManager::CustomEventMetaData metaData;
  bool accepted;
};

QLLocationManager::CustomEventMetaData entries(std::size_t count) {
  QLLocationManager::CustomEventMetaData metaData;
  for (std::size_t i = 0; i < count; ++i) metaData["key" + std::to_string(i)] = "value";
  return metaData;
}

class QLLocationManagerMetaDataTest : public QLLocationManagerTest,
                                      public ::testing::WithParamInterface<MetaDataCase> {};

TEST_P(QLLocationManagerMetaDataTest, BoundsAreCheckedAndRefusalsKeepThePrevious) {
  const QLLocationManager::CustomEventMetaData previous{{"shop", "42"}};
  manager->setCustomEventMetaData(previous);
  if (GetParam().accepted) {
    manager->setCustomEventMetaData(GetParam().metaData);
    EXPECT_EQ(manager->customEventMetaData(), GetParam().metaData);
  } else {
    try {
      manager->setCustomEventMetaData(GetParam().metaData);
      ADD_FAILURE() << "no exception";
    } catch (const QLNamedException& e) {
      EXPECT_EQ(e.name(), QLLocationManager::kInvalidMetaDataExceptionName);
    }
    EXPECT_EQ(manager->customEventMetaData(), previous);
  }
}

void PrintTo(const MetaDataCase& c, std::ostream* out) {
  *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, QLLocationManagerMetaDataTest,
    ::testing::Values(
        MetaDataCase{"Empty", {}, true},
        MetaDataCase{"MostEntries", entries(QLLocationManager::kMaximumMetaDataEntries), true},
        MetaDataCase{"TooManyEntries", entries(QLLocationManager::kMaximumMetaDataEntries + 1),
                     false},
        MetaDataCase{"EmptyKey", {{"", "v"}}, false},
        MetaDataCase{"LongestKey",
                     {{std::string(QLLocationManager::kMaximumMetaDataKeyLength, 'k'), "v"}},
                     true},
        MetaDataCase{"KeyTooLong",
                     {{std::string(QLLocationManager::kMaximumMetaDataKeyLength + 1, 'k'), "v"}},
                     false},
        MetaDataCase{"LongestValue",
                     {{"k", std::string(QLLocationManager::kMaximumMetaDataValueLength, 'v')}},
                     true},
        MetaDataCase{"ValueTooLong",
                     {{"k", std::string(QLLocationManager::kMaximumMetaDataValueLength + 1, 'v')}},
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Platform regions -------------------------------------------------------------------------

TEST_F(QLLocationManagerTest, HousekeepingRemovesOnlyTheFrameworksRegions) {
  const auto prefix = ZantheSDKConstants::quillonRegionMonitoringPrefix();
  const Region own = CircularRegion{.identifier = "shop", .center = {50, 10}, .radius = 100};
  const Region internal =
      CircularRegion{.identifier = prefix + "f1", .center = {50, 10}, .radius = 100};
  const Region beacon = BeaconRegion{.identifier = std::string("__QLBeacon:b1"),
                                     .proximityUuid = *Uuid::fromString(kZone)};
  for (const auto& region : {own, internal, beacon}) sim->startMonitoringForRegion(region);
  manager->enableAppRestartRegion(Location{.coordinate = {50, 10}, .horizontalAccuracy = 5});
  pump();
  EXPECT_EQ(sim->monitoredRegions().size(), 4u);
  EXPECT_EQ(manager->monitoredRegions().size(), 1u);  // the host sees only its own
  manager->logCurrentRegisteredRegionMonitoringRegions();
  EXPECT_THAT(sessionLog->take(),
              Contains(fmt::format("SDK_Registered_Region,shop,50.000000,10.000000,100.00 | "
                                   "SDKLog {} saved",
                                   Uuid::fromString(kInstallRef)->toString())));
  EXPECT_TRUE(QLLocationManager::isInternalRegionMonitoringRegion(internal));
  EXPECT_FALSE(QLLocationManager::isInternalRegionMonitoringRegion(own));

  manager->cleanupRegionMonitoringRegions();
  manager->cleanupBeaconRegions();
  manager->cleanupAppRestartRegion();
  pump();
  ASSERT_EQ(sim->monitoredRegions().size(), 1u);
  EXPECT_EQ(identifierOf(sim->monitoredRegions().front()), "shop");
}

}  // namespace
}  // namespace zanthe
