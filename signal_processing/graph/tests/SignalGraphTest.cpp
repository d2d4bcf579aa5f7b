#include "signal_processing/graph/SignalGraph.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/logging/QLSessionLogger.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "signal_processing/tests/NodeTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/FakeAccelerometer.hpp"
#include "testing/FakeBackgroundTaskService.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/FakeFenceCheckOutManager.hpp"
#include "testing/FakeFenceTracker.hpp"
#include "testing/FakeRuleSetProvider.hpp"
#include "testing/FakeVariableAccuracySensor.hpp"

namespace zanthe {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_support::ManualTime;
using testing_support::Recorder;
using testing_support::ScopedContext;

class CapturingSessionWriter final : public QLSessionLogWriter {
 public:
  void write(const std::string& line, std::optional<std::int64_t>, const std::string& suffix,
             const std::string& installRef, bool saveToFile) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    suffixes_.push_back(suffix + " " + installRef + (saveToFile ? " saved" : ""));
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> suffixes() const {
    std::lock_guard lock(mutex_);
    return suffixes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::string> suffixes_;
};

// A graph on fakes of the five older objects, with the graph queue, the sensors queue and the
// node timers on one manual queue under manual time.
class SignalGraphTest : public ::testing::Test {
 protected:
  SignalGraphTest() {
    QLSensorsQueue::setSharedQueue(time_.queue);
    QLSessionLogger::setWriter(session_);
    QLSessionLogger::setSDKLoggingEnabled(true);
    graph_ = SignalGraph::create(
        tracker_, checkOut_, older_, beacons_, rules_,
        {.timing = time_.timing(),
         .accelerometer = accelerometer_,
         .locationSensorServices = {.backgroundTasks = &backgroundTasks_,
                                    .authorizationStatus =
                                        [] { return AuthorizationStatus::authorizedAlways; }},
         .isBackgroundLocationUpdateEnabled = [this] { return backgroundUpdates_; },
         .paginatorSyncRequested = [this](const auto& payload) { syncs_.push_back(payload); }});
  }
  ~SignalGraphTest() override {
    graph_.reset();
    // The location sensor's pending timer blocks hold it until they have run.
    time_.advance(120);
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLSessionLogger::setWriter(nullptr);
    QLSensorsQueue::setSharedQueue(nullptr);
  }

  void settle() { time_.queue->runAll(); }
  Location fix(double accuracy, double metresSouth = 0) const {
    return Location{.coordinate = {50.0 - metresSouth / 111194.93, 10.0},
                    .horizontalAccuracy = accuracy,
                    .timestamp = time_.clock.now()};
  }

