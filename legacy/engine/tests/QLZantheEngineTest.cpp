/*
 * Runs a whole engine in the test process against a loopback backend, with a clock and timers
 * moved by hand and a simulated location platform. The results are read from outside: host
 * callbacks, posted event bodies, telemetry, log lines and the store. A test first serves a rule
 * set and shapes the environment, then creates the engine, logs in, waits for the rule set and
 * feeds fixes, beacons or headings. The test's thread is the main queue's pump, so results are
 * awaited with pumpUntil, and checks that nothing happened come after the queues were drained. The
 * engine works with process-wide objects (SDK context, session logger, telemetry), which the
 * fixture sets before the engine exists and takes back at the end.
 */
#include "legacy/engine/QLZantheEngine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/keychain/Keychain.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "events/TriggerNotificationManager.hpp"
#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/engine/QLCoreLocationHeadingSensor.hpp"
#include "legacy/engine/QLDevice.hpp"
#include "legacy/engine/QLEnergyTestRemoteiOSDevice.hpp"
#include "legacy/engine/QLHostiOSDevice.hpp"
#include "legacy/engine/QLLocationManager.hpp"
#include "legacy/engine/QLRemoteiOSDevice.hpp"
#include "legacy/engine/QLRequisitionController.hpp"
#include "legacy/engine/QLUIKitBatterySensor.hpp"
#include "legacy/engine/QLZantheEngineAdapter.hpp"
#include "legacy/engine/QLZantheQueues.hpp"
#include "legacy/engine/tests/EngineQueuePumping.hpp"
#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLMessageAction.hpp"
#include "legacy/rules/actions/QLURLAction.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "legacy/rules/schedule/QLRuleSetCalendar.hpp"
#include "legacy/rules/tracking/QLBeaconTracker.hpp"
#include "legacy/rules/tracking/QLNativeFenceTracker.hpp"
#include "legacy/rules/tracking/QLRuleFenceTracker.hpp"
#include "persistence/DataController.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "platform/RangedBeacon.hpp"
#include "signal_processing/graph/SignalGraph.hpp"
#include "telemetry/Telemetry.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/FakeRemoteSensorHost.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/FakeTelemetryUploader.hpp"
#include "testing/FakeUrlOpener.hpp"
#include "testing/FakeUserNotices.hpp"
#include "testing/InMemoryUserDefaults.hpp"
#include "testing/LegacyTransportBackend.hpp"
#include "testing/LocalBackend.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/ScopedTimeZone.hpp"
#include "testing/SessionLogLines.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestSdkContext.hpp"
#include "zones/pagination/Pagination.hpp"

namespace zanthe {
namespace {

using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

using testing_engine::kWait;
using testing_engine::pumpUntil;
using testing_engine::settle;

// The key SetUp makes the backend accept. Tests that need a refusal log in with another text, and
// the session log test searches the written lines for this one.
constexpr const char* kApiKey = "key-1";

// A fed fix goes main queue (platform callback), sensors queue (bridge), engine queue (trackers,
// check-out managers), main queue (host calls).
void deliverFix() {
  // The three steps follow the fix's own path. In another order a hop could be drained before the
  // work that fills it has arrived, and the fix would still be under way on return.
  MainQueue::shared()->runUntilIdle();
  // The empty block is waited for, so it acts as a barrier: what was queued on the sensors queue
  // before it has run when it returns.
  QLSensorsQueueExecute([] {});
  settle();
}

// Keeps the outcome of each login attempt as a text, in order of arrival. The lock lets the test
// read the list while a callback adds to it.
class RecordingSessionDelegate final : public QLPSessionDelegate {
 public:
  void authenticationWasSuccessful() override { add("success"); }
  void authenticationFailedWithError(const Error& error) override {
    // The domain comes right after "failed ", so that a test can match who refused without knowing
    // the description, as the endpoint test does with "failed GlobalConfigUrl".
    add("failed " + error.domain + ": " + error.localizedDescription);
  }
  void authenticationWasDeniedWithReason(const std::string& reason) override {
    add("denied " + reason);
  }
  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while further messages arrive.
    return messages_;
  }

 private:
  void add(std::string message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

// Answers `respondsTo` from a set of implemented methods and records every call it gets.
class RecordingHostDelegate final : public QLPLocationDelegate {
 public:
  // The set is fixed here and not changed later, which is why respondsTo reads it without the
  // lock.
  explicit RecordingHostDelegate(std::set<Method> implemented)
      : implemented_(std::move(implemented)) {}
  bool respondsTo(Method method) const override { return implemented_.contains(method); }
  void didUpdateZoneInfo(const std::set<QLZoneInfo>&) override {
    // Host calls are expected on the main queue, whichever queue the engine decided on. The same
    // check stands in the check-in and check-out callbacks.
    EXPECT_TRUE(MainQueue::shared()->isCurrent());
    ++zoneInfoUpdates;
  }
  void didStartRequiringUserInterventionForLocationServicesAuthorizationStatus(
      AuthorizationStatus) override {
    ++locationInterventions;
  }
  void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone, const Location&, bool,
                         const CustomData&) override {
    EXPECT_TRUE(MainQueue::shared()->isCurrent());
    std::lock_guard lock(mutex_);
    // Stored as zone ID, slash, fence name: the yard's check-in reads "zone-1/Yard". The tests
    // compare whole lists, so a second check-in would show as a second entry.
    checkIns_.push_back(zone.ID + "/" + fence.name());
  }
  void didCheckOutFromFence(const QLRuleFence& fence, const QLZoneInfo& zone, Date, std::int64_t,
                            const CustomData& customData) override {
    EXPECT_TRUE(MainQueue::shared()->isCurrent());
    std::lock_guard lock(mutex_);
    checkOuts_.push_back(zone.ID + "/" + fence.name());
    // Added under the same lock as the text above, so entry n here belongs to entry n of the
    // check-outs.
    checkOutData_.push_back(customData);
  }
  std::vector<CustomData> checkOutData() const {
    std::lock_guard lock(mutex_);
    return checkOutData_;
  }
  std::vector<std::string> checkOuts() const {
    std::lock_guard lock(mutex_);
    return checkOuts_;
  }
  std::vector<std::string> checkIns() const {
    std::lock_guard lock(mutex_);
    return checkIns_;
  }
  // Atomic because it is counted in a callback and read by the test without the mutex.
  std::atomic<int> zoneInfoUpdates{0};
  std::atomic<int> locationInterventions{0};

 private:
  std::set<Method> implemented_;
  mutable std::mutex mutex_;
  std::vector<std::string> checkIns_;
  std::vector<std::string> checkOuts_;
  std::vector<CustomData> checkOutData_;
};

// The rule's beacon, the ranged beacon and the beacon regions of the tests share this UUID. A
// sighting counts for the rule only when major 1 and minor 7 match as well, so the three values
// belong together.
constexpr const char* kDoorBeaconUuid = "F7826DA6-4FA2-4E98-8024-BC5B71E0893E";
// The centre of the yard. Mind the order of the axes: QLPoint takes longitude first, while a fix's
// coordinate takes latitude first.
constexpr double kYardLat = 52.52;
constexpr double kYardLon = 13.405;

// One zone, "zone-1" unless named, with one 100 m fence around the yard, checked into and out of;
// each check-in quiets the zone for `suppressionSeconds`.
std::shared_ptr<QLRuleSet> yardRuleSet(const std::string& zoneId = "zone-1",
                                       double suppressionSeconds = 0) {
  // Fixes at the centre lie 100 m inside the edge, so with their usual accuracy of 10 m they are
  // inside beyond doubt.
  auto fence =
      std::make_shared<QLRuleFence>("fence-1", "Yard", QLFence::kHighAccuracy,
                                    std::make_shared<QLCircle>(QLPoint(kYardLon, kYardLat), 100.0));
  // The zone exists through this action alone: its ID is what ruleSetForZone finds, and its name
  // is what zoneInfos reports.
  auto action = std::make_shared<QLZoneCheckInOutAction>("action-1");
  action->setZoneId(zoneId);
  action->setZoneName("Yard zone");
  action->setSuppressionSeconds(suppressionSeconds);
  return QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence), action)});
}

// One zone, "zone-2", checked into while its door beacon is ranged and out of once it is lost.
std::shared_ptr<QLRuleSet> doorRuleSet() {
  // Major 1 and minor 7, as in the RangedBeacon that the door test feeds.
  auto beacon = std::make_shared<QLBeacon>("beacon-1", "Door", kDoorBeaconUuid, 1, 7);
  auto action = std::make_shared<QLZoneCheckInOutAction>("action-2");
  action->setZoneId("zone-2");
  action->setZoneName("Door zone");
  return QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(std::make_shared<QLBeaconFilter>(beacon, 0), action)});
}

// The yard zone, "zone-3", checked into only while the device is in the yard fence and `extra`
// passes too.
std::shared_ptr<QLRuleSet> yardRuleSetWhen(QLFilterPtr extra) {
  auto fence =
      std::make_shared<QLRuleFence>("fence-3", "Yard", QLFence::kHighAccuracy,
                                    std::make_shared<QLCircle>(QLPoint(kYardLon, kYardLat), 100.0));
  // IDs ending in 3 keep this zone apart from the plain yard's: a test that swaps one rule set for
  // the other can tell from "zone-3/Yard" which one checked in.
  auto action = std::make_shared<QLZoneCheckInOutAction>("action-3");
  action->setZoneId("zone-3");
  action->setZoneName("Yard zone");
  // The composite passes when both parts pass. `extra` may be a composite itself, as in the test
  // that joins a heading and a battery filter.
  return QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
                                  std::make_shared<QLFenceFilter>(fence), std::move(extra)}),
                              action)});
}

QLFilterPtr headingEast() {
  // Degrees clockwise from north: 90 lies between 45 and 135 and passes, 200 does not.
  return std::make_shared<QLHeadingFilter>(
      QLRangeSet(std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(45, 135))));
}

QLFilterPtr batteryLow() {
  // In percent of charge: a level of 0.15 counts as 15 and passes, 0.9 counts as 90 and fails.
  return std::make_shared<QLBatteryLevelFilter>(
      QLRangeSet(QLIntegerRange::rangeWithMinimum(0, 20)));
}

// The transport's rule-set download with a device configuration added to each answer, as the
// product API sends one with every rule set.
class ConfiguredDownloader final : public QLPRulesDownloader {
 public:
  // The real downloader needs the engine's request client, which exists only once the engine does.
  // So this wrapper goes into the environment first and gets its inner one from makeEngine, before
  // any login can ask for rules.
  void setInner(std::shared_ptr<QLPRulesDownloader> inner) { inner_ = std::move(inner); }
  std::optional<QLDeviceConfiguration> configuration;

  void downloadRules(
      const QLCredentials& credentials, std::optional<Location> location,
      std::function<void(std::expected<QLRulesResponse, Error>)> completion) override {
    // The configuration is copied when the download is asked for, so changing the member later
    // leaves an answer already under way as it was. Without a configuration the pointer is null
    // and the answer passes through unchanged.
    auto extra =
        configuration ? std::make_shared<const QLDeviceConfiguration>(*configuration) : nullptr;
    inner_->downloadRules(credentials, location,
                          [extra, completion = std::move(completion)](auto answer) {
                            // An error has no place for a configuration and is passed on as it
                            // came.
                            if (answer && extra) answer->configuration = extra;
                            completion(std::move(answer));
                          });
  }

 private:
  std::shared_ptr<QLPRulesDownloader> inner_;
};

