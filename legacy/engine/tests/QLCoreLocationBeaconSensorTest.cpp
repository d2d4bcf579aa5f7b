/*
 * Runs the beacon sensor against a location simulator and checks monitoring, ranging and
 * detection. The sensor's calls to the simulator wait on the main queue, and its state requests
 * wait on a manual timer, so a test has to run the queue or advance the time before the effect
 * shows. The simulator's callbacks are recorded as text, while detections are read from the
 * sensor's own observable collection. Tests hand enter, exit and ranging events straight to the
 * sensor.
 */
#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/logging/QLSessionLogger.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/RecordingLocationDelegate.hpp"
#include "testing/SessionLogLines.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One UUID and one major serve all the doors, so beacons made by door() differ in their minor
// only.
constexpr const char* kDoors = "2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6";

// The id "b1" made here for minor 1 comes back in the region identifier as "__QLBeacon:b1", which
// the expected texts rely on.
std::shared_ptr<const QLBeacon> door(int minor) {
  return std::make_shared<QLBeacon>(fmt::format("b{}", minor), fmt::format("Door {}", minor),
                                    kDoors, 1, minor);
}

// The proximity is the farthest one at which the beacon still counts as detected; 0 accepts any
// known proximity.
std::shared_ptr<const QLBeaconSensorSetting> setting(int minor, int proximity) {
  return std::make_shared<const QLBeaconSensorSetting>(door(minor), proximity);
}

TEST(QLBeaconProximityTest, KnownValuesPassThroughAndOthersAreUnknown) {
  // Values from 0 to 3 map to themselves in both directions; anything outside, negative or too
  // large, becomes 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {99, 0}};
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(QLProximityFromCLProximity(in), out);
    EXPECT_EQ(QLCLProximityFromQLProximity(in), out);
  }
}

// The sensor drives the simulator directly; the simulator's callbacks are recorded, so each call
// the sensor made shows as the simulator's answer.
class QLCoreLocationBeaconSensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLSessionLogger::setWriter(log);
    QLSessionLogger::setSDKLoggingEnabled(true);
    authorization->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
    sim->setDelegate(events);
  }
  // The logger's writer and switch are static, so they are reset here to keep this log from
  // receiving lines of later tests.
  void TearDown() override {
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLSessionLogger::setWriter(nullptr);
  }
  // Runs the queued calls first, because the simulator can answer only calls that have reached it,
  // then hands over the callbacks recorded since the last take.
  std::vector<std::string> drain() {
    mainQueue->runAll();
    return events->take();
  }

  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> mainQueue = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<LocationAuthorization> authorization = std::make_shared<LocationAuthorization>();
  // Needs the timers, the queue and the authorization, so it is declared after them, and the
  // sensor after it.
  std::shared_ptr<LocationSimulator> sim =
      LocationSimulator::create(timers, mainQueue, authorization);
  std::shared_ptr<RecordingLocationDelegate> events = std::make_shared<RecordingLocationDelegate>();
  std::shared_ptr<SessionLogLines> log = std::make_shared<SessionLogLines>();
  std::shared_ptr<QLCoreLocationBeaconSensor> sensor =
      std::make_shared<QLCoreLocationBeaconSensor>(sim, timers, mainQueue, [] { return "ref"; });
};

TEST_F(QLCoreLocationBeaconSensorTest, ThreeBeaconsAreMonitoredAtOnceAndAskedForTheirState) {
  sensor->startSensor();
  sensor->monitoredBeaconRanges().set(
      QLPBeaconSensor::BeaconRanges{{setting(1, 2), setting(2, 2), setting(3, 3)}});
  EXPECT_THAT(drain(),
              ElementsAre("start __QLBeacon:b1", "start __QLBeacon:b2", "start __QLBeacon:b3"));
  // Monitoring starts as soon as the queue runs, but the state is asked for later: nothing has
  // come at 1.1 s, and the answers are there at 1.2 s.
  timers.advance(1.1);
  EXPECT_THAT(drain(), IsEmpty());
  timers.advance(0.1);
  EXPECT_THAT(drain(), ElementsAre("state unknown __QLBeacon:b1", "state unknown __QLBeacon:b2",
                                   "state unknown __QLBeacon:b3"));
}