  ScopedContext context_;
  ManualTime time_;
  std::shared_ptr<FakeFenceTracker> tracker_ = std::make_shared<FakeFenceTracker>();
  std::shared_ptr<FakeFenceCheckOutManager> checkOut_ =
      std::make_shared<FakeFenceCheckOutManager>();
  std::shared_ptr<FakeVariableAccuracySensor> older_ =
      std::make_shared<FakeVariableAccuracySensor>();
  std::shared_ptr<FakeBeaconSensor> beacons_ = std::make_shared<FakeBeaconSensor>();
  std::shared_ptr<FakeRuleSetProvider> rules_ = std::make_shared<FakeRuleSetProvider>();
  std::shared_ptr<FakeAccelerometer> accelerometer_ = std::make_shared<FakeAccelerometer>();
  BackgroundTaskManager backgroundTasks_{std::make_shared<FakeBackgroundTaskService>()};
  std::shared_ptr<CapturingSessionWriter> session_ = std::make_shared<CapturingSessionWriter>();
  bool backgroundUpdates_ = true;
  std::vector<std::map<std::string, std::string>> syncs_;
  std::shared_ptr<SignalGraph> graph_;
};

TEST_F(SignalGraphTest, MakesSixteenSubscriptionsInOrder) {
  EXPECT_THAT(
      graph_->edgeNames(),
      ElementsAre("locationSensor.location", "locationSensor.isLocationServiceActive",
                  "locationSensor.isLocationStoppedInBackground",
                  "nearGeoFenceSuppressor.nearFenceSuppression",
                  "proxyFenceTracker.closestFocusedFence", "proxyFenceTracker.isCheckOutPending",
                  "starvationDetector.starvation", "motionSensor.isImmobile",
                  "accuracyModifier.requestedAccuracy", "accuracyModifier.requiresMotionSensor",
                  "motionSensorRequirementReducer.value", "beaconSensor.isRangingForBeacon",
                  "ruleSetProvider.isRuleSetDownloaded", "ruleSetProvider.isRuleSetEmpty",
                  "locationModeProcessor.locationProcessMode",
                  "gpsDetector.isGPSRequestedButNotDetected"));
  EXPECT_EQ(graph_->locationSensor()->location().subscriptionCount(), 1u);
  EXPECT_EQ(graph_->proxyFenceTracker().closestFocusedFence().subscriptionCount(), 1u);
  EXPECT_EQ(graph_->motionSensorRequirementReducer().name(), "Reducer motion sensor requirement");
}

TEST_F(SignalGraphTest, LocationReachesTheFourNodesInOrder) {
  std::vector<std::string> order;
  context_.configure([](Configuration& c) { c.fenceTrackerGpsAccuracyTriggerThreshold = 40; });
  graph_->setIsEnabled(true);
  settle();
  graph_->starvationDetector().setClosestFocusedFence(
      {"f", ClosestFence::FenceAccuracy::high, 2000, 10});
  graph_->fenceTracker().enabledFences().resolve([] { return std::vector<Fence>{}; });
  graph_->fenceTracker().setIsEnabled(true);
  graph_->gpsDetector().setRequestedAccuracy(10);
  tracker_->onTriggerAccuracy = [&](double) {
    // The starvation detector has already taken the fix: its allowance follows the 2000 m fence.
    EXPECT_DOUBLE_EQ(graph_->starvationDetector().timeAllowedInStarvation(), 45.0);
    order.push_back("proxyFenceTracker");
  };
  SignalOwner owner;
  graph_->fenceTracker().hittingFences().subscribe(
      owner, [&](const auto&) { order.push_back("fenceTracker"); });
  graph_->gpsDetector().isGPSRequestedButNotDetected().subscribe(
      owner, [&](const bool&) { order.push_back("gpsDetector"); });
  EXPECT_EQ(graph_->locationSensor()->onLocationUpdates({fix(10)}).size(), 1u);
  settle();
  EXPECT_THAT(order, ElementsAre("proxyFenceTracker", "fenceTracker", "gpsDetector"));
}

TEST_F(SignalGraphTest, SwitchesTheSevenNodesOnceEachWay) {
  EXPECT_THAT(
      graph_->switchedNodeNames(),
      ElementsAre("location", "ProxyFenceTracker", "NearGeoFenceSuppressor", "ProxyBeaconSensor",
                  "ProxyRuleSetProvider", "starvationDetector", "GPSDetector"));
  graph_->setIsEnabled(true);
  graph_->setIsEnabled(true);
  settle();
  EXPECT_TRUE(graph_->isEnabled());
  EXPECT_THAT(older_->messages(), ElementsAre("requireWithAccuracy 3000.0"));
  EXPECT_EQ(tracker_->focusedFence().observationCount(), 1u);
  EXPECT_EQ(checkOut_->isCheckOutPending().observationCount(), 1u);
  EXPECT_EQ(beacons_->detectedBeaconRanges().observationCount(), 1u);
  EXPECT_EQ(rules_->ruleSet().observationCount(), 1u);
  EXPECT_TRUE(graph_->nearGeoFenceSuppressor().isEnabled());
  EXPECT_TRUE(graph_->starvationDetector().isEnabled());
  EXPECT_TRUE(graph_->gpsDetector().isEnabled());
  // Left alone: the motion sensor, the process mode processor, the fence tracker.
  EXPECT_FALSE(graph_->motionSensor().isEnabled());
  EXPECT_FALSE(graph_->locationModeProcessor().isEnabled());
  EXPECT_FALSE(graph_->fenceTracker().isEnabled());

  graph_->setIsEnabled(false);
  settle();
  EXPECT_THAT(older_->messages(), ElementsAre("requireWithAccuracy 3000.0", "releaseRequirement"));
  EXPECT_EQ(tracker_->focusedFence().observationCount(), 0u);
  EXPECT_EQ(rules_->ruleSet().observationCount(), 0u);
  EXPECT_FALSE(graph_->gpsDetector().isEnabled());
}

TEST_F(SignalGraphTest, LocationModeProcessorSwitchFollowsChangesOnly) {
  Recorder<LocationProcessMode> modes(graph_->locationModeProcessor().locationProcessMode());
  graph_->setLocationModeProcessorEnabled(true);
  settle();
  EXPECT_TRUE(graph_->locationModeProcessor().isEnabled());
  graph_->setLocationModeProcessorEnabled(true);
  settle();
  EXPECT_TRUE(graph_->locationModeProcessorEnabled());
}

TEST_F(SignalGraphTest, PushPayloadReachesThePaginatorOnceThenResets) {
  graph_->setFirebaseSyncNotificationDict({});
  settle();
  EXPECT_THAT(syncs_, IsEmpty());
  const std::map<std::string, std::string> payload{
      {"meanLon0", "10.0"}, {"meanLat0", "50.0"}, {"radius0", "500"}};
  graph_->setFirebaseSyncNotificationDict(payload);
  settle();
  EXPECT_THAT(syncs_, ElementsAre(payload));
  EXPECT_THAT(graph_->firebaseSyncNotificationDict(), IsEmpty());
  graph_->setFirebaseSyncNotificationDict(payload);
  settle();
  EXPECT_EQ(syncs_.size(), 2u);
}

TEST_F(SignalGraphTest, SessionTagsAndInfoLinesOnTheirEdges) {
  LogCapture capture;
  graph_->locationSensor()->isLocationServiceActive().fire(false);
  graph_->locationSensor()->isLocationStoppedInBackground().fire(true);
  graph_->nearGeoFenceSuppressor().nearFenceSuppression().fire({true, 65});
  // The suppression reached its four consumers.
  EXPECT_EQ(graph_->accuracyModifier().suppression(), (AccuracySuppression{true, 65}));
  EXPECT_EQ(graph_->locationModeProcessor().suppression(), (AccuracySuppression{true, 65}));
  EXPECT_EQ(graph_->proxyFenceTracker().suppression(), (AccuracySuppression{true, 65}));
  EXPECT_EQ(graph_->fenceTracker().suppression(), (AccuracySuppression{true, 65}));
  graph_->starvationDetector().starvation().fire(false);  // first after construction: passes
  graph_->starvationDetector().starvation().fire(false);  // no change: stopped
  graph_->starvationDetector().starvation().fire(true);
  graph_->motionSensor().isImmobile().fire(true);
  graph_->locationModeProcessor().locationProcessMode().fire(
      LocationProcessMode::highFrequentUpdate);
  graph_->gpsDetector().isGPSRequestedButNotDetected().fire(true);
  graph_->proxyFenceTracker().isCheckOutPending().fire(true);  // info only
  EXPECT_THAT(
      session_->lines(),
      ElementsAre("SDK_LocationSensor_State, false", "SDK_LocationSensor_State_RemoteConfig, true",
                  "SDK_Suppression_State, true, 65.0",
                  // The 65 m request that follows ends any wait for GPS.
                  "SDK_GPS_Requested_But_Not_Detected, false", "SDK_Starvation_State, false",
                  "SDK_Starvation_State, true", "SDK_Immobility_State, true",
                  "SDK_Process_Mode, highFrequentUpdate",
                  // Leaving continuous mode stops the suppression.
                  "SDK_Suppression_State, false, 3000.0",
                  "SDK_GPS_Requested_But_Not_Detected, true"));
  EXPECT_THAT(session_->suffixes(), Contains("SDKLog 00000000-0000-4000-8000-000000000001 saved"));
  const auto lines = capture.messages("SignalGraph");
  for (const char* expected :
       {"Location sensor active changed to: false",
        "Location sensor stopped in background via remote config: true",
        "Suppression changed to: true, 65.0", "Starvation changed to true",
        "Immobility changed to true", "Location Process Mode Set to highFrequentUpdate",
        "GPS accuracy requested but not detected: true", "isCheckOutPending changed to true",
        "Desired accuracy changed to 65.0", "Accuracy modifier needs the motion sensor"}) {
    EXPECT_THAT(lines, Contains(expected));
  }
}

TEST_F(SignalGraphTest, MotionSensorRunsOnlyWhenTheRuleAllows) {
  auto& needed = graph_->accuracyModifier().requiresMotionSensor();
  needed.fire(true);
  EXPECT_TRUE(graph_->motionSensor().isEnabled());
  EXPECT_TRUE(accelerometer_->isAccelerometerActive());
  needed.fire(false);
  EXPECT_FALSE(graph_->motionSensor().isEnabled());
  backgroundUpdates_ = false;
  needed.fire(true);
  EXPECT_FALSE(graph_->motionSensor().isEnabled());
  backgroundUpdates_ = true;
  context_->setTriggerEngine(TriggerEngine::native);
  needed.fire(false);
  needed.fire(true);
  EXPECT_FALSE(graph_->motionSensor().isEnabled());
}

// A device walking towards a high-accuracy fence: the older tracker (played by the test) focuses
// the fence at each fix's distance; the graph's requested accuracy and process mode follow the
// distance bands, reach the older location sensor, and the older tracker gets the trigger accuracy.
TEST_F(SignalGraphTest, ApproachingAFenceTightensAccuracyAndProcessMode) {
  graph_->setIsEnabled(true);
  graph_->setLocationModeProcessorEnabled(true);
  settle();
  rules_->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(3));
  settle();
  struct Step {
    double distance;
    double fixAccuracy;
    double accuracy;
    LocationProcessMode mode;
  } steps[] = {
      {6000, 50, 3000, LocationProcessMode::lowFrequentUpdate},
      {4000, 50, 3000, LocationProcessMode::mediumFrequentUpdate},
      {2000, 50, 1800, LocationProcessMode::highFrequentUpdate},
      {800, 50, 720, LocationProcessMode::continuousUpdate},
      {150, 50, 5, LocationProcessMode::continuousUpdate},
      {100, 10, 5, LocationProcessMode::continuousUpdate},
  };
  for (const auto& s : steps) {
    graph_->locationSensor()->onLocationUpdates({fix(s.fixAccuracy, s.distance)});
    settle();
    tracker_->focus(FakeFence::make("fence-1", QLFence::kHighAccuracy), s.distance, s.fixAccuracy);
    settle();
    EXPECT_DOUBLE_EQ(*graph_->accuracyModifier().requestedAccuracy().lastValue(), s.accuracy)
        << s.distance;
    EXPECT_DOUBLE_EQ(graph_->locationSensor()->desiredAccuracy(), s.accuracy) << s.distance;
    EXPECT_EQ(graph_->locationSensor()->processMode(), s.mode) << s.distance;
    EXPECT_EQ(graph_->starvationDetector().processMode(), s.mode) << s.distance;
    time_.advance(1);
  }
  EXPECT_THAT(older_->messages(), Contains("updateRequirement 1800.0"));
  EXPECT_THAT(older_->messages(), Contains("updateRequirement 720.0"));
  EXPECT_THAT(older_->messages(), Contains("updateRequirement 5.0"));
  // Relaxed from the first fix; strict once 5 m was asked for.
  EXPECT_THAT(tracker_->triggerAccuracies, ElementsAre(70.0, 30.0));
  // Within 1000 m the requested accuracy needs the motion sensor.
  EXPECT_TRUE(graph_->motionSensor().isEnabled());
}

}  // namespace
}  // namespace zanthe