// Shared by all the engine tests here. A test changes the members that environment() and
// makeEngine read (delegate, downloader configuration, notices, opener) before it makes the
// engine; changing them afterwards does not reach an engine already made.
class QLZantheEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new context for each test, since application state, application ID and trigger engine live
    // in it and would otherwise carry over from one test to the next.
    ZantheSDKContext::setShared(makeTestSdkContext(Uuid::random()));
    // Installed before an engine exists, so the lines of its creation are caught too.
    QLSessionLogger::setWriter(sessionLog_);
    backend_ = LocalBackend::start();
    ASSERT_NE(backend_, nullptr);
    // The legacy API is one path on the shared local backend. The redirect test puts a second API
    // beside it under another path.
    legacy_ = std::make_unique<LegacyTransportBackend>(
        *backend_, QLTransportRulesDownloader::typeRegistry(), "/zantheapi-v1");
    legacy_->acceptApiKey(kApiKey, "app-1");
    // An empty rule set is still a rule set: waitForRuleSet returns with it although there is
    // nothing to check into. Tests that walk serve their own before logging in.
    legacy_->serveRuleSet(QLRuleSet::ruleSetWithRules({}));
    // Comes after legacy_ is made, because the record names its endpoint URL.
    serveRecord(legacy_->endpointUrl());
  }

  // The order matters: the engine logs out while backend, context and log writer still exist, then
  // it is released, and the queues are drained once more before the process-wide objects go. A
  // block left queued would otherwise run without them.
  void TearDown() override {
    if (telemetryUploader_) {
      // Touched only when captureTelemetry was called, as the uploader pointer shows. Switching
      // off comes first, then the fake is taken out and the remaining events are dropped.
      Telemetry::shared()->setEnabled(false);
      Telemetry::shared()->setUploader(nullptr);
      Telemetry::shared()->clearAllData();
    }
    // Null when a test made no engine of the fixture's, as the one with an unknown device profile,
    // or when creating it failed.
    if (engine_) {
      engine_->logOut();
      settle();
    }
    engine_.reset();
    settle();
    QLSessionLogger::setWriter(nullptr);
    // A served device configuration may have switched logging on for the whole process.
    QLSessionLogger::setSDKLoggingEnabled(false);
    ZantheSDKContext::setShared(nullptr);
  }

  // Publishes the global configuration record the engine reads first at login: it names the
  // product API and the event API for one key. The event API stays on the local backend whatever
  // product API is given, so posts can be counted there. Serving a record again for the same key
  // is how a test points the engine to another product API.
  void serveRecord(const std::string& productApiUrl, const std::string& apiKey = kApiKey) {
    // The JSON is put together as plain text without escaping, so key and URL must hold no quotes
    // or backslashes.
    backend_->serveGlobalConfig(apiKey, std::string(R"({"apiKey":")") + apiKey +
                                            R"(","zantheApiUrl":")" + productApiUrl +
                                            R"(","notificationUrl":")" + backend_->baseUrl() +
                                            LocalBackend::kEventPath + R"("})");
  }

  // Each call gives a new simulator, new user defaults and a new secret store, but the same data
  // folder, clock, timers and downloader. An engine made from a second call therefore stands for
  // the next process on the same device: what it knows of the earlier one comes from the data
  // folder, and it has to log in again.
  QLZantheEngine::Environment environment() {
    QLZantheEngine::Environment env;
    // The same folder on each call; the restart tests depend on it.
    env.dataDirectory = folder_.path() / "data";
    env.mainQueue = MainQueue::shared();
    env.clock = clockOwner_;
    env.timers = timersOwner_;
    // Made anew here, so a test that wants to feed fixes must take the pointer out of the
    // environment it passes on.
    env.locationManager = LocationSimulator::create(timers_, MainQueue::shared());
    env.userDefaults = std::make_shared<InMemoryUserDefaults>();
    env.secretStore = std::make_shared<FakeSecretStore>();
    env.globalConfigurationUrl = backend_->globalUrl();
    // The display name appears again in the notification text of a URL action, "Yard Guide has
    // opened a webpage".
    env.hostInfo = {{"UIBackgroundModes", {"location"}}, {"CFBundleDisplayName", "Yard Guide"}};
    env.rulesDownloader = downloader_;
    env.userNotices = notices_;
    env.urlOpener = opener_;
    return env;
  }

  // Returns nothing because the fatal ASSERT macros need a function returning void. The
  // environment is moved in, so a caller takes what it needs from it beforehand.
  void makeEngine(QLZantheEngine::Environment env) {
    auto made = QLZantheEngine::create(std::move(env));
    ASSERT_TRUE(made.has_value()) << made.error().localizedDescription;
    engine_ = std::move(*made);
    // Possible only now that the engine has a request client, and needed before the login, which
    // asks for the rules.
    downloader_->setInner(
        std::make_shared<QLTransportRulesDownloader>(engine_->requestClient(), "install-1"));
    // Hands over the delegates as they are at this moment, so a test puts its own hostDelegate_ in
    // place before calling makeEngine.
    engine_->setZantheDelegate(hostDelegate_, sessionDelegate_);
  }

  // Pumps the main queue until the state property says authenticated. It needs a key that the
  // backend accepts and a served record; the rule set may still be on its way when it returns.
  void authenticate() {
    engine_->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(kApiKey));
    ASSERT_TRUE(pumpUntil([&] {
      return engine_->authenticationStateProperty().get() == QLAuthenticationStateAuthenticated;
    }));
  }

  // On a folder that an earlier engine used, the set that ends the wait may be the stored one,
  // with the download still to come.
  void waitForRuleSet() {
    ASSERT_TRUE(pumpUntil([&] { return engine_->ruleSetProvider()->currentRuleSet() != nullptr; }));
    // The provider holds the set one hop before the trackers and managers get it; settling lets
    // that hand-over finish.
    settle();
  }

  // An authenticated engine on the yard rule set whose host hears check-ins and check-outs; the
  // signal graph has started the platform's updates. Fixes are fed to the simulator returned.
  std::shared_ptr<LocationSimulator> startInTheYard(
      std::shared_ptr<QLRuleSet> ruleSet = yardRuleSet(),
      std::optional<QLZantheEngine::Environment> given = std::nullopt) {
    // Served before the login, since the login sets off the download.
    legacy_->serveRuleSet(std::move(ruleSet));
    // Check-ins and check-outs are added to the default's zone updates, because walkIn and walkOut
    // wait for exactly these calls.
    hostDelegate_ = std::make_shared<RecordingHostDelegate>(std::set<QLPLocationDelegate::Method>{
        QLPLocationDelegate::Method::didUpdateZoneInfo,
        QLPLocationDelegate::Method::didCheckIntoFenceAtLocation,
        QLPLocationDelegate::Method::didCheckOutFromFence});
    // A given environment must have a LocationSimulator as its location manager, since the cast
    // below is not checked.
    auto env = given ? std::move(*given) : environment();
    // Taken before the environment is moved into the engine; this is the handle through which the
    // test feeds fixes later.
    auto simulator = std::static_pointer_cast<LocationSimulator>(env.locationManager);
    makeEngine(std::move(env));
    authenticate();
    waitForRuleSet();
    // The signal graph's requirement on the location sensor starts the platform's updates.
    EXPECT_TRUE(pumpUntil([&] { return simulator->isUpdatingLocation(); }));
    return simulator;
  }

  // One accurate fix at the yard's centre, then a wait for the host's check-in call. It works only
  // with a delegate that implements the call and an action that notifies the host. If a check-in
  // was recorded before, the fix is fed and the wait ends at once.
  void walkIn(LocationSimulator& simulator) {
    fix_.coordinate = {kYardLat, kYardLon};
    fix_.horizontalAccuracy = 10;
    // Fixes carry the manual clock's time, the same clock that the engine runs on, so a fix is
    // fresh however long the test really takes.
    fix_.timestamp = clock_.now();
    simulator.feedLocation(fix_);
    ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));
  }

  // A kilometre east, fix after fix, until the check-out manager's window holds only fixes away
  // from the fence.
  void walkOut(LocationSimulator& simulator) {
    // Stops at the first check-out, and after eight fixes at the latest, so a check-out that does
    // not come fails at the assertion below and not by looping on.
    for (int i = 0; i < 8 && hostDelegate_->checkOuts().empty(); ++i) {
      clock_.advance(60);
      // At this latitude a degree of longitude is about 67.7 km, so 0.015 is about 1015 m from the
      // centre and each further 0.0001 adds about 7 m: eight fixes run from 1015 m to 1062 m.
      fix_.coordinate = {kYardLat, kYardLon + 0.015 + i * 0.0001};
      fix_.horizontalAccuracy = 10;
      fix_.timestamp = clock_.now();
      simulator.feedLocation(fix_);
      deliverFix();
    }
    ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkOuts().empty(); }));
  }

  // One ranging round, then the state request it may have armed, each carried to the engine.
  void sight(LocationSimulator& simulator, const std::vector<RangedBeacon>& beacons) {
    // Two deliveries, because the sighting itself may arm a timer: the round has to reach the
    // sensor first, and the answer to the state request needs a trip of its own.
    simulator.feedBeacons(beacons);
    deliverFix();
    // Moves time by exactly the delay of the state request, so a request armed by this round comes
    // due now.
    timers_.advance(QLCoreLocationBeaconSensor::kStateRequestDelay);
    deliverFix();
  }

  // Runs what was queued on the engine's store so far, then what that queued on the engine.
  void drainStore() {
    // Waiting for an empty block on the store's queue comes first, as its results are what reach
    // the engine queue. One call covers one round from store to engine; work that goes back to the
    // store needs another.
    engine_->dataController().persistentContainer()->queue()->sync([] {});
    settle();
  }

  // From now on the process-wide telemetry service is on and uploads to a fake (off again at the
  // end of the test).
  void captureTelemetry() {
    // Sets the uploader before enabling, so no event finds the service on without the fake. The
    // member also tells TearDown to switch telemetry off again.
    telemetryUploader_ = std::make_shared<FakeTelemetryUploader>();
    Telemetry::shared()->setUploader(telemetryUploader_);
    Telemetry::shared()->setEnabled(true);
  }

  // The types of the telemetry events uploaded so far.
  std::vector<std::string> telemetryTypes() {
    // Events wait in the service until flushed, so the flush must come before reading. Needs
    // captureTelemetry first, since the uploader is null until then.
    Telemetry::shared()->flushAllWaiting(kWait);
    std::vector<std::string> types;
    for (const auto& event : telemetryUploader_->events()) types.push_back(event.at("eventType"));
    return types;
  }

  // The bodies posted to the event API, in the order they arrived.
  std::vector<nlohmann::json> eventBodies() const {
    std::vector<nlohmann::json> bodies;
    for (const auto& request : backend_->received(LocalBackend::kEventPath)) {
      // Parses without exceptions: a body that is not JSON becomes a discarded value and keeps its
      // place, so index and count still match the requests.
      bodies.push_back(nlohmann::json::parse(request.body, nullptr, false));
    }
    return bodies;
  }

  // The graph's switch belongs to its queue.
  bool graphEnabled() {
    bool enabled = false;
    auto graph = engine_->signalGraph();
    // The block is waited for, so the captured local is set when the value is returned.
    graph->queue()->sync([&] { enabled = graph->isEnabled(); });
    return enabled;
  }

  // The log gives its new lines away when asked, so they are added to those taken earlier. The
  // result is the whole history, which lets a test count a line twice and expect the same number.
  std::vector<std::string> sessionLines() {
    auto taken = sessionLog_->take();
    lines_.insert(lines_.end(), taken.begin(), taken.end());
    return lines_;
  }

  // Declared first and so destroyed last, after the members below that may still work with files
  // in it.
  TemporaryDirectory folder_;
  // Owned jointly with the engine's store, which outlives the test.
  std::shared_ptr<ManualClock> clockOwner_ = std::make_shared<ManualClock>();
  // Shown and opened on the main queue, which the test pumps; read there only.
  std::shared_ptr<FakeUserNotices> notices_ = std::make_shared<FakeUserNotices>();
  std::shared_ptr<FakeUrlOpener> opener_ =
      std::make_shared<FakeUrlOpener>(std::set<std::string>{"https"});
  // Built on the clock above, so it has to be declared after it.
  std::shared_ptr<ManualTimerService> timersOwner_ =
      std::make_shared<ManualTimerService>(*clockOwner_);
  // Short names for the two shared objects; they must follow their owners in this list to be bound
  // to finished objects.
  ManualClock& clock_ = *clockOwner_;
  ManualTimerService& timers_ = *timersOwner_;
  std::unique_ptr<LocalBackend> backend_;
  // Works on *backend_, hence declared after it and destroyed before it.
  std::unique_ptr<LegacyTransportBackend> legacy_;
  std::shared_ptr<SessionLogLines> sessionLog_ = std::make_shared<SessionLogLines>();
  std::vector<std::string> lines_;
  // One wrapper serves all engines of a test: a configuration set on it also holds after a
  // restart, while makeEngine renews the inner downloader.
  std::shared_ptr<ConfiguredDownloader> downloader_ = std::make_shared<ConfiguredDownloader>();
  // By default the host implements zone updates alone, so tests that expect check-ins replace it.
  std::shared_ptr<RecordingHostDelegate> hostDelegate_ = std::make_shared<RecordingHostDelegate>(
      std::set<QLPLocationDelegate::Method>{QLPLocationDelegate::Method::didUpdateZoneInfo});
  std::shared_ptr<RecordingSessionDelegate> sessionDelegate_ =
      std::make_shared<RecordingSessionDelegate>();
  std::shared_ptr<QLZantheEngine> engine_;
  std::shared_ptr<FakeTelemetryUploader> telemetryUploader_;
  // Kept between feeds: after a walk a test may change place and time only, and the accuracy of
  // the last fix stays.
  Location fix_;
};

// --- Authentication ---------------------------------------------------------------------------

struct AuthenticationCase {
  // The application state at login and whether the schedule then runs; the other components are
  // enabled in both states.
  const char* name;
  SDKApplicationState applicationState;
  bool scheduleEnabled;
};

// The shared fixture is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base. The other parameterised
// fixtures below are built the same way.
class QLZantheEngineAuthenticationTest : public QLZantheEngineTest,
                                         public ::testing::WithParamInterface<AuthenticationCase> {
};

TEST_P(QLZantheEngineAuthenticationTest, BecomingAuthenticatedEnablesComponents) {
  // Set before the engine is made, so creation and login both happen in this state.
  ZantheSDKContext::shared()->setApplicationState(GetParam().applicationState);
  makeEngine(environment());
  std::vector<bool> changing;
  // The first argument, false, leaves out a call for the present value; the list then holds
  // changes only.
  auto token = engine_->authenticationStateChanging().addObserver(
      false, [&](bool, bool now) { changing.push_back(now); });

  // The negative checks before the login show that the login is what switches these parts on.
  EXPECT_FALSE(graphEnabled());
  EXPECT_EQ(engine_->triggerNotificationManager(), nullptr);
  authenticate();
  settle();

  EXPECT_TRUE(graphEnabled());
  EXPECT_TRUE(engine_->rulesEvaluator()->enabled());
  EXPECT_TRUE(engine_->fenceTracker()->enabled());
  EXPECT_TRUE(engine_->beaconCheckOutManager()->enabled());
  EXPECT_NE(engine_->triggerNotificationManager(), nullptr);
  EXPECT_EQ(engine_->schedule()->enabled(), GetParam().scheduleEnabled);
  // Every change (0 to 1, 1 to 2) is bracketed on the main queue.
  EXPECT_EQ(changing, (std::vector<bool>{true, false, true, false}));
  // The observer writes into a local vector, so it is removed before the test leaves and the
  // vector goes; TearDown's log-out would otherwise still call it.
  engine_->authenticationStateChanging().removeBlockKVObservation(token);
  EXPECT_TRUE(pumpUntil([&] { return !sessionDelegate_->messages().empty(); }));
  EXPECT_THAT(sessionDelegate_->messages(), Contains("success"));
}