TEST_F(QLCoreLocationBeaconSensorTest, NothingIsSentOnceTheManagerHasGone) {
  sensor->startSensor();
  sensor->monitoredBeaconRanges().set(QLPBeaconSensor::BeaconRanges{{setting(1, 2)}});
  const BeaconRegion region = sensor->clBeaconRegionForBeacon(*door(1));
  EXPECT_TRUE(sensor->didEnterBeaconRegion(region));
  // An empty ranging result is accepted as well and adds no call to the main queue: the count
  // below stays at four.
  sensor->updateBeaconRanges({}, region);
  sensor->stopSensor();
  sim.reset();                         // the queued calls and the state request now find no manager
  EXPECT_EQ(mainQueue->runAll(), 4u);  // start and stop of monitoring and of ranging
  // Goes past the 1.2 s at which a state request would have been answered, so that its timer has
  // fired too.
  timers.advance(2);
  EXPECT_THAT(events->take(), IsEmpty());
}

TEST_F(QLCoreLocationBeaconSensorTest, RangingStartsOnceAndLogsTheDiscovery) {
  sensor->startSensor();
  sensor->monitoredBeaconRanges().set(QLPBeaconSensor::BeaconRanges{{setting(1, 2)}});
  const BeaconRegion region = sensor->clBeaconRegionForBeacon(*door(1));
  EXPECT_TRUE(sensor->didDetermineState(RegionState::inside, region));
  // The region was already reported as inside, so this second report is accepted but must not
  // start ranging again; the single log line below shows it.
  EXPECT_TRUE(sensor->didEnterBeaconRegion(region));
  drain();
  EXPECT_THAT(sim->rangedRegions(), ElementsAre(region));
  EXPECT_TRUE(sensor->isRangingForBeacon(*door(1)));
  EXPECT_THAT(log->take(), ElementsAre(fmt::format(
                               "SDK_Beacon_Discovery_Started, {} | SDKLog ref saved", kDoors)));
  EXPECT_TRUE(sensor->didExitBeaconRegion(region));
  drain();
  EXPECT_THAT(sim->rangedRegions(), IsEmpty());
  // A region that does not belong to the sensor's beacons is answered with false, which tells the
  // caller that it was not handled.
  EXPECT_FALSE(sensor->didEnterBeaconRegion(BeaconRegion{.identifier = "other"}));
}

