#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "core/context/ZantheSDKContext.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/engine/QLLocationManager.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/LegacyTransportBackend.hpp"
#include "testing/LocalBackend.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe {
namespace {

constexpr const char* kApiKey = "test-key-1";
constexpr const char* kInstallRef = "11111111-2222-3333-4444-555555555555";

// The host as the main road sees it: both delegates in one object, recording on the main queue.
class HostDelegate final : public QLPLocationDelegate, public QLPSessionDelegate {
 public:
  void didUpdateZoneInfo(const std::set<QLZoneInfo>&) override { ++zoneUpdates; }
  void authenticationWasSuccessful() override { ++successes; }
  void authenticationFailedWithError(const Error& error) override {
    failures.push_back(error.localizedDescription);
  }
  std::atomic<int> zoneUpdates = 0;
  std::atomic<int> successes = 0;
  std::vector<std::string> failures;  // main queue only
};

// A manager over the real engine: the local backend on loopback serves the global configuration
// record and the older transport's authentication and rule set; data lives in a temporary folder.
// The main queue is the process's, pumped by the test until what it waits for has happened.
class QLLocationManagerEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZantheSDKContext::setShared(makeTestSdkContext(*Uuid::fromString(kInstallRef)));
    QLLogMsg::setSharedLogMsg(log);
    backend = LocalBackend::start();
    ASSERT_NE(backend, nullptr);
    legacy = std::make_unique<LegacyTransportBackend>(
        *backend, QLTransportRulesDownloader::typeRegistry(), "/zantheapi-v1");
    legacy->acceptApiKey(kApiKey, "app-1");
    legacy->serveRuleSet(testing_rules::fenceRuleSet({"depot", "gate"}));
    backend->serveGlobalConfig(kApiKey, R"({"apiKey":")" + std::string(kApiKey) +
                                            R"(","zantheApiUrl":")" + legacy->endpointUrl() +
                                            R"(","notificationUrl":")" + backend->baseUrl() +
                                            LocalBackend::kEventPath + R"("})");
    QLZantheEngineEnvironment platform;
    platform.dataDirectory = directory.path() / "data";
    platform.mainQueue = MainQueue::shared();
    platform.timers = std::shared_ptr<TimerService>(&timers, [](TimerService*) {});
    simulator = LocationSimulator::create(timers, MainQueue::shared());
    platform.locationManager = simulator;
    platform.secretStore = std::make_shared<FakeSecretStore>();
    platform.globalConfigurationUrl = backend->globalUrl();
    manager = QLLocationManager::create({.platform = std::move(platform)});
    ASSERT_NE(manager->zantheEngine(), nullptr);
  }
  void TearDown() override {
    manager.reset();
    MainQueue::shared()->runUntilIdle();
    QLLogMsg::setSharedLogMsg(nullptr);
    ZantheSDKContext::setShared(nullptr);
  }

  bool pumpUntil(const std::function<bool()>& done) {
    return MainQueue::shared()->runUntil(done, 20);
  }

  TemporaryDirectory directory;
  std::shared_ptr<CapturingLogMsg> log = std::make_shared<CapturingLogMsg>();
  ManualTimerService timers;
  std::unique_ptr<LocalBackend> backend;
  std::unique_ptr<LegacyTransportBackend> legacy;
  std::shared_ptr<LocationSimulator> simulator;
  std::shared_ptr<QLLocationManager> manager;
};

TEST_F(QLLocationManagerEngineTest, AuthenticatingWithATestKeyReachesStateTwoAndDeliversZones) {
  auto host = std::make_shared<HostDelegate>();
  manager->setZantheDelegate(host);
  std::vector<std::int64_t> states;
  std::mutex statesMutex;
  auto token =
      manager->authenticationState().addObserver(false, [&](std::int64_t, std::int64_t now) {
        std::lock_guard lock(statesMutex);
        states.push_back(now);
      });

  manager->authenticateWithApiKey(kApiKey);
  ASSERT_TRUE(pumpUntil([&] { return manager->authenticationState().get() == 2; }));
  ASSERT_TRUE(pumpUntil([&] { return host->zoneUpdates > 0; }));
  EXPECT_EQ(host->successes, 1);
  EXPECT_THAT(host->failures, ::testing::IsEmpty());
  {
    std::lock_guard lock(statesMutex);
    EXPECT_THAT(states, ::testing::ElementsAre(1, 2));
  }
  ASSERT_NE(manager->zantheEngine()->currentRuleSet(), nullptr);
  EXPECT_EQ(testing_rules::fenceIds(manager->zantheEngine()->currentRuleSet()),
            (std::vector<std::string>{"depot", "gate"}));

  manager->logOut();
  ASSERT_TRUE(pumpUntil([&] { return manager->authenticationState().get() == 0; }));
  manager->authenticationState().removeBlockKVObservation(token);
  for (const auto& line : log->take()) {
    EXPECT_THAT(line.message, ::testing::Not(::testing::HasSubstr(kApiKey)));
  }
}

// The platform's heading updates run while anybody needs them: the host's start, or a rule of the
// engine with a heading filter. Either letting go leaves them on for the other.
TEST_F(QLLocationManagerEngineTest, TheHostsHeadingUpdatesOutlastTheRulesNeedOfThem) {
  class Headings final : public LocationManagerDelegate {
   public:
    void didUpdateHeading(LocationManager&, const Heading&) override { ++count; }
    int count = 0;  // main queue only
  };
  auto headings = std::make_shared<Headings>();
  manager->setDelegate(headings);
  manager->startUpdatingHeading();
  QLSensorsQueueExecute([] {});
  MainQueue::shared()->runUntilIdle();

  const auto rulesSensor = manager->zantheEngine()->headingSensor();
  ASSERT_NE(rulesSensor, nullptr);
  rulesSensor->releaseRequirement(rulesSensor->requireEnablement());
  MainQueue::shared()->runUntilIdle();
  simulator->feedHeading(Heading{.magneticHeading = 90, .trueHeading = 91, .headingAccuracy = 5});
  ASSERT_TRUE(pumpUntil([&] { return headings->count == 1; }));
}

TEST_F(QLLocationManagerEngineTest, AnUnknownKeyStaysUnauthenticated) {
  auto host = std::make_shared<HostDelegate>();
  manager->setZantheDelegate(host);
  manager->authenticateWithApiKey("unknown-key");
  // The global configuration has no record for the key: the session delegate hears of it.
  ASSERT_TRUE(pumpUntil(
      [&] { return !host->failures.empty() && manager->authenticationState().get() == 0; }));
  EXPECT_EQ(host->successes, 0);
  EXPECT_EQ(host->zoneUpdates, 0);
}

}  // namespace
}  // namespace zanthe