INSTANTIATE_TEST_SUITE_P(
    States, QLZantheEngineAuthenticationTest,
    ::testing::Values(AuthenticationCase{"Foreground", SDKApplicationState::foreground, true},
                      AuthenticationCase{"Background", SDKApplicationState::background, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Logging out has to undo what the login set up: scheduled tasks, notification manager, signal
// graph, evaluator and beacon check-outs.
TEST_F(QLZantheEngineTest, LosingAuthenticationCancelsTasksAndDropsTheNotificationManager) {
  makeEngine(environment());
  authenticate();
  waitForRuleSet();
  engine_->schedule()->scheduleTask([] {}, clock_.now().adding(3600), "Later");
  // At least one, not exactly one, because the engine's own parts may have entries in the schedule
  // too.
  ASSERT_GE(engine_->schedule()->count(), 1u);

  engine_->logOut();
  ASSERT_TRUE(pumpUntil([&] {
    return engine_->authenticationStateProperty().get() == QLAuthenticationStateNotAuthenticated;
  }));
  settle();

  EXPECT_EQ(engine_->schedule()->count(), 0u);
  EXPECT_EQ(engine_->triggerNotificationManager(), nullptr);
  EXPECT_FALSE(graphEnabled());
  EXPECT_FALSE(engine_->rulesEvaluator()->enabled());
  EXPECT_FALSE(engine_->beaconCheckOutManager()->enabled());
}

TEST_F(QLZantheEngineTest, FailedAuthenticationTouchesNothingButTheKeepAliveRequirement) {
  makeEngine(environment());
  // Stands for work that a failed login must leave alone; the count of 1 below shows that it is
  // still there.
  engine_->schedule()->scheduleTask([] {}, clock_.now().adding(3600), "Kept");
  std::vector<std::int64_t> states;
  auto token = engine_->authenticationStateProperty().addObserver(
      false, [&](std::int64_t, std::int64_t now) { states.push_back(now); });

  // No record is served for this key, so the login cannot get through.
  engine_->authenticateWithCredentials(QLCredentials::credentialsWithApiKey("unknown-key"));
  ASSERT_TRUE(pumpUntil([&] { return !sessionDelegate_->messages().empty(); }));
  // The delegate's message and the state changes travel separately, so both are waited for before
  // comparing.
  ASSERT_TRUE(pumpUntil([&] { return states.size() >= 2; }));
  settle();

  // In progress, then back to not authenticated, without touching the authenticated value 2.
  EXPECT_EQ(states, (std::vector<std::int64_t>{1, 0}));
  EXPECT_EQ(engine_->schedule()->count(), 1u);
  EXPECT_EQ(engine_->triggerNotificationManager(), nullptr);
  EXPECT_FALSE(graphEnabled());
  EXPECT_FALSE(engine_->rulesEvaluator()->enabled());
  // Removed while `states`, which the observer refers to, still exists.
  engine_->authenticationStateProperty().removeBlockKVObservation(token);
}

// --- Endpoints that carry the API key ----------------------------------------------------------

struct EndpointCase {
  const char* name;
  // Where the global configuration is read; empty: the local backend.
  std::string globalUrl;
  // The product API the record names; empty: the local backend's.
  std::string productApiUrl;
  // When true the refusal fields below are not looked at beyond the empty log line.
  bool authenticates;
  // The error domain of the refusal: the engine's own, or the global configuration record's
  // check of its URLs.
  const char* refusedBy = QLZantheEngine::kErrorDomain;
  // The engine's log line of a refusal it makes itself.
  std::string refusalLine;
};

class QLZantheEngineEndpointTest : public QLZantheEngineTest,
                                   public ::testing::WithParamInterface<EndpointCase> {};

TEST_P(QLZantheEngineEndpointTest, OnlyHttpsOrLoopbackEndpointsReceiveTheKey) {
  const auto& c = GetParam();
  // Replaces the record that SetUp served for the same key.
  if (!c.productApiUrl.empty()) serveRecord(c.productApiUrl);
  auto env = environment();
  if (!c.globalUrl.empty()) env.globalConfigurationUrl = c.globalUrl;
  makeEngine(std::move(env));
  std::vector<std::int64_t> states;
  auto token = engine_->authenticationStateProperty().addObserver(
      false, [&](std::int64_t, std::int64_t now) { states.push_back(now); });

  // Starts before the login, because a refused configuration URL is logged as soon as the engine
  // looks at it.
  LogCapture capture;
  engine_->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(kApiKey));
  ASSERT_TRUE(pumpUntil([&] { return !sessionDelegate_->messages().empty(); }));
  const auto lines = capture.messages("QLZantheEngine");
  if (c.refusalLine.empty()) {
    EXPECT_THAT(lines, Not(Contains(HasSubstr("was refused"))));
  } else {
    EXPECT_THAT(lines, Contains(c.refusalLine));
  }
  // Waits for the state to leave 1, in progress: the delegate may have its message before the
  // final state is set.
  ASSERT_TRUE(pumpUntil([&] { return !states.empty() && states.back() != 1; }));
  engine_->authenticationStateProperty().removeBlockKVObservation(token);

  if (c.authenticates) {
    EXPECT_EQ(states.back(), QLAuthenticationStateAuthenticated);
    return;
  }
  EXPECT_EQ(states.back(), QLAuthenticationStateNotAuthenticated);
  // Matches the start of the text up to the domain, which tells a refusal of the engine's own from
  // one by the record's check.
  EXPECT_THAT(sessionDelegate_->messages(),
              Contains(HasSubstr(std::string("failed ") + c.refusedBy)));
  // The point of the refusal: no request with the key went out to the authentication path.
  EXPECT_TRUE(backend_->received(legacy_->authenticationPath()).empty());
  // No paginator is made for a product API the key may not go to.
  EXPECT_EQ(engine_->pagination(), nullptr);
}

// Each URL is refused where it is first read: the configuration URL by the engine, with a log
// line, and the product API URL by the record's own check, without one. The expected lines also
// show what is kept out of the log: the query "?key=k" is cut from the first URL, and a text that
// is no URL is named "(not a URL)" and not quoted.
INSTANTIATE_TEST_SUITE_P(
    Urls, QLZantheEngineEndpointTest,
    ::testing::Values(EndpointCase{"LoopbackHttp", "", "", true},
                      EndpointCase{"PlainHttpGlobalConfiguration",
                                   "http://config.example.com/config/?key=k", "", false,
                                   QLZantheEngine::kErrorDomain,
                                   "The global configuration URL http://config.example.com/config/"
                                   " was refused: The endpoint URL must use https (plain http only"
                                   " for a loopback host), not \"http\"."},
                      EndpointCase{"PlainHttpProductApi", "", "http://api.example.com/zantheapi-v1",
                                   false, "GlobalConfigUrl"},
                      EndpointCase{"NotAUrl", "config here", "", false,
                                   QLZantheEngine::kErrorDomain,
                                   "The global configuration URL (not a URL) was refused: The "
                                   "endpoint is not a valid URL."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLZantheEngineTest, TheApiKeyStaysInTheSecretStoreAndOutOfTheSessionLog) {
  auto env = environment();
  // A store of the test's own, so that it can be read from outside after the engine wrote to it.
  auto secrets = std::make_shared<FakeSecretStore>();
  env.secretStore = secrets;
  makeEngine(std::move(env));
  authenticate();
  waitForRuleSet();
  EXPECT_EQ(engine_->credentials().value().apiKey, kApiKey);
  // Reads through a second Keychain over the same store, which shows that the key was really
  // stored and not just remembered by the engine.
  EXPECT_EQ(Keychain(secrets).get(KeychainKeys::apiKey), kApiKey);
  EXPECT_THAT(sessionLines(), Each(Not(HasSubstr(kApiKey))));
}

// --- Device configuration ----------------------------------------------------------------------

struct DeviceConfigurationCase {
  // A configuration's trigger engine text and logging switch, with the engine that should be in
  // the store afterwards.
  const char* name;
  std::optional<std::string> triggerEngine;
  bool applicationLogging;
  TriggerEngine stored;
};

class QLZantheEngineDeviceConfigurationTest
    : public QLZantheEngineTest,
      public ::testing::WithParamInterface<DeviceConfigurationCase> {};

TEST_P(QLZantheEngineDeviceConfigurationTest, TheTriggerEngineTextChoosesTheStoredEngine) {
  const auto& c = GetParam();
  // Starts from off, so a true below can come only from the served configuration.
  QLSessionLogger::setSDKLoggingEnabled(false);
  // The downloader takes its copy at the time of the download, so the fields are filled in before
  // the login.
  downloader_->configuration = QLDeviceConfiguration{};
  downloader_->configuration->triggerEngine = c.triggerEngine;
  downloader_->configuration->applicationLoggingEnabled = c.applicationLogging;
  downloader_->configuration->filteringEnabled = true;
  makeEngine(environment());
  authenticate();
  waitForRuleSet();

  // The store answers through a callback on another queue; the promise carries the result to this
  // thread.
  std::promise<std::expected<ZantheSDKConfiguration, Error>> stored;
  engine_->dataController().getSDKConfiguration(
      [&](auto result) { stored.set_value(std::move(result)); });
  // Blocks without pumping the main queue, so the callback must not depend on it.
  const auto configuration = stored.get_future().get();
  ASSERT_TRUE(configuration.has_value()) << configuration.error().localizedDescription;
  EXPECT_EQ(configuration->triggerEngine(), c.stored);
  EXPECT_EQ(QLSessionLogger::isSDKLoggingEnabled(), c.applicationLogging);
  EXPECT_TRUE(engine_->filteringEnabled().get());
  EXPECT_EQ(engine_->deviceConfiguration().triggerEngine, c.triggerEngine);
  QLSessionLogger::setSDKLoggingEnabled(false);
}

// Just the text "QL" selects the ql engine; another text and no text at all both lead to native.
// Logging varies beside it to show that the two settings do not influence each other.
INSTANTIATE_TEST_SUITE_P(
    Texts, QLZantheEngineDeviceConfigurationTest,
    ::testing::Values(DeviceConfigurationCase{"QL", "QL", true, TriggerEngine::ql},
                      DeviceConfigurationCase{"Empty", "", false, TriggerEngine::native},
                      DeviceConfigurationCase{"Other", "X", true, TriggerEngine::native},
                      DeviceConfigurationCase{"Absent", std::nullopt, false,
                                              TriggerEngine::native}),
    [](const auto& info) { return std::string(info.param.name); });

// The downloader has no configuration here, so the rule set comes alone and nothing may switch
// logging on.
TEST_F(QLZantheEngineTest, SessionLoggingStaysOffWithoutADeviceConfiguration) {
  QLSessionLogger::setSDKLoggingEnabled(false);
  makeEngine(environment());
  authenticate();
  waitForRuleSet();
  EXPECT_FALSE(QLSessionLogger::isSDKLoggingEnabled());
}

// --- Rule sets ---------------------------------------------------------------------------------

TEST_F(QLZantheEngineTest, ARuleSetEndsWithOneLineAndLosingItWritesNone) {
  downloader_->configuration = QLDeviceConfiguration{.applicationLoggingEnabled = true};
  makeEngine(environment());
  authenticate();
  waitForRuleSet();
  // Matches by prefix up to the bar, so the rest of the line may vary.
  const auto isEnd = [](const std::string& line) { return line.starts_with("SDK_Ruleset_End |"); };
  // Exactly one, even for the empty rule set that SetUp serves.
  EXPECT_EQ(std::ranges::count_if(sessionLines(), isEnd), 1);

  engine_->logOut();
  ASSERT_TRUE(pumpUntil([&] { return engine_->ruleSetProvider()->currentRuleSet() == nullptr; }));
  settle();
  // sessionLines returns all lines so far, so an end line written by the log-out would make this
  // 2.
  EXPECT_EQ(std::ranges::count_if(sessionLines(), isEnd), 1);
  EXPECT_EQ(engine_->ruleSetForZone("any"), nullptr);
  EXPECT_EQ(engine_->rulesEvaluator()->ruleSet(), nullptr);
  // Ranges that are unset and ranges that are empty both count as nothing watched.
  EXPECT_EQ(engine_->beaconSensor()
                ->monitoredBeaconRanges()
                .get()
                .value_or(QLPBeaconSensor::BeaconRanges::value_type{})
                .size(),
            0u);
}

TEST_F(QLZantheEngineTest, TrackersGetANewRuleSetOnlyAfterTheirCheckOutManagersLetGo) {
  makeEngine(environment());
  // No shape is needed: the fence serves only as something the check-out manager holds.
  auto oldFence = std::make_shared<QLRuleFence>("old-fence", "Old", 0, nullptr);
  // Both managers get an open check-in before the login, so that there is something to let go of
  // when the new rule set comes.
  engine_->fenceCheckOutManager()->addPendingCheckOut(
      QLPendingCheckIn{.checkInId = "c-1",
                       .fence = oldFence,
                       .zoneId = "z",
                       .zoneName = "Z",
                       .entryTimestamp = clock_.now()});
  auto oldBeacon = std::make_shared<QLBeacon>("old-beacon", "Old", "uuid", 1, 2);
  engine_->beaconCheckOutManager()->addPendingCheckOut(QLPendingBeaconCheckIn{
      .checkInId = "c-2", .beacon = oldBeacon, .entryTimestamp = clock_.now()});
  // One number for each time a tracker's watch list changes: the check-ins its manager still held
  // at that moment. A 1 among them would mean that the tracker got the new set too early.
  std::vector<std::size_t> fenceCheckInsSeen;
  std::vector<std::size_t> beaconCheckInsSeen;
  auto fences =
      engine_->nativeFenceTracker()->monitoredFences().addObserver(false, [&](auto&, auto&) {
        // Read inside the notification, while the change is going on; after the hand-over the
        // count would be 0 in either order.
        fenceCheckInsSeen.push_back(engine_->fenceCheckOutManager()->checkIns().size());
      });
  auto beacons =
      engine_->beaconSensor()->monitoredBeaconRanges().addObserver(false, [&](auto&, auto&) {
        beaconCheckInsSeen.push_back(engine_->beaconCheckOutManager()->checkIns().size());
      });

  authenticate();
  waitForRuleSet();

  // Each() also passes on an empty list, so these two assertions make sure that the observers were
  // called at all.
  ASSERT_FALSE(fenceCheckInsSeen.empty());
  ASSERT_FALSE(beaconCheckInsSeen.empty());
  EXPECT_THAT(fenceCheckInsSeen, Each(0u));
  EXPECT_THAT(beaconCheckInsSeen, Each(0u));
  // The observers refer to local vectors and must go before them.
  engine_->nativeFenceTracker()->monitoredFences().removeBlockKVObservation(fences);
  engine_->beaconSensor()->monitoredBeaconRanges().removeBlockKVObservation(beacons);
}

struct ZoneInfoCase {
  // Whether the host implements the zone update call, and how many calls it should then get.
  const char* name;
  bool implemented;
  int updates;
};

class QLZantheEngineZoneInfoTest : public QLZantheEngineTest,
                                   public ::testing::WithParamInterface<ZoneInfoCase> {};

TEST_P(QLZantheEngineZoneInfoTest, ZoneInfosGoOnlyToADelegateThatWantsThem) {
  std::set<QLPLocationDelegate::Method> implemented;
  if (GetParam().implemented) implemented.insert(QLPLocationDelegate::Method::didUpdateZoneInfo);
  // The delegate is replaced before makeEngine, which hands it to the engine.
  hostDelegate_ = std::make_shared<RecordingHostDelegate>(implemented);
  makeEngine(environment());
  authenticate();
  waitForRuleSet();
  // An exact count: one rule set gives one update, and none if respondsTo says no.
  EXPECT_EQ(hostDelegate_->zoneInfoUpdates.load(), GetParam().updates);
}

TEST_F(QLZantheEngineTest, AWalkThroughAZoneFenceChecksInAndOutAndPostsBoth) {
  auto simulator = startInTheYard();
  // Switched on after the start, so the uploaded events are those of the walk and not of the
  // login.
  captureTelemetry();
  ASSERT_NE(engine_->ruleSetForZone("zone-1"), nullptr);
  EXPECT_EQ(engine_->ruleSetForZone("zone-2"), nullptr);
  const auto zones = engine_->zoneInfos();
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones.begin()->name, "Yard zone");
  EXPECT_EQ(zones.begin()->fences.size(), 1u);

  walkIn(*simulator);
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-1/Yard"}));
  // The check-in reaches the event API once.
  EXPECT_TRUE(pumpUntil([&] { return !backend_->received(LocalBackend::kEventPath).empty(); }));
  // Waiting for the first post shows that it came; settling and counting again shows that no
  // second one followed. The check-out below is checked in the same way.
  settle();
  EXPECT_EQ(backend_->received(LocalBackend::kEventPath).size(), 1u);

  walkOut(*simulator);
  EXPECT_EQ(hostDelegate_->checkOuts(), (std::vector<std::string>{"zone-1/Yard"}));
  EXPECT_TRUE(pumpUntil([&] { return backend_->received(LocalBackend::kEventPath).size() >= 2; }));
  settle();
  EXPECT_EQ(backend_->received(LocalBackend::kEventPath).size(), 2u);
  EXPECT_THAT(telemetryTypes(), Contains("zoneCheckedOutFromFence"));
}

// The host's notices and opener given in the environment are what a zone rule's message and URL
// actions reach; the application's name in the URL's notification comes from the host
// information.
TEST_F(QLZantheEngineTest, AZoneRulesMessageAndUrlReachTheHostsNoticesAndOpener) {
  // The same Url value is handed to the action and compared with what the opener got.
  const Url offers = *Url::parse("https://example.org/offers");
  auto ruleSet = yardRuleSet();
  auto welcome = std::make_shared<QLMessageAction>("message-1");
  welcome->setTitle("Welcome");
  welcome->setMessage("to the yard");
  auto open = std::make_shared<QLURLAction>("url-1");
  open->setUrl(offers);
  // Added to the rule before startInTheYard serves the set, so that the engine receives them with
  // the download, behind the check-in action.
  ruleSet->rules()[0]->actions().items().push_back(welcome);
  ruleSet->rules()[0]->actions().items().push_back(open);
  auto simulator = startInTheYard(ruleSet);

  walkIn(*simulator);
  // Alert and URL are waited for together, as they reach the host separately.
  ASSERT_TRUE(pumpUntil([&] { return !notices_->alerts.empty() && !opener_->opened.empty(); }));
  settle();
  EXPECT_EQ(notices_->alerts,
            (std::vector<std::pair<std::string, std::string>>{{"Welcome", "to the yard"}}));
  EXPECT_EQ(opener_->opened, std::vector<Url>{offers});
  // The application is on screen, so the message is an alert and must not appear as a local
  // notification as well.
  EXPECT_TRUE(notices_->notifications.empty());
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-1/Yard"}));
}

// A host that gives no notices still learns what would have been shown: each notice becomes a line
// of the engine's log: an alert while the application is on screen.
TEST_F(QLZantheEngineTest, WithoutTheHostsNoticesAMessageBecomesALogLine) {
  // Cleared before startInTheYard, because environment() copies both pointers into the engine's
  // environment.
  notices_ = nullptr;
  opener_ = nullptr;
  LogCapture capture;
  auto ruleSet = yardRuleSet();
  auto welcome = std::make_shared<QLMessageAction>("message-1");
  welcome->setTitle("Welcome");
  welcome->setMessage("to the yard");
  auto open = std::make_shared<QLURLAction>("url-1");
  open->setUrlText("https://example.org/offers");
  ruleSet->rules()[0]->actions().items().push_back(welcome);
  ruleSet->rules()[0]->actions().items().push_back(open);
  auto simulator = startInTheYard(ruleSet);

  walkIn(*simulator);
  const auto shown = [&] {
    // Counts whole lines equal to this text, so a repeated alert would show as 2.
    return std::ranges::count(capture.messages("QLZantheEngine"), "Alert: Welcome: to the yard");
  };
  ASSERT_TRUE(pumpUntil([&] { return shown() > 0; }));
  settle();
  EXPECT_EQ(shown(), 1);

  // In the background, as the context says, the message becomes a local notification, and so
  // does the URL, under the application's name.
  ZantheSDKContext::shared()->setApplicationState(SDKApplicationState::background);
  // Ends the open visit; without a check-out the return below would not be a new check-in and the
  // actions would not run again.
  walkOut(*simulator);
  // Accuracy is still the 10 m that walkOut set, so place and time are enough for a good fix.
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  const auto notified = [&] {
    return std::ranges::count(capture.messages("QLZantheEngine"),
                              "Local notification: Welcome - to the yard");
  };
  const auto kept = [&] {
    // The line names the link's scheme and leaves its address out.
    return std::ranges::count(capture.messages("QLZantheEngine"),
                              "Local notification: Yard Guide has opened a webpage [https link]");
  };
  ASSERT_TRUE(pumpUntil([&] { return notified() > 0 && kept() > 0; }));
  settle();
  EXPECT_EQ(notified(), 1);
  EXPECT_EQ(kept(), 1);
  // Still the one alert of the first visit: the second message went to the notification line
  // alone.
  EXPECT_EQ(shown(), 1);
}

// A check-out's report carries the platform's last heading, which reaches the engine's heading
// sensor while somebody (here as the host's heading start would) has it running.
TEST_F(QLZantheEngineTest, ACheckOutReportCarriesTheLastHeading) {
  auto simulator = startInTheYard();
  captureTelemetry();
  // Holds the heading sensor enabled until it is released at the end; no rule here needs headings,
  // so nothing else would switch it on.
  auto headings = engine_->headingSensor()->requireEnablement();
  deliverFix();  // the platform's heading updates start
  walkIn(*simulator);
  // Magnetic and true heading differ, so a report that mixed up the two fields would fail.
  simulator->feedHeading(Heading{.magneticHeading = 123, .trueHeading = 125, .headingAccuracy = 4});
  // The heading must have reached the sensor before the walk out, or the report could be made
  // without it.
  ASSERT_TRUE(pumpUntil([&] { return engine_->headingSensor()->heading().get().has_value(); }));
  walkOut(*simulator);
  Telemetry::shared()->flushAllWaiting(kWait);
  std::optional<nlohmann::ordered_json> report;
  // Read after the flush; the payload is copied out, and a later event of the same type would
  // replace it.
  for (const auto& event : telemetryUploader_->events()) {
    if (event.at("eventType") == "zoneCheckedOutFromFence") report = event.at("payload");
  }
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->at("magneticHeading"), 123.0);
  EXPECT_EQ(report->at("trueHeading"), 125.0);
  EXPECT_EQ(report->at("headingAccuracy"), 4.0);
  // Gives back the requirement taken above, so the sensor is not held beyond the test.
  engine_->headingSensor()->releaseRequirement(headings);
}

// --- What decides a check-in and a check-out ---------------------------------------------------

// The yard fence is a high-accuracy one: the tracker of the trigger engine in force judges whether
// a fix is accurate enough for it, and a fix too coarse leaves the next one at the same place to be
// judged.
struct FixAccuracyCase {
  const char* name;
  bool native;      // the native engine, else the default one
  double accuracy;  // metres, of the first fix in the yard
  bool checksIn;
};

class QLZantheEngineFixAccuracyTest : public QLZantheEngineTest,
                                      public ::testing::WithParamInterface<FixAccuracyCase> {};

TEST_P(QLZantheEngineFixAccuracyTest, AFenceIsCheckedIntoOnlyFromAFixAccurateEnoughForIt) {
  const auto& c = GetParam();
  auto simulator = startInTheYard();
  if (c.native) {
    // 1 is the raw value of the native engine, as the assertion below confirms.
    engine_->setLocationEngineTo(1);
    settle();
    ASSERT_EQ(ZantheSDKContext::shared()->triggerEngine(), TriggerEngine::native);
  }
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.horizontalAccuracy = c.accuracy;
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  deliverFix();
  settle();
  // Settled before counting, so a 0 means that the fix was judged and turned down, not that it was
  // still under way.
  EXPECT_EQ(hostDelegate_->checkIns().size(), c.checksIn ? 1u : 0u);
  // A fine fix where the device stands checks in now.
  clock_.advance(5);
  // After a refused fix this one must check in. After an accepted one the visit is open already,
  // so the list must stay at a single entry.
  walkIn(*simulator);
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-1/Yard"}));
}

// Two fixes on either side of each engine's bound: the default engine takes 10 m and turns down
// 100 m, the native one takes 90 m and turns down 120 m.
INSTANTIATE_TEST_SUITE_P(
    Fixes, QLZantheEngineFixAccuracyTest,
    ::testing::Values(FixAccuracyCase{"GpsGrade", false, 10, true},
                      FixAccuracyCase{"CoarserThanTheTriggerAccuracy", false, 100, false},
                      FixAccuracyCase{"NativeWithinItsBound", true, 90, true},
                      FixAccuracyCase{"NativeCoarserThanItsBound", true, 120, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A device at rest on the yard fence's edge: GPS noise puts fix after fix inside and outside. The
// fence is checked into once, and the zone's message shown once, while the visit stays open.
TEST_F(QLZantheEngineTest, ANoisyDeviceOnAFencesEdgeShowsTheZonesMessageOncePerCheckIn) {
  // Filled before the start, since the configuration travels with the first rule-set answer.
  downloader_->configuration = QLDeviceConfiguration{};
  downloader_->configuration->triggerEngine = "QL";
  auto ruleSet = yardRuleSet();
  auto welcome = std::make_shared<QLMessageAction>("message-1");
  welcome->setTitle("Welcome");
  welcome->setMessage("to the yard");
  ruleSet->rules()[0]->actions().items().push_back(welcome);
  auto simulator = startInTheYard(ruleSet);
  // Metres in one degree of longitude at this latitude: 111195 m at the equator times cos(52.52°),
  // about 0.608, gives about 67660 m. Dividing by it turns a distance to the east into degrees.
  const double metresPerDegree = 6371000.0 * M_PI / 180.0 * std::cos(kYardLat * M_PI / 180.0);
  for (int i = 0; i < 20; ++i) {
    clock_.advance(10);
    // Even rounds lie 97 m from the centre, 3 m inside the edge, and odd ones 103 m, 3 m outside.
    // Both are well within the 10 m accuracy of the fix.
    fix_.coordinate = {kYardLat, kYardLon + (i % 2 == 0 ? 97.0 : 103.0) / metresPerDegree};
    fix_.horizontalAccuracy = 10;
    fix_.timestamp = clock_.now();
    simulator->feedLocation(fix_);
    deliverFix();
  }
  settle();
  // Twenty fixes, ten of them inside, and still one check-in: 3 m beyond the edge is far less than
  // the 50 m that a check-out takes by default.
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-1/Yard"}));
  EXPECT_TRUE(hostDelegate_->checkOuts().empty());
  EXPECT_EQ(notices_->alerts,
            (std::vector<std::pair<std::string, std::string>>{{"Welcome", "to the yard"}}));
}

// The device configuration's check-out distance decides how far from the fence the device must be
// for the check-out.
struct CheckOutDistanceCase {
  const char* name;
  std::optional<double> checkoutDistanceAccuracy;  // metres; none: the default 50 m
  std::vector<double> steps;                       // metres east of the yard fence's edge
  std::size_t checkedOutAt;                        // index into steps
};

class QLZantheEngineCheckOutDistanceTest
    : public QLZantheEngineTest,
      public ::testing::WithParamInterface<CheckOutDistanceCase> {};

TEST_P(QLZantheEngineCheckOutDistanceTest, TheConfiguredDistanceDecidesWhereTheCheckOutHappens) {
  const auto& c = GetParam();
  downloader_->configuration = QLDeviceConfiguration{};
  downloader_->configuration->triggerEngine = "QL";
  // An empty optional is passed on as it is, which leaves the engine at its default.
  downloader_->configuration->checkoutDistanceAccuracy = c.checkoutDistanceAccuracy;
  auto simulator = startInTheYard();
  walkIn(*simulator);
  const double metresPerDegree = 6371000.0 * M_PI / 180.0 * std::cos(kYardLat * M_PI / 180.0);
  for (std::size_t step = 0; step < c.steps.size(); ++step) {
    // Enough fixes there for the window of the check-out manager to hold only them.
    for (std::size_t i = 0; i < QLRuleFenceCheckOutManager::kEvaluationWindow + 1; ++i) {
      clock_.advance(30);
      // Steps count from the edge, the fix from the centre, so the radius of 100 m is added: step
      // 40 is 140 m from the centre, or about 0.0021 degrees.
      fix_.coordinate = {kYardLat, kYardLon + (100.0 + c.steps[step]) / metresPerDegree};
      fix_.horizontalAccuracy = 10;
      fix_.timestamp = clock_.now();
      simulator->feedLocation(fix_);
      deliverFix();
    }
    settle();
    // Compared after each step, so a check-out that comes too early fails as well as a missing
    // one. The list keeps its entry, so later steps expect 1 again.
    EXPECT_EQ(hostDelegate_->checkOuts().size(), step >= c.checkedOutAt ? 1u : 0u)
        << c.steps[step] << " m from the fence";
  }
}

// By default 40 m is below 50 m and keeps the visit open, and 300 m ends it. With 500 m
// configured, 300 m is still too near, and the check-out comes at 700 m.
INSTANTIATE_TEST_SUITE_P(
    Distances, QLZantheEngineCheckOutDistanceTest,
    ::testing::Values(CheckOutDistanceCase{"Default", std::nullopt, {40, 300}, 1},
                      CheckOutDistanceCase{"Configured", 500, {40, 300, 700}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine requires the trackers while authenticated (the native one only under the native
// engine); each holds the sensors it needs while required.
TEST_F(QLZantheEngineTest, TheTrackersHoldTheirSensorsWhileTheEngineRequiresThem) {
  auto simulator = startInTheYard();
  // The objects are fetched once and kept, so that the same ones can be asked again after the
  // switch and after the log-out.
  const auto fenceTracker = engine_->fenceTracker();
  const auto beaconTracker = engine_->beaconTracker();
  const auto nativeTracker = engine_->nativeFenceTracker();
  const auto location = engine_->locationSensor();
  const auto regions = engine_->regionMonitoringSensor();
  // hasRequirement is asked with the tracker's own token, which shows who holds the sensor and not
  // merely that it is on.
  EXPECT_TRUE(location->hasRequirement(fenceTracker->locationSensorRequirementToken()));
  EXPECT_TRUE(location->hasRequirement(beaconTracker->locationSensorRequirementToken()));
  EXPECT_TRUE(
      engine_->beaconSensor()->hasRequirement(beaconTracker->beaconSensorRequirementToken()));
  EXPECT_TRUE(engine_->beaconSensor()->enabled());
  // Under the default engine the native tracker rests, and so nobody needs region monitoring.
  EXPECT_FALSE(nativeTracker->enabled());
  EXPECT_FALSE(regions->enabled());

  // The native tracker takes region monitoring and location when it is required; the other
  // trackers keep theirs.
  engine_->setLocationEngineTo(rawValue(TriggerEngine::native));
  settle();
  EXPECT_TRUE(regions->hasRequirement(nativeTracker->regionMonitoringSensorRequirementToken()));
  EXPECT_TRUE(location->hasRequirement(nativeTracker->locationSensorRequirementToken()));
  EXPECT_TRUE(regions->enabled());
  // A new rule set switches the sensor off while it is handed over, and on again after.
  legacy_->serveRuleSet(yardRuleSet("zone-3"));
  // Another zone ID marks the new set, so the wait below cannot end on the old one.
  engine_->ruleSetProvider()->refreshRuleSet();
  ASSERT_TRUE(pumpUntil([&] { return engine_->ruleSetForZone("zone-3") != nullptr; }));
  settle();
  EXPECT_TRUE(regions->enabled());

  engine_->setLocationEngineTo(rawValue(TriggerEngine::ql));
  settle();
  EXPECT_FALSE(nativeTracker->enabled());
  // A null token means that the requirement was given back, the counterpart of the hasRequirement
  // checks above.
  EXPECT_EQ(nativeTracker->regionMonitoringSensorRequirementToken(), nullptr);
  EXPECT_FALSE(regions->enabled());

  engine_->logOut();
  ASSERT_TRUE(pumpUntil([&] {
    return engine_->authenticationStateProperty().get() == QLAuthenticationStateNotAuthenticated;
  }));
  settle();
  // The log-out drops the engine's requirement on the trackers, and each tracker in turn lets go
  // of its sensors.
  EXPECT_FALSE(fenceTracker->enabled());
  EXPECT_FALSE(beaconTracker->enabled());
  EXPECT_EQ(fenceTracker->locationSensorRequirementToken(), nullptr);
  EXPECT_EQ(beaconTracker->locationSensorRequirementToken(), nullptr);
  EXPECT_EQ(beaconTracker->beaconSensorRequirementToken(), nullptr);
  EXPECT_FALSE(engine_->beaconSensor()->enabled());
}

TEST_F(QLZantheEngineTest, TheHostsMetadataTravelsWithEachNotificationAsSetAtItsPost) {
  auto simulator = startInTheYard();
  QLZantheEngineAdapter adapter(engine_);
  adapter.setCustomEventMetaData({{"tier", "gold"}, {"store", "12"}});
  walkIn(*simulator);
  // The first post must have arrived before the metadata changes, or the check-in might go out
  // with the later values.
  ASSERT_TRUE(pumpUntil([&] { return eventBodies().size() == 1; }));
  adapter.setCustomEventMetaData({{"tier", "silver"}});
  walkOut(*simulator);
  ASSERT_TRUE(pumpUntil([&] { return eventBodies().size() == 2; }));

  auto bodies = eventBodies();
  EXPECT_EQ(bodies[0]["appInfo"]["customEventMetaData"],
            (nlohmann::json{{"tier", "gold"}, {"store", "12"}}));
  // The second call replaces the whole set: "store" is gone, not kept from the first one.
  EXPECT_EQ(bodies[1]["appInfo"]["customEventMetaData"], (nlohmann::json{{"tier", "silver"}}));
}

TEST_F(QLZantheEngineTest, ARangedBeaconChecksInAndOutAndPostsBoth) {
  legacy_->serveRuleSet(doorRuleSet());
  // On before the login; the beacon's check-out event is looked for at the end.
  captureTelemetry();
  auto env = environment();
  auto simulator = std::static_pointer_cast<LocationSimulator>(env.locationManager);
  makeEngine(std::move(env));
  authenticate();
  waitForRuleSet();
  // The device needs a place before the beacon tracker chooses which beacons to watch; the
  // assertion on the ranges below depends on this fix.
  Location fix;
  fix.coordinate = {kYardLat, kYardLon};
  fix.horizontalAccuracy = 10;
  fix.timestamp = clock_.now();
  simulator->feedLocation(fix);
  deliverFix();
  const auto ranges = engine_->beaconSensor()->monitoredBeaconRanges().get();
  ASSERT_TRUE(ranges && !ranges->empty());

  // UUID, major and minor equal those of the rule's beacon, and the nearest proximity leaves no
  // doubt about the range.
  const RangedBeacon door{.proximityUuid = *Uuid::fromString(kDoorBeaconUuid),
                          .major = 1,
                          .minor = 7,
                          .proximity = Proximity::immediate};
  // The first sighting enters the beacon's region, which starts ranging; the next round ranges it.
  sight(*simulator, {door});
  sight(*simulator, {door});
  ASSERT_TRUE(pumpUntil([&] { return eventBodies().size() == 1; }));

  // Two minutes pass, then two rounds without the beacon, which the engine takes as the beacon
  // lost.
  clock_.advance(120);
  sight(*simulator, {});
  sight(*simulator, {});
  ASSERT_TRUE(pumpUntil([&] { return eventBodies().size() == 2; }));
  settle();
  auto bodies = eventBodies();
  ASSERT_EQ(bodies.size(), 2u);
  // The shared chain ID is what ties the check-out to its check-in for the backend.
  EXPECT_EQ(bodies[0]["triggerChainId"], bodies[1]["triggerChainId"]);
  EXPECT_THAT(telemetryTypes(), Contains("zoneCheckedOutFromBeacon"));
}

// Every tracker hears that a zone was switched off, the beacon tracker too: the zone's beacon
// leaves the sensor's watch at once, not at the device's next long move, and comes back when the
// zone is switched on again.
TEST_F(QLZantheEngineTest, ADisabledBeaconZoneIsNotWatchedUntilEnabledAgain) {
  legacy_->serveRuleSet(doorRuleSet());
  auto env = environment();
  auto simulator = std::static_pointer_cast<LocationSimulator>(env.locationManager);
  makeEngine(std::move(env));
  authenticate();
  waitForRuleSet();
  // As in the walk test for beacons, a first fix is needed before a beacon is watched.
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.horizontalAccuracy = 10;
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  deliverFix();
  const auto watched = [&] {
    // An unset list counts as nothing watched, like an empty one.
    const auto ranges = engine_->beaconSensor()->monitoredBeaconRanges().get();
    return ranges ? ranges->size() : 0u;
  };
  ASSERT_EQ(watched(), 1u);
  // First disabled, then enabled again on the same engine, so the second round starts from the
  // state the first one left.
  for (const bool disabled : {true, false}) {
    engine_->rulesEvaluator()->modifySuppressionOfZone("zone-2", disabled,
                                                       QLSuppressionReason::host);
    // The change hops onto the engine queue, and the tracker's refresh once more.
    settle();
    settle();
    EXPECT_EQ(watched(), disabled ? 0u : 1u) << (disabled ? "disabled" : "enabled again");
  }
}

TEST_F(QLZantheEngineTest, ACheckInTheBackendRefusedIsPostedAgainByTheNextProcess) {
  // The first post is answered with 503; the list has no further entry, and later posts get the
  // usual answer.
  backend_->script(LocalBackend::kEventPath, {{.status = 503}});
  auto simulator = startInTheYard();
  walkIn(*simulator);
  ASSERT_TRUE(pumpUntil([&] { return eventBodies().size() == 1; }));
  settle();
  // The engine goes without a log-out, as when the process ends, so the check-in that was not
  // accepted stays in the store.
  engine_.reset();
  settle();

  // A new engine on the same folder. No fix is fed to it, so the second post can come only from
  // the stored check-in.
  makeEngine(environment());
  authenticate();
  ASSERT_TRUE(pumpUntil([&] { return eventBodies().size() == 2; }));
  settle();
  auto bodies = eventBodies();
  ASSERT_EQ(bodies.size(), 2u);
  // Same chain and type, so the backend can tell a repeated notification from a new visit.
  EXPECT_EQ(bodies[1]["triggerChainId"], bodies[0]["triggerChainId"]);
  EXPECT_EQ(bodies[1]["notificationType"], bodies[0]["notificationType"]);
  // Delivered now: a further process has nothing to post.
  engine_.reset();
  settle();
  makeEngine(environment());
  authenticate();
  // Two rounds: the first lets the store's answer reach the engine, the second covers what the
  // engine then asks of the store. Only after that does an unchanged count mean that nothing was
  // left to post.
  drainStore();
  drainStore();
  EXPECT_EQ(eventBodies().size(), 2u);
}

TEST_F(QLZantheEngineTest, TheRegionMonitoringSensorDrawsTheNativeTrackersFencesAroundEachFix) {
  auto simulator = startInTheYard();
  // Region monitoring is used by the native tracker alone, hence the switch before the walk.
  engine_->setLocationEngineTo(1);
  settle();
  ASSERT_EQ(ZantheSDKContext::shared()->triggerEngine(), TriggerEngine::native);
  walkIn(*simulator);
  engine_->monitorRegionAndStartSignificantLocationService();
  deliverFix();
  // Looks up a circular region by its identifier; the optional stays empty while the platform does
  // not watch one.
  const auto circle = [&](const std::string& identifier) -> std::optional<CircularRegion> {
    for (const auto& region : simulator->monitoredRegions()) {
      // A watched region is either circular or a beacon region; for a beacon region get_if gives
      // null and it is passed over.
      const auto* found = std::get_if<CircularRegion>(&region);
      if (found && found->identifier == identifier) return *found;
    }
    return std::nullopt;
  };
  // The tracker's fences appear on the platform under the framework's prefix and the fence ID.
  const std::string fenceRegion = ZantheSDKConstants::quillonRegionMonitoringPrefix() + "fence-1";
  ASSERT_TRUE(pumpUntil([&] { return circle(fenceRegion).has_value(); }));
  const auto deviceRegion = ZantheSDKConstants::quillonDeviceExitRegionIdentifier();
  ASSERT_TRUE(pumpUntil([&] { return circle(deviceRegion).has_value(); }));
  // Compared within a millionth of a degree, less than 10 cm here.
  EXPECT_NEAR(circle(deviceRegion)->center.longitude, kYardLon, 1e-6);

  // Two kilometres east: the device region is drawn again around the new fix.
  clock_.advance(60);
  // 0.03 degrees of longitude are about 2030 m at this latitude.
  fix_.coordinate = {kYardLat, kYardLon + 0.03};
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  deliverFix();
  EXPECT_TRUE(pumpUntil([&] {
    // The old region may be gone before the new one is drawn, so an empty result just means
    // waiting on.
    const auto drawn = circle(deviceRegion);
    return drawn && std::abs(drawn->center.longitude - (kYardLon + 0.03)) < 1e-6;
  }));
}

// --- Suppression after a restart ------------------------------------------------------------

struct RestartSuppressionCase {
  const char* name;
  // How long a check-in keeps the zone quiet, against the time that passes between the two
  // engines.
  double suppressionSeconds;  // of the zone's check-in
  double secondsBeforeRestart;
  bool disabledByHost;
  bool suppressedAfterRestart;
};

class QLZantheEngineRestartSuppressionTest
    : public QLZantheEngineTest,
      public ::testing::WithParamInterface<RestartSuppressionCase> {};

TEST_P(QLZantheEngineRestartSuppressionTest, AStoredQuietWindowOrDisabledZoneOutlivesTheProcess) {
  const auto& c = GetParam();
  // Has the form of a UUID because insertDisabledZone takes one; the short "zone-1" of the other
  // tests could not be turned into it.
  const std::string zoneId = "6a1f0c4e-2b7d-4e59-9c1a-3d2e8f7b5a10";
  auto simulator = startInTheYard(yardRuleSet(zoneId, c.suppressionSeconds));
  walkIn(*simulator);
  if (c.disabledByHost) {
    // Waits until the store has answered, so that the disabled zone is written before the engine
    // goes.
    std::promise<void> stored;
    engine_->dataController().insertDisabledZone(*Uuid::fromString(zoneId),
                                                 [&](auto) { stored.set_value(); });
    stored.get_future().wait();
  }
  // The check-in's quiet window must be in the store before the engine is released, as nothing
  // else is handed over to the next one.
  drainStore();
  // The process ends without logging out; a new one starts on the same data folder.
  engine_.reset();
  settle();
  // Time passes while no engine runs; the next one sees it because both use the same clock.
  clock_.advance(c.secondsBeforeRestart);
  makeEngine(environment());
  authenticate();
  waitForRuleSet();
  // The stored rule set comes first, then the downloaded one: each new set's rule is asked.
  const auto zoneRuleEvaluated = [&] {
    // Asked anew at each call, since the set may have been replaced between two calls.
    const auto rules = engine_->ruleSetForZone(zoneId);
    EXPECT_NE(rules, nullptr);
    // With no rule to ask, the answer is "evaluated", so a missing rule cannot be mistaken for a
    // suppressed one.
    return !rules || rules->rules().empty() ||
           engine_->rulesEvaluator()->shouldEvaluateRule(*rules->rules().front());
  };
  if (c.suppressedAfterRestart) {
    // What the store knows arrives some time after the rules, so a suppression is waited for.
    EXPECT_TRUE(pumpUntil([&] { return !zoneRuleEvaluated(); }));
  } else {
    // The opposite cannot be waited for: the store gets its chance to bring a suppression, and
    // only then is the rule asked.
    drainStore();
    EXPECT_TRUE(zoneRuleEvaluated());
  }
}

// With a window of 600 s a restart after 300 s lies inside it and one after 660 s lies past it. A
// zone disabled by the host stays quiet without any window.
INSTANTIATE_TEST_SUITE_P(
    Cases, QLZantheEngineRestartSuppressionTest,
    ::testing::Values(RestartSuppressionCase{"InsideTheWindow", 600, 300, false, true},
                      RestartSuppressionCase{"AfterTheWindow", 600, 660, false, false},
                      RestartSuppressionCase{"NoWindow", 0, 0, false, false},
                      RestartSuppressionCase{"DisabledByTheHost", 0, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Delegates, QLZantheEngineZoneInfoTest,
                         ::testing::Values(ZoneInfoCase{"Implemented", true, 1},
                                           ZoneInfoCase{"NotImplemented", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Sensors the rules need ---------------------------------------------------------------------

TEST_F(QLZantheEngineTest, HeadingAndBatteryRulesHoldTheirSensorsWhileAuthenticated) {
  // A composite inside a composite, so the needed sensors have to be found below the top level of
  // the filter.
  legacy_->serveRuleSet(yardRuleSetWhen(
      std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{headingEast(), batteryLow()})));
  auto env = environment();
  // At 90 percent the battery filter fails, yet the sensor must be on: the rule needs it to notice
  // when that changes.
  env.battery = std::make_shared<FakeBattery>(BatteryState::unplugged, 0.9f);
  makeEngine(std::move(env));
  EXPECT_FALSE(engine_->headingSensor()->enabled());
  EXPECT_FALSE(engine_->batterySensor()->enabled());

  authenticate();
  waitForRuleSet();
  EXPECT_TRUE(pumpUntil([&] { return engine_->headingSensor()->enabled(); }));
  EXPECT_TRUE(pumpUntil([&] { return engine_->batterySensor()->enabled(); }));

  // A rule set without them gives both back.
  legacy_->serveRuleSet(yardRuleSet());
  // Held as a shared pointer, which keeps the old set alive; a new set can then not have the same
  // address, and comparing pointers is enough.
  const auto before = engine_->ruleSetProvider()->currentRuleSet();
  engine_->ruleSetProvider()->refreshRuleSet();
  ASSERT_TRUE(pumpUntil([&] { return engine_->ruleSetProvider()->currentRuleSet() != before; }));
  settle();
  EXPECT_FALSE(engine_->headingSensor()->enabled());
  EXPECT_FALSE(engine_->batterySensor()->enabled());
  // The plain yard rule asks for nothing but the location, so heading and battery are no longer
  // among the required criteria.
  EXPECT_EQ(engine_->requisitionController()->requiredCriterionKeys(),
            std::set<std::string>{QLCriterionKeyLocation});
}

struct ReleaseCase {
  // Named ways of ending the need for a sensor, each given as a function on the running engine.
  const char* name;
  std::function<void(QLZantheEngine&)> release;
};

class QLZantheEngineReleaseTest : public QLZantheEngineTest,
                                  public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(QLZantheEngineReleaseTest, TheRulesSensorsAreGivenBack) {
  legacy_->serveRuleSet(yardRuleSetWhen(headingEast()));
  makeEngine(environment());
  authenticate();
  waitForRuleSet();
  ASSERT_TRUE(pumpUntil([&] { return engine_->headingSensor()->enabled(); }));

  GetParam().release(*engine_);
  ASSERT_TRUE(pumpUntil([&] { return !engine_->headingSensor()->enabled(); }));
  // The controller has let go, and the count below says that nobody else holds the sensor either.
  EXPECT_FALSE(engine_->requisitionController()->holdsRequirement(QLCriterionKeyHeading));
  EXPECT_EQ(engine_->headingSensor()->access().heldCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QLZantheEngineReleaseTest,
    ::testing::Values(ReleaseCase{"LogOut", [](QLZantheEngine& engine) { engine.logOut(); }},
                      ReleaseCase{"EngineStopped", [](QLZantheEngine& engine) { engine.stop(); }},
                      ReleaseCase{"ZoneDisabled",
                                  [](QLZantheEngine& engine) {
                                    // Runs on the sensors queue and is waited for, so the
                                    // suppression has been asked for when the release function
                                    // returns.
                                    QLSensorsQueueExecute([&] {
                                      engine.rulesEvaluator()->modifySuppressionOfZone(
                                          "zone-3", true, QLSuppressionReason::host);
                                    });
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLZantheEngineTest, AStoppedEngineTakesTheSensorsAgainWhenStarted) {
  legacy_->serveRuleSet(yardRuleSetWhen(headingEast()));
  makeEngine(environment());
  authenticate();
  waitForRuleSet();
  engine_->stop();
  // Asked without pumping in between: stop gives the sensor back before it returns, and start
  // below takes it again in the same way.
  ASSERT_FALSE(engine_->headingSensor()->enabled());
  engine_->start();
  EXPECT_TRUE(engine_->headingSensor()->enabled());
}

TEST_F(QLZantheEngineTest, AHeadingRuleChecksInOnceTheHeadingMatches) {
  // The heading filter joined to the yard fence; being in the fence alone is not enough.
  auto simulator = startInTheYard(yardRuleSetWhen(headingEast()));
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.horizontalAccuracy = 10;
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  deliverFix();
  const auto headed = [&](double degrees) {
    QLSensorsQueueExecute([&] {
      // Given straight to the engine's sensor, on the queue it works on, so the simulator's
      // heading updates play no part. Magnetic and true heading are equal, so it does not matter
      // which of them the filter reads.
      engine_->headingSensor()->didUpdateHeading(Heading{.magneticHeading = degrees,
                                                         .trueHeading = degrees,
                                                         .headingAccuracy = 10,
                                                         .timestamp = clock_.now()});
    });
    settle();
  };
  headed(200);  // south-west: the heading filter fails
  EXPECT_TRUE(hostDelegate_->checkIns().empty());

  // No new fix is fed: the change of heading alone must have the waiting rule evaluated again.
  headed(90);
  ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-3/Yard"}));
  EXPECT_TRUE(pumpUntil([&] { return eventBodies().size() == 1; }));
}

// A rule's daily window is the device's clock: in Kolkata (UTC+05:30) 08:00 to 19:00 opens at
// 02:30 UTC, and the engine's date criterion checks in a device that waits in the fence then.
TEST_F(QLZantheEngineTest, ADailyWindowOpensOnTheDevicesClock) {
  // Set before clock and engine are used and undone when the test leaves, since the time zone
  // belongs to the whole process.
  const ScopedTimeZone kolkata("Asia/Kolkata");
  // 02:20 UTC plus 5:30 is 07:50 in Kolkata, ten minutes before the window opens.
  clock_.setNow(Date::fromUtcText("2026-06-01T02:20:00Z").value());  // 07:50
  auto simulator = startInTheYard(yardRuleSetWhen(std::make_shared<QLTimeOfDayRangeFilter>(
      QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
          QLTimeOfDay::timeOfDayWithHours(8), QLTimeOfDay::timeOfDayWithHours(19))))));
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.horizontalAccuracy = 10;
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  deliverFix();
  EXPECT_TRUE(hostDelegate_->checkIns().empty());
  // The date criterion's moments of the day are the window's ends on that clock.
  std::vector<std::string> moments;
  // Walks the whole schedule and keeps the moments of the rule-set calendar. 08:00 and 19:00 in
  // Kolkata are 02:30 and 13:30 UTC; moments taken as UTC would be 08:00 and 19:00.
  engine_->schedule()->enumerateScheduleWithBlock(
      [&](const std::string& name, Date date, const auto&, std::size_t, bool&) {
        if (name == QLRuleSetCalendar::kDefaultName) moments.push_back(date.utcText());
      });
  EXPECT_EQ(moments,
            (std::vector<std::string>{"2026-06-01T02:30:00.000Z", "2026-06-01T13:30:00.000Z"}));

  // Eleven minutes on from 07:50, past the moment due at 08:00. No further fix comes, so the
  // schedule is what sets off the check-in.
  timers_.advance(11 * 60);  // 08:01
  deliverFix();
  ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-3/Yard"}));
}

TEST_F(QLZantheEngineTest, ABatteryRuleChecksInOnceTheLevelFallsIntoItsRange) {
  // Kept by the test so that the level can be lowered later under the running engine.
  auto battery = std::make_shared<FakeBattery>(BatteryState::unplugged, 0.9f);
  legacy_->serveRuleSet(yardRuleSetWhen(batteryLow()));
  hostDelegate_ = std::make_shared<RecordingHostDelegate>(std::set<QLPLocationDelegate::Method>{
      QLPLocationDelegate::Method::didCheckIntoFenceAtLocation});
  auto env = environment();
  env.battery = battery;
  auto simulator = std::static_pointer_cast<LocationSimulator>(env.locationManager);
  makeEngine(std::move(env));
  authenticate();
  waitForRuleSet();
  // The rule set reaches the requisition controller in the engine's hand-over, a hop after the
  // provider holds it.
  ASSERT_TRUE(pumpUntil([&] { return engine_->batterySensor()->enabled(); }));
  // Each poll of the battery lands on the sensors queue.
  const auto poll = [&] {
    // Moves time by one poll interval, then drains the sensors queue and the engine, so the new
    // level has been evaluated on return.
    timers_.advance(QLUIKitBatterySensor::kPollIntervalSeconds);
    QLSensorsQueueExecute([] {});
    settle();
  };
  // One poll before the fix, so the rule is judged with a known level of 90 percent.
  poll();
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.horizontalAccuracy = 10;
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  deliverFix();
  EXPECT_TRUE(hostDelegate_->checkIns().empty());  // 90 %

  // 15 percent lies in the rule's range of 0 to 20. The next poll must be enough for the check-in,
  // as the device does not move.
  battery->setLevel(0.15f);
  poll();
  ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-3/Yard"}));
}

// --- Queues ------------------------------------------------------------------------------------

TEST_F(QLZantheEngineTest, HopsOntoTheQueueAlreadyRunningRunInline) {
  makeEngine(environment());
  // Needs no lock: the outer calls are waited for, so the list is not touched from two threads at
  // once.
  std::vector<std::string> order;
  QLDispatchZantheQueue([&] {
    order.push_back("engine");
    // Already on the engine queue: a hop that queued itself and waited would wait for its own
    // caller. Run inline, it comes before "engine done".
    QLDispatchZantheQueue([&] { order.push_back("engine again"); });
    // Engine operations that wait on the engine queue, called from it.
    engine_->setLocationEngineTo(rawValue(TriggerEngine::native));
    engine_->setLocationEngineTo(rawValue(TriggerEngine::ql));
    engine_->refreshKeepAliveLocationRequirement(true);
    order.push_back("engine done");
  });
  QLSensorsQueueExecute([&] { QLSensorsQueueExecute([&] { order.push_back("sensors again"); }); });
  // An empty function may be passed to either hop and adds nothing to the order.
  QLDispatchZantheQueue({});
  QLBeginSensorsQueueExecute({});
  EXPECT_EQ(order,
            (std::vector<std::string>{"engine", "engine again", "engine done", "sensors again"}));
  // The later of the two switches made on the queue holds.
  EXPECT_EQ(ZantheSDKContext::shared()->triggerEngine(), TriggerEngine::ql);
}

TEST_F(QLZantheEngineTest, SwitchingTheEngineLogsBothDirections) {
  // Switched on by hand, as no device configuration is served here and the lines would otherwise
  // not be written.
  QLSessionLogger::setSDKLoggingEnabled(true);
  makeEngine(environment());
  engine_->setLocationEngineTo(rawValue(TriggerEngine::native));
  EXPECT_EQ(ZantheSDKContext::shared()->triggerEngine(), TriggerEngine::native);
  engine_->setLocationEngineTo(rawValue(TriggerEngine::ql));
  EXPECT_EQ(ZantheSDKContext::shared()->triggerEngine(), TriggerEngine::ql);
  const auto lines = sessionLines();
  // The log calls the ql engine "Normal". Both directions are looked for, so the first switch must
  // have started from ql.
  EXPECT_THAT(lines, Contains(HasSubstr("SDK_Mode_Switch, Normal to Native")));
  EXPECT_THAT(lines, Contains(HasSubstr("SDK_Mode_Switch, Native to Normal")));
}

// --- Zone pages ---------------------------------------------------------------------------------

// Pages are asked for at the product API's host only while authenticated; the paginator holds its
// first request back for a minute after it is made, so each step moves the clock past that.
TEST_F(QLZantheEngineTest, ZonePagesAreAskedForAtTheProductApiHostOnlyWhileAuthenticated) {
  auto env = environment();
  auto simulator = std::static_pointer_cast<LocationSimulator>(env.locationManager);
  makeEngine(std::move(env));
  const auto feedFar = [&](double lonOffset) {
    // Twice the interval for which the paginator holds back a request, so the hold is over at each
    // fix and cannot be the reason for a missing request.
    clock_.advance(2 * Pagination::kPageRequestSuppressionInterval);
    fix_.coordinate = {kYardLat, kYardLon + lonOffset};
    fix_.horizontalAccuracy = 10;
    fix_.timestamp = clock_.now();
    simulator->feedLocation(fix_);
    deliverFix();
  };

  feedFar(0);
  // Before the login the product API is not known, so there is no paginator to ask.
  EXPECT_EQ(engine_->pagination(), nullptr);

  authenticate();
  waitForRuleSet();
  ASSERT_TRUE(pumpUntil([&] { return simulator->isUpdatingLocation(); }));
  ASSERT_NE(engine_->pagination(), nullptr);
  EXPECT_EQ(engine_->pagination()->pageUrl().toString(),
            backend_->baseUrl() + LocalBackend::kPagePath);
  EXPECT_TRUE(engine_->pagination()->isEnabled());
  // The login alone asks for no page; the request comes with the next fix.
  EXPECT_TRUE(backend_->received(LocalBackend::kPagePath).empty());

  feedFar(0.001);
  ASSERT_TRUE(pumpUntil([&] { return !backend_->received(LocalBackend::kPagePath).empty(); }));
  const auto page = backend_->received(LocalBackend::kPagePath).front();
  EXPECT_EQ(page.method, "POST");
  const auto body = nlohmann::json::parse(page.body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << page.body;

  engine_->logOut();
  ASSERT_TRUE(pumpUntil([&] {
    return engine_->authenticationStateProperty().get() == QLAuthenticationStateNotAuthenticated;
  }));
  settle();
  // Counted after settling, so a request that was still under way at the log-out is not taken for
  // a new one.
  const auto asked = backend_->received(LocalBackend::kPagePath).size();
  EXPECT_FALSE(engine_->pagination()->isEnabled());
  // Half a degree is about 34 km, and ten fallback intervals follow: neither a long move nor the
  // passing of time may bring a request now.
  feedFar(0.5);
  timers_.advance(10 * Pagination::kFallbackRuleDownloadInterval);
  settle();
  EXPECT_FALSE(engine_->pagination()->isEnabled());
  EXPECT_EQ(backend_->received(LocalBackend::kPagePath).size(), asked);
}

// --- What the running engine hands over -------------------------------------------------------

// Every value found under `key` anywhere in `value`.
void collect(const nlohmann::json& value, const std::string& key,
             std::vector<nlohmann::json>& out) {
  // Goes through objects and arrays to the bottom; other values end the walk.
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) {
      // A match is kept and then searched as well, outer before inner: in {"a":{"a":1}} the key
      // "a" gives {"a":1} first and then 1.
      if (name == key) out.push_back(member);
      collect(member, key, out);
    }
  } else if (value.is_array()) {
    for (const auto& member : value) collect(member, key, out);
  }
}

std::vector<nlohmann::json> valuesOf(const nlohmann::json& value, const std::string& key) {
  std::vector<nlohmann::json> out;
  collect(value, key, out);
  return out;
}

// The authenticated application, the rules' download date and the location permission reach every
// notification, header and telemetry envelope of the session (the public manager over the engine
// is the permission's source, as the host's manager is).
TEST_F(QLZantheEngineTest, TheSessionsEventsCarryItsApplicationRulesDateAndPermission) {
  // Shared with the simulator, so the test can change the permission while the engine runs.
  auto authorization =
      std::make_shared<LocationAuthorization>(AuthorizationStatus::authorizedWhenInUse);
  auto env = environment();
  env.locationManager = LocationSimulator::create(timers_, MainQueue::shared(), authorization);
  // Kept because the environment is moved on; the public manager below has to work on the same
  // platform.
  const auto platform = env.locationManager;
  auto simulator = startInTheYard(yardRuleSet(), std::move(env));
  // The factory wraps the running engine and makes no second one. The manager is held in a local
  // for the whole test, as it is the source of the permission.
  auto manager =
      QLLocationManager::create({.platform = {.mainQueue = MainQueue::shared(),
                                              .timers = timersOwner_,
                                              .locationManager = platform},
                                 .makeEngine = [engine = engine_](const QLZantheEngineEnvironment&)
                                     -> std::shared_ptr<QLLocationManagerEngine> {
                                   return std::make_shared<QLZantheEngineAdapter>(engine);
                                 }});
  captureTelemetry();
  // Taken before the walk, so it is the date that both events have to carry.
  const auto downloaded = engine_->ruleSetProvider()->lastRulesUpdateDate();
  ASSERT_TRUE(downloaded.has_value());
  EXPECT_EQ(ZantheSDKContext::shared()->applicationId(), "app-1");

  // Half a minute passes, so the events' own time differs from the download date they are compared
  // with.
  clock_.advance(30);
  walkIn(*simulator);
  ASSERT_TRUE(pumpUntil([&] { return backend_->received(LocalBackend::kEventPath).size() >= 1; }));
  // Changed between the two posts: the check-in must keep the old permission and the check-out
  // must show the new one.
  authorization->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
  walkOut(*simulator);
  ASSERT_TRUE(pumpUntil([&] { return backend_->received(LocalBackend::kEventPath).size() >= 2; }));
  settle();

  const auto bodies = eventBodies();
  ASSERT_EQ(bodies.size(), 2u);
  std::vector<std::string> permissions;
  for (const auto& body : bodies) {
    EXPECT_EQ(body.value("projectId", nlohmann::json()), "app-1") << body.dump();
    // Found at any depth, since the state sits inside each event and a notification can carry more
    // than one.
    for (const auto& state : valuesOf(body, "applicationState")) {
      EXPECT_EQ(state.value("lastRuleUpdate", ""), downloaded->utcText()) << body.dump();
      permissions.push_back(state.value("locationPermission", ""));
    }
  }
  // The check-in's own state, then the check-out's (its notification carries both events).
  ASSERT_GE(permissions.size(), 2u);
  // In order of posting: the first state is from the check-in's notification, the last from the
  // check-out's.
  EXPECT_EQ(permissions.front(), "while_using");
  EXPECT_EQ(permissions.back(), "always");
  // The product API's requests name the application (the event API's client sends its own).
  const auto pages = backend_->received(LocalBackend::kPagePath);
  // Without at least one page request the loop below would check nothing.
  EXPECT_FALSE(pages.empty());
  for (const auto& request : pages) {
    EXPECT_EQ(headerValue(request.headers, "ql-application-id"), "app-1");
  }
  // Asking for the types also flushes the service, so the envelopes read next are complete.
  EXPECT_FALSE(telemetryTypes().empty());
  for (const auto& envelope : telemetryUploader_->envelopes()) {
    EXPECT_EQ(envelope.at("context").at("quillon").at("applicationId"), "app-1");
  }

  engine_->logOut();
  ASSERT_TRUE(pumpUntil([&] {
    return engine_->authenticationStateProperty().get() == QLAuthenticationStateNotAuthenticated;
  }));
  // The application ID belongs to the session and goes with it.
  EXPECT_EQ(ZantheSDKContext::shared()->applicationId(), std::nullopt);
}

// A zone whose check-in/out action leaves the host out is told to it neither at check-in nor at
// check-out; one that tells it hands it the rule's custom data at both.
struct NotifyCase {
  // Whether the action tells the host, with the calls and the custom data the host should then
  // get.
  const char* name;
  bool notifyApplication;
  std::vector<std::string> heard;
  std::vector<QLPLocationDelegate::CustomData> checkOutData;
};

class QLZantheEngineNotifyTest : public QLZantheEngineTest,
                                 public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(QLZantheEngineNotifyTest, TheHostHearsAZonesCheckOutAsItsActionSays) {
  auto ruleSet = yardRuleSet();
  // A reference into the rule set itself, so the changes below are part of what is served.
  auto& items = ruleSet->rules()[0]->actions().items();
  // yardRuleSet puts its check-in/out action first, and the cast depends on that.
  std::static_pointer_cast<QLZoneCheckInOutAction>(items[0])->setNotifyApplication(
      GetParam().notifyApplication);
  auto notify = std::make_shared<QLApplicationNotificationAction>("notify-1");
  notify->setCustomData(
      std::make_shared<QLDictionary>(QLDictionary::Entries{{"offer", QLString::make("coffee")}}));
  items.push_back(notify);
  auto simulator = startInTheYard(ruleSet);

  // walkIn and walkOut wait for the host's calls, which do not come when the action leaves the
  // host out. So the test walks by hand and watches the event API, which gets both posts either
  // way.
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.horizontalAccuracy = 10;
  fix_.timestamp = clock_.now();
  simulator->feedLocation(fix_);
  ASSERT_TRUE(pumpUntil([&] { return !backend_->received(LocalBackend::kEventPath).empty(); }));
  for (int i = 0; i < 8 && backend_->received(LocalBackend::kEventPath).size() < 2; ++i) {
    clock_.advance(60);
    fix_.coordinate = {kYardLat, kYardLon + 0.015 + i * 0.0001};
    fix_.timestamp = clock_.now();
    simulator->feedLocation(fix_);
    deliverFix();
  }
  ASSERT_TRUE(pumpUntil([&] { return backend_->received(LocalBackend::kEventPath).size() >= 2; }));
  settle();

  // Both posts have arrived and the queues are drained, so an empty list means that the host was
  // left out.
  EXPECT_EQ(hostDelegate_->checkIns(), GetParam().heard);
  EXPECT_EQ(hostDelegate_->checkOuts(), GetParam().heard);
  EXPECT_EQ(hostDelegate_->checkOutData(), GetParam().checkOutData);
}

// The check-in still counts when the host is left out; just the calls and their data are missing.
INSTANTIATE_TEST_SUITE_P(
    Actions, QLZantheEngineNotifyTest,
    ::testing::Values(NotifyCase{"Told", true, {"zone-1/Yard"}, {{{"offer", "coffee"}}}},
                      NotifyCase{"LeftOut", false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the session's end takes with it: the fence check-out manager's feed, and in the
// background the keep-alive location updates; what it leaves: the host's own regions.
TEST_F(QLZantheEngineTest, LoggingOutInTheBackgroundStopsTheFrameworksWatchAndNoMore) {
  auto env = environment();
  auto simulator = std::static_pointer_cast<LocationSimulator>(env.locationManager);
  makeEngine(std::move(env));
  // Off before the login, so the true further down is the session's doing.
  EXPECT_FALSE(engine_->fenceCheckOutManager()->enabled());
  // Set before the login, so the location updates are there for the background session and not
  // left from a time on screen.
  ZantheSDKContext::shared()->setApplicationState(SDKApplicationState::background);
  authenticate();
  waitForRuleSet();
  EXPECT_TRUE(engine_->fenceCheckOutManager()->enabled());
  ASSERT_TRUE(pumpUntil([&] { return simulator->isUpdatingLocation(); }));

  engine_->logOut();
  ASSERT_TRUE(pumpUntil([&] {
    return engine_->authenticationStateProperty().get() == QLAuthenticationStateNotAuthenticated;
  }));
  settle();
  EXPECT_FALSE(engine_->fenceCheckOutManager()->enabled());
  // The release goes from the engine queue through the sensors queue to the platform on the main
  // queue: it is waited for, then must stay.
  EXPECT_TRUE(pumpUntil([&] { return !simulator->isUpdatingLocation(); }));
  settle();
  EXPECT_FALSE(simulator->isUpdatingLocation());
  ZantheSDKContext::shared()->setApplicationState(SDKApplicationState::foreground);
}

// The regions each step stops: log-out the framework's region-monitoring and beacon regions, the
// switch to the default engine its region-monitoring regions only; the host's stay.
struct RegionCase {
  // A step on the engine and the identifiers of the regions that must remain after it.
  const char* name;
  std::function<void(QLZantheEngine&)> step;
  std::set<std::string> left;
};

class QLZantheEngineRegionTest : public QLZantheEngineTest,
                                 public ::testing::WithParamInterface<RegionCase> {};

TEST_P(QLZantheEngineRegionTest, OnlyTheFrameworksRegionsOfTheStepAreStopped) {
  auto env = environment();
  auto simulator = std::static_pointer_cast<LocationSimulator>(env.locationManager);
  // With the empty rule set of SetUp the engine adds no fence regions of its own, so the platform
  // watches the ones placed below.
  makeEngine(std::move(env));
  authenticate();
  // The framework knows its regions by the start of their identifiers, so the test makes up one of
  // each kind and sets two of the host's beside them.
  const std::string internal =
      std::string(ZantheSDKConstants::quillonRegionMonitoringPrefix()) + "fence-1";
  const std::string frameworkBeacon =
      std::string(QLCoreLocationBeaconSensor::kRegionIdentifierPrefix) + "door";
  // On the test's thread, which pumps the main queue.
  simulator->startMonitoringForRegion(
      CircularRegion{.identifier = internal, .center = {kYardLat, kYardLon}, .radius = 100});
  simulator->startMonitoringForRegion(
      CircularRegion{.identifier = "host-circle", .center = {kYardLat, kYardLon}, .radius = 50});
  simulator->startMonitoringForRegion(BeaconRegion{
      .identifier = frameworkBeacon, .proximityUuid = *Uuid::fromString(kDoorBeaconUuid)});
  simulator->startMonitoringForRegion(BeaconRegion{
      .identifier = "host-beacon", .proximityUuid = *Uuid::fromString(kDoorBeaconUuid)});

  GetParam().step(*engine_);
  settle();
  // Stopping a region happens on the platform, on the main queue, so that queue is run empty
  // before looking.
  MainQueue::shared()->runUntilIdle();

  std::set<std::string> left;
  for (const auto& region : simulator->monitoredRegions()) {
    // Circular and beacon regions both have an identifier, so one generic visitor reads either.
    std::visit([&](const auto& r) { left.insert(r.identifier); }, region);
  }
  EXPECT_EQ(left, GetParam().left);
}

// The framework's beacon region tells the two steps apart: the log-out removes it, the switch of
// engine leaves it.
INSTANTIATE_TEST_SUITE_P(
    Steps, QLZantheEngineRegionTest,
    ::testing::Values(
        RegionCase{"LogOut", [](QLZantheEngine& e) { e.logOut(); }, {"host-circle", "host-beacon"}},
        RegionCase{"SwitchToTheDefaultEngine",
                   [](QLZantheEngine& e) { e.setLocationEngineTo(rawValue(TriggerEngine::ql)); },
                   {"host-circle", "host-beacon",
                    std::string(QLCoreLocationBeaconSensor::kRegionIdentifierPrefix) + "door"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The platform's fixes reach the newer layer's pipeline: the bridge hands each batch to the
// signal graph's location sensor, whose survivors go on to the trackers.
TEST_F(QLZantheEngineTest, ThePlatformsFixesReachTheSignalGraphsLocationSensor) {
  auto simulator = startInTheYard();
  walkIn(*simulator);
  std::optional<Location> published;
  const auto graph = engine_->signalGraph();
  // Read on the graph's own queue and waited for, like the graph's switch in graphEnabled.
  graph->queue()->sync([&] { published = graph->locationSensor()->location().lastValue(); });
  ASSERT_TRUE(published.has_value());
  // Compared exactly: the coordinate must come through the pipeline unchanged.
  EXPECT_EQ(published->coordinate.latitude, kYardLat);
  EXPECT_EQ(published->coordinate.longitude, kYardLon);
}

// A permanent move of the endpoint becomes the engine's SDK configuration's endpoint and is saved
// for the next process.
TEST_F(QLZantheEngineTest, APermanentRedirectIsKeptInTheSavedSdkConfiguration) {
  // A second product API on the same backend under another path, accepting the same key, so the
  // login can finish there.
  LegacyTransportBackend moved(*backend_, QLTransportRulesDownloader::typeRegistry(),
                               "/zantheapi-v2");
  moved.acceptApiKey(kApiKey, "app-1");
  moved.serveRuleSet(QLRuleSet::ruleSetWithRules({}));
  // 308 is a permanent redirect, unlike a temporary one such as 307; the client may keep the new
  // address.
  legacy_->redirect(legacy_->authenticationPath(), 308, moved.endpointUrl() + "/authenticate");
  makeEngine(environment());
  authenticate();

  EXPECT_EQ(engine_->sdkConfiguration().endpointURL().toString(), moved.endpointUrl());
  // The save runs on the store's queue and must be over before the configuration is read back.
  drainStore();
  const auto saved = engine_->dataController().getSDKConfigurationSync();
  // The status is checked first, so that the endpoint below is known to come from the store and
  // not from a default.
  EXPECT_EQ(saved.status, SDKConfigurationReadStatus::stored);
  EXPECT_EQ(saved.configuration.endpointURL().toString(), moved.endpointUrl());
}

// Holds each rule-set request until the test answers it.
class HeldDownloader final : public QLPRulesDownloader {
 public:
  void downloadRules(
      const QLCredentials& credentials, std::optional<Location>,
      std::function<void(std::expected<QLRulesResponse, Error>)> completion) override {
    // Nothing is answered here: the completion is kept with the key it was asked for, and its
    // position is the index that answer() takes.
    std::lock_guard lock(mutex_);
    asked_.push_back({credentials.apiKey, std::move(completion)});
  }
  std::vector<std::string> keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& request : asked_) keys.push_back(request.first);
    return keys;
  }
  void answer(std::size_t index, std::shared_ptr<QLRuleSet> ruleSet) {
    std::function<void(std::expected<QLRulesResponse, Error>)> completion;
    {
      std::lock_guard lock(mutex_);
      // Copied out so that it can be called after the lock is gone. The engine may ask for another
      // download from within the completion, which would lock the same mutex again.
      completion = asked_.at(index).second;
    }
    // Comes without a device configuration. An index for which nothing was asked ends in an
    // exception from at() above.
    completion(QLRulesResponse(std::move(ruleSet), nullptr));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::function<void(std::expected<QLRulesResponse, Error>)>>>
      asked_;
};

// An answer to a session that has ended (logged out, or logged in again with another key) is
// neither served nor stored, and the session now running asks for its own rules.
TEST_F(QLZantheEngineTest, ARuleSetAnswerOfAnEndedSessionChangesNothing) {
  constexpr const char* kOtherKey = "key-2";
  // Both keys must be accepted and have a record, so that logging in with either one works.
  legacy_->acceptApiKey(kOtherKey, "app-2");
  serveRecord(legacy_->endpointUrl(), kOtherKey);
  auto held = std::make_shared<HeldDownloader>();
  auto env = environment();
  env.rulesDownloader = held;
  makeEngine(std::move(env));
  // Each login asks for rules once, so the requests are numbered by login: 0 for the first key, 1
  // for the other, 2 for the first key again.
  const auto logInWith = [&](const char* key) {
    engine_->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(key));
    ASSERT_TRUE(pumpUntil([&] {
      return engine_->authenticationStateProperty().get() == QLAuthenticationStateAuthenticated;
    }));
    settle();
  };
  const auto logOut = [&] {
    engine_->logOut();
    ASSERT_TRUE(pumpUntil([&] {
      return engine_->authenticationStateProperty().get() == QLAuthenticationStateNotAuthenticated;
    }));
    settle();
  };

  logInWith(kApiKey);
  logOut();
  // Answers the first login after it was logged out: the set must not become current.
  held->answer(0, yardRuleSet("zone-1"));
  settle();
  EXPECT_EQ(engine_->ruleSetProvider()->currentRuleSet(), nullptr);

  logInWith(kOtherKey);
  EXPECT_EQ(held->keys(), (std::vector<std::string>{kApiKey, kOtherKey}));
  logOut();
  logInWith(kApiKey);
  // Answers the other key's request while the first key is logged in, the harder case, since a
  // session is running that could take the set.
  held->answer(1, yardRuleSet("zone-2"));
  settle();
  EXPECT_EQ(engine_->ruleSetProvider()->currentRuleSet(), nullptr);
  EXPECT_EQ(held->keys(), (std::vector<std::string>{kApiKey, kOtherKey, kApiKey}));

  // The answer to the running session is the one that counts, and it also reaches the store.
  held->answer(2, yardRuleSet("zone-1"));
  ASSERT_TRUE(pumpUntil([&] { return engine_->ruleSetForZone("zone-1") != nullptr; }));
  // What the other key would serve from the store until its download answers: nothing of theirs.
  logOut();
  // This login's own request stays unanswered, so a rule set seen now could only come from the
  // store, where just the other key's set was saved.
  logInWith(kOtherKey);
  EXPECT_EQ(engine_->ruleSetProvider()->currentRuleSet(), nullptr);
  EXPECT_EQ(engine_->ruleSetForZone("zone-2"), nullptr);
}

// --- The device's sensors ----------------------------------------------------------------------

// The yard as a square of about 220 m by 220 m, so the remote sensor host hears its vertices.
std::shared_ptr<QLRuleSet> squareYardRuleSet() {
  // 0.0032 degrees of longitude are about 217 m here and 0.002 degrees of latitude about 222 m.
  // The corners have few decimals, so the texts that the remote host hears can be written out by
  // hand.
  auto square =
      std::make_shared<QLPolygon>(std::vector<QLPoint>{{kYardLon - 0.0016, kYardLat - 0.001},
                                                       {kYardLon + 0.0016, kYardLat - 0.001},
                                                       {kYardLon + 0.0016, kYardLat + 0.001},
                                                       {kYardLon - 0.0016, kYardLat + 0.001}});
  auto fence = std::make_shared<QLRuleFence>("fence-1", "Yard", QLFence::kHighAccuracy, square);
  auto action = std::make_shared<QLZoneCheckInOutAction>("action-1");
  action->setZoneId("zone-1");
  action->setZoneName("Yard zone");
  return QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence), action)});
}

// The square's vertices as the remote host hears them.
const nlohmann::json kSquareYardFences = {
    "13.403400 52.519000,13.406600 52.519000,13.406600 52.521000,13.403400 52.521000,"};

// What each connection to the remote host starts with, as "command sensor".
const std::set<std::string> kRemoteStartCommands = {
    "setEnabled location", "setTargetAccuracy location", "setEnabled regionMonitoring",
    "setGeofences location"};

// An engine whose device profile names the remote sensor host, a fake one on loopback.
class QLZantheEngineRemoteDeviceTest : public QLZantheEngineTest {
 protected:
  // The base fixture comes first and makes the context; the capturing log follows, before a test
  // makes its engine.
  void SetUp() override {
    QLZantheEngineTest::SetUp();
    QLLogMsg::setSharedLogMsg(logs_);
  }
  // The engine is logged out and released first, while its last lines still have a log to go to.
  void TearDown() override {
    QLZantheEngineTest::TearDown();
    QLLogMsg::setSharedLogMsg(nullptr);
  }

  // The usual environment plus address and port of the fake host. The switch `enabled` is separate
  // from the profile's name: naming a remote profile without it leaves the engine on the host
  // device.
  QLZantheEngine::Environment remoteEnvironment(
      const std::string& profile = "QLZantheDeviceProfileRemote", bool enabled = true) {
    auto env = environment();
    env.hostInfo[QLDeviceProfile::kRemoteHostNameKey] = "127.0.0.1";
    // The fake host chooses its port, so it is read at run time and not written down.
    env.hostInfo[QLDeviceProfile::kRemotePortKey] = host_.port();
    env.deviceProfileIdentifier = profile;
    env.deviceProfileSettings.remoteProfilesEnabled = enabled;
    return env;
  }

  struct Heard {
    std::set<std::string> commands;  // "command sensor"
    nlohmann::json fences;           // of the last "setGeofences"
  };
  // What the host hears until it hears fences (non-empty ones when `withFences`).
  Heard hear(bool withFences) {
    Heard heard;
    for (;;) {
      const auto line = host_.readLine();
      // An empty line is taken as nothing more to hear: it is noted as a failure and ends the
      // loop, which would otherwise go on reading.
      if (line.empty()) {
        ADD_FAILURE() << "the remote host heard no fences";
        return heard;
      }
      const auto message = nlohmann::json::parse(line);
      // Collected as a set, so the order of the commands and repeated ones do not matter, also
      // across several rounds of fences.
      heard.commands.insert(message.at("command").get<std::string>() + " " +
                            message.at("sensor").get<std::string>());
      // Other commands are just noted; the wait can end on fences alone.
      if (message["command"] != "setGeofences") continue;
      heard.fences = message["coordinates"];
      // With `withFences` an early empty list, sent before the rule set came, is passed over.
      // Without it the first list ends the wait, empty or not.
      if (!withFences || !heard.fences.empty()) return heard;
    }
  }

  void send(const nlohmann::json& values) {
    // One JSON object to a line; the line break ends the message.
    host_.send(nlohmann::json{{"sensor", "location"}, {"values", values}}.dump() + "\n");
  }

  // Sends a fix and waits until the engine has handled it.
  void feed(double latitude, double longitude) {
    // Latitude, longitude and accuracy are all needed: a message without an accuracy is dropped,
    // as a test below shows.
    send({{"latitude", latitude}, {"longitude", longitude}, {"accuracy", 10}});
    ASSERT_TRUE(pumpUntil([&] {
      // Compares the doubles exactly, which holds because the JSON text gives back the same value.
      // Feeding the same place twice would end the wait on the earlier fix.
      const auto fix = engine_->device()->locationSensor()->location().get();
      return fix && fix->coordinate.latitude == latitude && fix->coordinate.longitude == longitude;
    }));
    QLSensorsQueueExecute([] {});  // the fix's observers have queued their work
    settle();
  }

  // A kilometre east, fix after fix, until the check-out manager's window holds only fixes away
  // from the fence.
  void walkOutRemotely() {
    for (int i = 0; i < 8 && hostDelegate_->checkOuts().empty(); ++i) {
      clock_.advance(60);
      // The small step to the east makes each place a new one, so feed() waits for this fix and
      // not for the one before.
      feed(kYardLat, kYardLon + 0.015 + i * 0.0001);
    }
    ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkOuts().empty(); }));
  }

  bool logged(const std::string& part) {
    // The log hands its lines over when asked, so they are kept here; a line found once is found
    // again until a test clears the list.
    for (auto& line : logs_->take()) logLines_.push_back(std::move(line.message));
    return std::ranges::any_of(logLines_,
                               [&](const auto& line) { return line.find(part) != line.npos; });
  }

  FakeRemoteSensorHost host_;
  std::shared_ptr<CapturingLogMsg> logs_ = std::make_shared<CapturingLogMsg>();
  std::vector<std::string> logLines_;
};

TEST_F(QLZantheEngineRemoteDeviceTest, AWalkFedByTheRemoteHostChecksInAndOutAndPostsBoth) {
  startInTheYard(squareYardRuleSet(), remoteEnvironment());
  ASSERT_EQ(engine_->device()->deviceKind(), QLRemoteiOSDevice::kKind);
  // Accepted after the start because the engine is the side that connects; the fake host waits.
  host_.accept();
  // The connection may have been made before the zones came; then they follow on their own.
  const auto heard = hear(true);
  EXPECT_EQ(heard.commands, kRemoteStartCommands);
  EXPECT_EQ(heard.fences, kSquareYardFences);

  // No simulator is used from here on: the whole walk comes over the connection.
  feed(kYardLat, kYardLon);
  ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));
  EXPECT_EQ(hostDelegate_->checkIns(), (std::vector<std::string>{"zone-1/Yard"}));
  EXPECT_TRUE(pumpUntil([&] { return eventBodies().size() == 1; }));
  walkOutRemotely();
  EXPECT_EQ(hostDelegate_->checkOuts(), (std::vector<std::string>{"zone-1/Yard"}));
  ASSERT_TRUE(pumpUntil([&] { return eventBodies().size() == 2; }));
  settle();
  const auto bodies = eventBodies();
  ASSERT_EQ(bodies.size(), 2u);
  // The visit keeps one chain here as well, as it does with the platform's own fixes.
  EXPECT_EQ(bodies[0]["triggerChainId"], bodies[1]["triggerChainId"]);
  // The platform's location manager took no part in it.
  EXPECT_FALSE(engine_->locationSensor()->location().get().has_value());
}

TEST_F(QLZantheEngineRemoteDeviceTest, RemoteFixesOutsideThePlatformsRangesAreDroppedWithALine) {
  startInTheYard(squareYardRuleSet(), remoteEnvironment());
  host_.accept();
  // Each would be a fix in the yard if it were taken as it came.
  const nlohmann::json dropped[] = {
      {{"latitude", kYardLat}, {"longitude", kYardLon}, {"accuracy", -5}},
      {{"latitude", kYardLat}, {"longitude", kYardLon + 360}, {"accuracy", 10}},
      {{"latitude", kYardLat + 180}, {"longitude", kYardLon}, {"accuracy", 10}},
      {{"latitude", kYardLat}, {"longitude", kYardLon}},
  };
  // In turn: a negative accuracy, a longitude of 373.405, a latitude of 232.52 and a message with
  // no accuracy.
  for (const auto& values : dropped) {
    SCOPED_TRACE(values.dump());
    // Forgets earlier lines, so each message has to bring its own.
    logLines_.clear();
    send(values);
    EXPECT_TRUE(pumpUntil([&] { return logged("Dropped a remote location"); }));
  }
  // Drained first, so the empty location below means dropped and not late.
  QLSensorsQueueExecute([] {});
  settle();
  EXPECT_FALSE(engine_->device()->locationSensor()->location().get().has_value());
  EXPECT_TRUE(hostDelegate_->checkIns().empty());

  // A good fix over the same connection still checks in, so dropping the others did not end the
  // link.
  feed(kYardLat, kYardLon);
  EXPECT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));
}

TEST_F(QLZantheEngineRemoteDeviceTest, AReconnectedRemoteHostHearsTheSensorsAndFencesAgain) {
  startInTheYard(squareYardRuleSet(), remoteEnvironment());
  host_.accept();
  // Reads the first connection's commands to the end of its fences, so what is heard later belongs
  // to the second.
  hear(true);
  feed(kYardLat, kYardLon);
  ASSERT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));

  host_.hangUp();
  // The log line shows that the retry timer is set; advancing the timers earlier would find
  // nothing to fire.
  ASSERT_TRUE(pumpUntil([&] { return logged("again in 1 s"); }));
  timers_.advance(QLRemoteSensorLink::kFirstRetryDelay);
  host_.accept();
  // Takes the first list of fences whatever it holds. The zones are known by now, so that very
  // first one must already be the square.
  const auto heard = hear(false);
  EXPECT_EQ(heard.commands, kRemoteStartCommands);
  EXPECT_EQ(heard.fences, kSquareYardFences);
  // Fixes of the new connection carry the walk on.
  walkOutRemotely();
  EXPECT_EQ(hostDelegate_->checkOuts(), (std::vector<std::string>{"zone-1/Yard"}));
}

TEST_F(QLZantheEngineRemoteDeviceTest, TheNativeTrackersFencesReachTheRemoteRegionSensor) {
  startInTheYard(yardRuleSet(), remoteEnvironment());
  host_.accept();
  // 1 is the native engine, whose tracker is the one that hands fences to a region sensor.
  engine_->setLocationEngineTo(1);
  settle();
  feed(kYardLat, kYardLon);
  const auto regions = engine_->device()->regionMonitoringSensor();
  ASSERT_TRUE(pumpUntil([&] { return !regions->monitoredFences().empty(); }));
  EXPECT_EQ(regions->monitoredFences().front()->ID(), "fence-1");
  // The sensor holds the tracker's own list, not merely a fence with the same ID.
  EXPECT_EQ(regions->monitoredFences(), engine_->nativeFenceTracker()->monitoredFences().get());
}

struct DeviceProfileCase {
  const char* name;
  const char* identifier;
  bool remoteProfilesEnabled;
  // The kind of device the engine should end up with, compared with the device's own constant.
  std::string_view kind;
};

class QLZantheEngineDeviceProfileTest : public QLZantheEngineRemoteDeviceTest,
                                        public ::testing::WithParamInterface<DeviceProfileCase> {};

// Only where the host device is used do the platform's fixes check in.
TEST_P(QLZantheEngineDeviceProfileTest, ThePlatformsFixesCountOnlyOnTheHostDevice) {
  const auto& c = GetParam();
  auto simulator =
      startInTheYard(yardRuleSet(), remoteEnvironment(c.identifier, c.remoteProfilesEnabled));
  EXPECT_EQ(engine_->device()->deviceKind(), c.kind);
  fix_.coordinate = {kYardLat, kYardLon};
  fix_.horizontalAccuracy = 10;
  fix_.timestamp = clock_.now();
  // Comes from the platform and not from the remote host, on all the profiles.
  simulator->feedLocation(fix_);
  deliverFix();
  if (c.kind == QLHostiOSDevice::kKind) {
    EXPECT_TRUE(pumpUntil([&] { return !hostDelegate_->checkIns().empty(); }));
  } else {
    // Nothing is expected here, so the store and the engine are given time to finish before the
    // list is found empty.
    drainStore();
    EXPECT_TRUE(hostDelegate_->checkIns().empty());
  }
}

// A remote profile counts only together with the switch; without it both remote names give the
// host device, and the platform's fixes check in.
INSTANTIATE_TEST_SUITE_P(
    Profiles, QLZantheEngineDeviceProfileTest,
    ::testing::Values(
        DeviceProfileCase{"Normal", "QLZantheDeviceProfileNormal", true, QLHostiOSDevice::kKind},
        DeviceProfileCase{"RemoteNotEnabled", "QLZantheDeviceProfileRemote", false,
                          QLHostiOSDevice::kKind},
        DeviceProfileCase{"EnergyTestNotEnabled", "QLZantheDeviceProfileRemoteEnergyTest", false,
                          QLHostiOSDevice::kKind},
        DeviceProfileCase{"Remote", "QLZantheDeviceProfileRemote", true, QLRemoteiOSDevice::kKind},
        DeviceProfileCase{"EnergyTest", "QLZantheDeviceProfileRemoteEnergyTest", true,
                          QLEnergyTestRemoteiOSDevice::kKind}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLZantheEngineRemoteDeviceTest, AnUnknownDeviceProfileFailsTheEngine) {
  // One letter too many in the name. create must answer with an error and not fall back to the
  // host device, so the fixture's engine_ stays null.
  auto made = QLZantheEngine::create(remoteEnvironment("QLZantheDeviceProfileRemotee"));
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error().domain, QLZantheEngine::kErrorDomain);
  EXPECT_EQ(made.error().code, QLZantheEngine::kUnknownDeviceProfile);
  // The description repeats the name it was given, so a typing error can be found from the
  // message.
  EXPECT_THAT(made.error().localizedDescription, HasSubstr("QLZantheDeviceProfileRemotee"));
}

}  // namespace
}  // namespace zanthe