TEST_F(QLCoreLocationBeaconSensorTest, RangingDetectsAtTheRequiredProximityOrNearer) {
  struct Case {
    const char* name;
    int required;
    Proximity seen;
    bool detected;
  };
  // Smaller numbers are nearer: immediate is 1, near 2 and far 3. With 2 required, 1 and 2 detect
  // and 3 does not. Unknown is 0 and must be excluded on its own, or it would pass as the nearest
  // of all.
  const Case cases[] = {
      {"nearer", 2, Proximity::immediate, true}, {"just so", 2, Proximity::near, true},
      {"too far", 2, Proximity::far, false},     {"unknown seen", 3, Proximity::unknown, false},
      {"any required", 0, Proximity::far, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sensor for each case, so that a detection from one case cannot satisfy the next.
    auto fresh =
        std::make_shared<QLCoreLocationBeaconSensor>(sim, timers, mainQueue, [] { return "ref"; });
    fresh->startSensor();
    fresh->monitoredBeaconRanges().set(QLPBeaconSensor::BeaconRanges{{setting(1, c.required)}});
    const BeaconRegion region = fresh->clBeaconRegionForBeacon(*door(1));
    fresh->updateBeaconRanges({RangedBeacon{.proximityUuid = *Uuid::fromString(kDoors),
                                            .major = 1,
                                            .minor = 1,
                                            .proximity = c.seen}},
                              region);
    const auto detected = fresh->detectedBeaconRanges().get();
    // No detection may show as no collection or as an empty one; both count as false here.
    EXPECT_EQ(detected.has_value() && detected->size() == 1, c.detected);
    fresh->stopSensor();
  }
}

// Observers keep the collection they were given: a removal builds a new one and notifies once.
TEST_F(QLCoreLocationBeaconSensorTest, RemovalReplacesTheDetectedCollectionWithOneNotice) {
  sensor->startSensor();
  sensor->monitoredBeaconRanges().set(
      QLPBeaconSensor::BeaconRanges{{setting(1, 2), setting(2, 2)}});
  sensor->setDetectedRange(1, door(1));
  sensor->setDetectedRange(2, door(2));
  const auto before = sensor->detectedBeaconRanges().get();
  ASSERT_TRUE(before.has_value());
  ASSERT_EQ(before->size(), 2u);

  std::vector<std::pair<QLPBeaconSensor::BeaconRanges, QLPBeaconSensor::BeaconRanges>> notices;
  // Both values are copied into the notice, so they can be compared after the removal is over.
  auto token = sensor->detectedBeaconRanges().addObserver(
      false, [&](const auto& old, const auto& now) { notices.emplace_back(old, now); });
  sensor->removeBeaconDetection({(*before)[0]});
  // The observer refers to the local vector, while the sensor lives on in the fixture, so it is
  // removed before the test returns.
  sensor->detectedBeaconRanges().removeBlockKVObservation(token);

  ASSERT_EQ(notices.size(), 1u);
  ASSERT_EQ(notices[0].first->size(), 2u);  // what observers held is untouched
  ASSERT_EQ(notices[0].second->size(), 1u);
  EXPECT_EQ(*(*notices[0].second)[0]->beacon()->ID(), "b2");
  EXPECT_EQ(before->size(), 2u);
}

TEST_F(QLCoreLocationBeaconSensorTest, ChangedRangesStopTheBeaconsThatLeft) {
  sensor->startSensor();
  sensor->monitoredBeaconRanges().set(
      QLPBeaconSensor::BeaconRanges{{setting(1, 2), setting(2, 2)}});
  sensor->setDetectedRange(1, door(1));
  drain();
  // Door 1 leaves, door 2 stays and door 3 is new. Leaving ends both the monitoring of door 1 and
  // the detection made above.
  sensor->monitoredBeaconRanges().set(
      QLPBeaconSensor::BeaconRanges{{setting(2, 2), setting(3, 2)}});
  mainQueue->runAll();
  std::vector<std::string> monitored;
  for (const auto& r : sim->monitoredRegions()) monitored.push_back(identifierOf(r));
  EXPECT_THAT(monitored, ElementsAre("__QLBeacon:b2", "__QLBeacon:b3"));
  // The collection is present but empty; value() would throw if it were absent.
  EXPECT_THAT(sensor->detectedBeaconRanges().get().value(), IsEmpty());
}

// A rule set may keep a beacon's id and give it another UUID, major or minor: the region of the
// beacon as it is now is monitored, and the detection of the one before ends.
TEST_F(QLCoreLocationBeaconSensorTest, ABeaconThatKeepsItsIdButNotItsRegionIsMonitoredAnew) {
  constexpr const char* kOtherUuid = "5A4BCFCE-174E-4BAC-A814-092E77F6B7E5";
  struct Case {
    const char* name;
    std::shared_ptr<const QLBeacon> now;
  };
  // Each case changes exactly one part of the region and keeps the id "b1", so a comparison by id
  // alone would see no change.
  const Case cases[] = {
      {"minor", std::make_shared<QLBeacon>("b1", "Door 1", kDoors, 1, 7)},
      {"major", std::make_shared<QLBeacon>("b1", "Door 1", kDoors, 4, 1)},
      {"uuid", std::make_shared<QLBeacon>("b1", "Door 1", kOtherUuid, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh =
        std::make_shared<QLCoreLocationBeaconSensor>(sim, timers, mainQueue, [] { return "ref"; });
    fresh->startSensor();
    fresh->monitoredBeaconRanges().set(QLPBeaconSensor::BeaconRanges{{setting(1, 2)}});
    fresh->setDetectedRange(2, door(1));
    fresh->monitoredBeaconRanges().set(
        QLPBeaconSensor::BeaconRanges{{std::make_shared<const QLBeaconSensorSetting>(c.now, 2)}});
    mainQueue->runAll();
    const auto regions = sim->monitoredRegions();
    // Exactly one region means that the earlier one was replaced and not left beside the new one.
    ASSERT_EQ(regions.size(), 1u);
    // The simulator can hold other kinds of region too; get_if gives null for those, and the next
    // check stops the test before it is used.
    const auto* found = std::get_if<BeaconRegion>(&regions[0]);
    ASSERT_NE(found, nullptr);
    const BeaconRegion& watched = *found;
    EXPECT_EQ(watched, fresh->clBeaconRegionForBeacon(*c.now));
    EXPECT_EQ(watched.major, c.now->major());
    EXPECT_EQ(watched.minor, c.now->minor());
    EXPECT_EQ(watched.proximityUuid, *Uuid::fromString(c.now->uuid()));
    EXPECT_THAT(fresh->detectedBeaconRanges().get().value(), IsEmpty());
    // The simulator is shared by the cases, so monitoring is stopped, the queued stop is run and
    // the recorded callbacks are thrown away before the next case.
    fresh->stopSensor();
    mainQueue->runAll();
    events->take();
  }
}

}  // namespace
}  // namespace zanthe
