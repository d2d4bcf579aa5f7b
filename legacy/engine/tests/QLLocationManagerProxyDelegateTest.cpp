#include "legacy/engine/QLLocationManagerProxyDelegate.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/RecordingLocationDelegate.hpp"
#include "testing/SessionLogLines.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kDoors = "2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6";

Location fixAt(double longitude, double accuracy = 10) {
  return Location{.coordinate = {50.0, longitude}, .horizontalAccuracy = accuracy};
}

RangedBeacon sighting(int minor, Proximity proximity) {
  return RangedBeacon{.proximityUuid = *Uuid::fromString(kDoors),
                      .major = 1,
                      .minor = minor,
                      .proximity = proximity};
}

std::shared_ptr<const QLRuleFence> circleFence(const std::string& id, double longitude) {
  return std::make_shared<QLRuleFence>(id, id, 0,
                                       std::make_shared<QLCircle>(QLPoint(longitude, 50.0), 100));
}

std::shared_ptr<const QLBeacon> door(int minor) {
  return std::make_shared<QLBeacon>(fmt::format("b{}", minor), fmt::format("Door {}", minor),
                                    kDoors, 1, minor);
}

std::string describe(const QLCoreLocationRegionMonitoringSensor::Fences& fences) {
  std::string text = "fences";
  for (const auto& f : fences) text = fmt::format("{} {}", text, *f->ID());
  return text;
}

std::string describe(const QLPBeaconSensor::BeaconRanges& ranges) {
  std::string text = "beacons";
  for (const auto& s : ranges.value_or(QLPBeaconSensor::BeaconRanges::value_type{})) {
    text = fmt::format("{} {}/{}", text, *s->beacon()->ID(), s->proximity());
  }
  return text;
}

// The real bridge and sensors over the simulator; the main queue, the sensors queue and the
// timers are manual, so `pump` plays everything due in the order it was queued.
class QLLocationManagerProxyDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLSensorsQueue::setSharedQueue(sensorsQueue);
    QLSessionLogger::setWriter(log);
    QLSessionLogger::setSDKLoggingEnabled(true);
    authorization->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
    sim->setDelegate(bridge);
    bridge->setDelegate(host);
    fenceObservation = regionSensor->hittingFences().addObserver(
        false, [this](const auto&, const auto& now) { seen.push_back(describe(now)); });
    beaconObservation = beaconSensor->detectedBeaconRanges().addObserver(
        false, [this](const auto&, const auto& now) { seen.push_back(describe(now)); });
  }
  void TearDown() override {
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLSessionLogger::setWriter(nullptr);
    QLSensorsQueue::setSharedQueue(nullptr);
  }

  void pump() {
    while (mainQueue->runAll() + sensorsQueue->runAll() > 0) {
    }
  }
  std::vector<std::string> advance(double seconds) {
    timers.advance(seconds);
    pump();
    return std::exchange(seen, {});
  }

  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> mainQueue = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<ManualExecutor> sensorsQueue = std::make_shared<ManualExecutor>("sensors");
  std::shared_ptr<LocationAuthorization> authorization = std::make_shared<LocationAuthorization>();
  std::shared_ptr<LocationSimulator> sim =
      LocationSimulator::create(timers, mainQueue, authorization);
  std::shared_ptr<QLCoreLocationSensor> locationSensor =
      std::make_shared<QLCoreLocationSensor>(sim, mainQueue);
  std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionSensor =
      std::make_shared<QLCoreLocationRegionMonitoringSensor>(sim, mainQueue);
  std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor =
      std::make_shared<QLCoreLocationHeadingSensor>(sim, mainQueue);
  std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor =
      std::make_shared<QLCoreLocationBeaconSensor>(sim, timers, mainQueue, [] { return "ref"; });
  std::shared_ptr<QLLocationManagerProxyDelegate> bridge =
      std::make_shared<QLLocationManagerProxyDelegate>(sim, locationSensor, regionSensor,
                                                       headingSensor, beaconSensor, mainQueue,
                                                       [] { return "ref"; });
  std::shared_ptr<RecordingLocationDelegate> host = std::make_shared<RecordingLocationDelegate>();
  std::shared_ptr<SessionLogLines> log = std::make_shared<SessionLogLines>();
  std::vector<std::string> seen;
  std::shared_ptr<QLKVObservation> fenceObservation;
  std::shared_ptr<QLKVObservation> beaconObservation;
};

// Two circles about 715 m apart on one parallel; the track runs east through both while three
// doors come into sight and leave again. The host watches a region of its own over the first.
TEST_F(QLLocationManagerProxyDelegateTest, TrackAcrossTwoFencesAndPastThreeBeacons) {
  regionSensor->setMonitoredFences({circleFence("A", 10.0), circleFence("B", 10.01)});
  regionSensor->startSensor();
  beaconSensor->startSensor();
  beaconSensor->monitoredBeaconRanges().set(QLPBeaconSensor::BeaconRanges{{
      std::make_shared<const QLBeaconSensorSetting>(door(1), 2),
      std::make_shared<const QLBeaconSensorSetting>(door(2), 2),
      std::make_shared<const QLBeaconSensorSetting>(door(3), 3),
  }});
  sim->startMonitoringForRegion(
      CircularRegion{.identifier = "host", .center = {50.0, 10.0}, .radius = 100});
  pump();
  EXPECT_THAT(sim->monitoredRegions(), ::testing::SizeIs(6));
  EXPECT_THAT(host->take(), ElementsAre("start host"));

  using Sightings = std::vector<RangedBeacon>;
  sim->play({
      {0, fixAt(9.995)},
      {1, Sightings{}},
      {10, fixAt(9.9975)},
      {15, Sightings{sighting(1, Proximity::near)}},
      {20, fixAt(10.0)},
      {25, Sightings{sighting(1, Proximity::immediate), sighting(2, Proximity::far)}},
      {30, fixAt(10.0025)},
      {35, Sightings{sighting(2, Proximity::near), sighting(3, Proximity::near)}},
      {40, Sightings{sighting(2, Proximity::near), sighting(3, Proximity::far)}},
      {60, fixAt(10.01)},
      {65, Sightings{}},
      {70, fixAt(10.0125)},
  });
  // Nothing seen yet: the doors' state requests, 1.2 s after monitoring began, find them outside.
  EXPECT_THAT(advance(2), IsEmpty());
  EXPECT_THAT(host->take(), ElementsAre("state outside host"));
  // Door 1 comes into sight: its region is entered and ranging starts, so the sighting itself is
  // not a ranging result yet.
  EXPECT_THAT(advance(13), IsEmpty());
  // Inside A; door 1 ranged immediate (its required near or nearer), door 2 too far and not
  // ranged before this round.
  EXPECT_THAT(advance(10), ElementsAre("fences A", "beacons b1/1"));
  EXPECT_THAT(host->take(), ElementsAre("state inside host", "enter host"));
  // Out of A; door 1 out of sight, door 2 near; door 3 entered, ranged from the next round.
  EXPECT_THAT(advance(10), ElementsAre("fences", "beacons", "beacons b2/2"));
  EXPECT_THAT(host->take(), ElementsAre("state outside host", "exit host"));
  // Door 3 far is enough for it; then B, both doors out of sight (one round per door region),
  // and out of B.
  EXPECT_THAT(advance(35),
              ElementsAre("beacons b2/2 b3/3", "fences B", "beacons b3/3", "beacons", "fences"));
  EXPECT_THAT(host->take(), IsEmpty());
  EXPECT_THAT(sim->rangedRegions(), IsEmpty());
}

TEST_F(QLLocationManagerProxyDelegateTest, RegionEventsNoSensorClaimsReachTheHost) {
  regionSensor->setMonitoredFences({circleFence("A", 10.0)});
  regionSensor->startSensor();
  beaconSensor->startSensor();
  beaconSensor->monitoredBeaconRanges().set(
      QLPBeaconSensor::BeaconRanges{{std::make_shared<const QLBeaconSensorSetting>(door(1), 2)}});
  pump();
  host->take();
  const Region internal =
      *QLCoreLocationRegionMonitoringSensor::regionForFence(*circleFence("A", 10.0));
  const Region hosts = CircularRegion{.identifier = "host", .center = {50.0, 10.0}, .radius = 100};
  const Region ourDoor = beaconSensor->clBeaconRegionForBeacon(*door(1));
  const Region otherDoor = BeaconRegion{.identifier = "lobby", .proximityUuid = Uuid::random()};
  const Error failure{kLocationErrorDomain, kLocationErrorRegionMonitoringFailure};
  struct Case {
    const char* name;
    std::function<void(LocationManager&)> deliver;
    std::vector<std::string> host;
  };
  const Case cases[] = {
      {"enter of the host's region",
       [&](auto& m) { bridge->didEnterRegion(m, hosts); },
       {"enter host"}},
      {"exit of the host's region",
       [&](auto& m) { bridge->didExitRegion(m, hosts); },
       {"exit host"}},
      {"state of the host's region",
       [&](auto& m) { bridge->didDetermineState(m, RegionState::inside, hosts); },
       {"state inside host"}},
      {"failure of the host's region",
       [&](auto& m) { bridge->monitoringDidFailForRegion(m, hosts, failure); },
       {"fail host 5"}},
      {"failure of a beacon region not ours",
       [&](auto& m) { bridge->monitoringDidFailForRegion(m, otherDoor, failure); },
       {"fail lobby 5"}},
      {"enter of a beacon region not ours",
       [&](auto& m) { bridge->didEnterRegion(m, otherDoor); },
       {"enter lobby"}},
      {"enter of a fence region", [&](auto& m) { bridge->didEnterRegion(m, internal); }, {}},
      {"failure of a fence region",
       [&](auto& m) { bridge->monitoringDidFailForRegion(m, internal, failure); },
       {}},
      {"state of our beacon region",
       [&](auto& m) { bridge->didDetermineState(m, RegionState::outside, ourDoor); },
       {}},
      {"failure of our beacon region",
       [&](auto& m) { bridge->monitoringDidFailForRegion(m, ourDoor, failure); },
       {}},
      {"ranging of any region",
       [&](auto& m) { bridge->didRangeBeacons(m, {}, std::get<BeaconRegion>(otherDoor)); },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.deliver(*sim);
    EXPECT_THAT(host->take(), IsEmpty()) << "forwarded before the sensors queue ran";
    pump();
    EXPECT_EQ(host->take(), c.host);
  }
  // The fence region was entered, then its monitoring failed: no hit is left standing.
  EXPECT_THAT(std::exchange(seen, {}), ElementsAre("fences A", "fences"));
}

class DropAll final : public QLPCoreLocationFilter {
 public:
  std::vector<Location> filterLocations(const std::vector<Location>&) override { return {}; }
};

TEST_F(QLLocationManagerProxyDelegateTest, FixesPassTheFiltersAndWriteOneLineEach) {
  std::vector<std::optional<Location>> published;
  auto token = locationSensor->location().addObserver(
      false, [&](const auto&, const auto& now) { published.push_back(now); });
  Location fix{.coordinate = {50.1234567, 10.5},
               .horizontalAccuracy = 12.345,
               .course = 90,
               .speed = 1.5,
               .timestamp = Date{0}};
  bridge->didUpdateLocations(*sim, {fix, fixAt(10.0)});
  pump();
  EXPECT_THAT(log->take(),
              ElementsAre("SDK_Location_Update,50.123457,10.500000,12.35,platform,Unknown,,90.00,"
                          "1.50 | SDKLog ref saved",
                          "SDK_Location_Update,50.000000,10.000000,10.00,platform,Unknown,,-1.00,"
                          "-1.00 | SDKLog ref saved"));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0], fixAt(10.0));

  // With filtering on at ten metres, the real-time filter replaces the log lines.
  bridge->setRealtimeCompositeFilter(std::make_shared<DropAll>());
  bridge->setFilteringEnabled(true);
  sim->setDesiredAccuracy(kLocationAccuracyNearestTenMeters);
  bridge->didUpdateLocations(*sim, {fixAt(10.0)});
  pump();
  EXPECT_THAT(log->take(), IsEmpty());

  sim->setDesiredAccuracy(kLocationAccuracyHundredMeters);
  bridge->setLocationFilter(std::make_shared<DropAll>());
  bridge->didUpdateLocations(*sim, {fixAt(10.0)});
  pump();
  EXPECT_THAT(log->take(), IsEmpty());
  EXPECT_EQ(published.size(), 1u);  // nothing left reaches the location sensor
  locationSensor->location().removeBlockKVObservation(token);
}

TEST_F(QLLocationManagerProxyDelegateTest, AuthorizationChangesArePublished) {
  bridge->didChangeAuthorizationStatus(*sim, AuthorizationStatus::denied);
  EXPECT_EQ(bridge->authorizationStatus().get(), AuthorizationStatus::notDetermined);
  pump();
  EXPECT_EQ(bridge->authorizationStatus().get(), AuthorizationStatus::denied);
  EXPECT_THAT(host->take(), IsEmpty());
}

TEST_F(QLLocationManagerProxyDelegateTest, HeadingsReachTheHeadingSensorAndTheHost) {
  const Heading heading{.magneticHeading = 42, .trueHeading = 43, .headingAccuracy = 5};
  bridge->didUpdateHeading(*sim, heading);
  EXPECT_THAT(host->take(), ElementsAre("heading 42"));
  // The sensor takes it on the sensors queue.
  EXPECT_FALSE(headingSensor->heading().get().has_value());
  pump();
  EXPECT_EQ(headingSensor->heading().get(), heading);
}

TEST_F(QLLocationManagerProxyDelegateTest, RegionStateRequestsAfterTheManagerHasGoneSendNothing) {
  regionSensor->setMonitoredFences({circleFence("A", 10.0)});
  regionSensor->startSensor();
  pump();
  regionSensor->requestStateForRegions();
  sim.reset();
  pump();
  EXPECT_THAT(host->take(), IsEmpty());
  EXPECT_THAT(seen, IsEmpty());
}

std::optional<CircularRegion> monitored(const LocationManager& manager, const std::string& id) {
  for (const auto& region : manager.monitoredRegions()) {
    if (const auto* circle = std::get_if<CircularRegion>(&region);
        circle && circle->identifier == id)
      return *circle;
  }
  return std::nullopt;
}

// The device region and the farthest exit region are drawn at the first fix, and again around
// the device each time it leaves one of them.
TEST_F(QLLocationManagerProxyDelegateTest, ExitRegionsAreDrawnAroundTheDeviceAsItMoves) {
  const auto& deviceId = ZantheSDKConstants::quillonDeviceExitRegionIdentifier();
  const auto& farthestId = ZantheSDKConstants::quillonFarthestExitRegionIdentifier();
  std::vector<bool> exits;
  auto exitObservation = regionSensor->deviceExitDetected().addObserver(
      false, [&](bool, bool now) { exits.push_back(now); });
  regionSensor->setMonitoredFences({circleFence("A", 10.0), circleFence("B", 10.01)});
  regionSensor->startSensor();
  pump();
  EXPECT_FALSE(monitored(*sim, deviceId));  // no fix yet
  EXPECT_FALSE(monitored(*sim, farthestId));

  const Location first = fixAt(9.999);
  sim->feedLocation(first);
  regionSensor->locationUpdated(first);
  pump();
  auto device = monitored(*sim, deviceId);
  auto farthest = monitored(*sim, farthestId);
  ASSERT_TRUE(device && farthest);
  EXPECT_EQ(device->center, first.coordinate);
  EXPECT_EQ(device->radius, ZantheSDKConstants::defaultDeviceExitRegionRadius());
  EXPECT_EQ(farthest->center, first.coordinate);
  EXPECT_DOUBLE_EQ(farthest->radius, first.distanceFrom(fixAt(10.01)));  // B's centre
  EXPECT_THAT(exits, IsEmpty());

  // About 210 m east: out of the device region, which follows the device; a scattered fix widens
  // it to its accuracy.
  const Location moved = fixAt(10.002, 80);
  sim->feedLocation(moved);
  pump();
  EXPECT_THAT(exits, ElementsAre(true, false));
  device = monitored(*sim, deviceId);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->center, moved.coordinate);
  EXPECT_EQ(device->radius, 80);
  EXPECT_EQ(monitored(*sim, farthestId)->center, moved.coordinate);

  // Without fence regions there is nothing to reach; stopping removes the device region too.
  regionSensor->setMonitoredFences({});
  pump();
  EXPECT_FALSE(monitored(*sim, farthestId));
  regionSensor->stopSensor();
  pump();
  EXPECT_THAT(sim->monitoredRegions(), IsEmpty());
}

// A fence awaiting its check-out keeps its region; leaving it is the check-out's cue.
TEST_F(QLLocationManagerProxyDelegateTest, FencesAwaitingCheckOutKeepTheirRegionsUntilLeft) {
  const auto a = circleFence("A", 10.0);
  std::vector<std::string> awaiting;
  auto awaitingObservation = regionSensor->hittingFencesAwaitingCheckOut().addObserver(
      false, [&](const auto&, const auto& now) { awaiting.push_back(describe(now)); });
  regionSensor->setMonitoredFences({a});
  regionSensor->startSensor();
  sim->feedLocation(fixAt(10.0));
  pump();
  EXPECT_THAT(std::exchange(seen, {}), ElementsAre("fences A"));

  // The tracker no longer watches A for check-ins but keeps it for its check-out.
  regionSensor->setMonitoredFencesAwaitingCheckOut({a});
  regionSensor->setMonitoredFences({});
  pump();
  EXPECT_THAT(std::exchange(seen, {}), ElementsAre("fences"));
  EXPECT_THAT(awaiting, ElementsAre("fences A"));
  EXPECT_TRUE(regionSensor->isFenceInCurrentlyMonitoredRegions(*a));
  const auto region = *QLCoreLocationRegionMonitoringSensor::regionForFence(*a);
  EXPECT_THAT(regionSensor->monitoredFencesForRegion(region), IsEmpty());
  EXPECT_EQ(describe(regionSensor->monitoredFencesForRegion(region, false)), "fences A");

  sim->feedLocation(fixAt(10.005));
  pump();
  EXPECT_THAT(awaiting, ElementsAre("fences A", "fences"));
  EXPECT_THAT(seen, IsEmpty());
  regionSensor->setMonitoredFencesAwaitingCheckOut({});
  pump();
  EXPECT_FALSE(monitored(*sim, region.identifier));
}

// The region sensor alone on the simulator, for the calls it makes; nothing routes callbacks back.
class QLCoreLocationRegionMonitoringSensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    authorization->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
  }

  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<LocationAuthorization> authorization = std::make_shared<LocationAuthorization>();
  std::shared_ptr<LocationSimulator> sim = LocationSimulator::create(timers, main, authorization);
  QLCoreLocationRegionMonitoringSensor sensor{sim, main};
};

TEST_F(QLCoreLocationRegionMonitoringSensorTest, FencesAwaitingCheckOutComeFirstWithinTheLimit) {
  const int limit = ZantheSDKConstants::defaultMaxMonitoringRegions();
  QLCoreLocationRegionMonitoringSensor::Fences fences;
  for (int i = 0; i < limit; ++i) fences.push_back(circleFence(fmt::format("f{}", i), 10.0));
  const auto leaving = circleFence("leaving", 10.0);
  sensor.setMonitoredFences(fences);
  sensor.setMonitoredFencesAwaitingCheckOut({leaving, fences[0]});  // f0: one region for both
  sensor.startSensor();
  main->runAll();
  EXPECT_EQ(sim->monitoredRegions().size(), static_cast<std::size_t>(limit));
  EXPECT_TRUE(sensor.isFenceInCurrentlyMonitoredRegions(*leaving));
  EXPECT_TRUE(sensor.isFenceInCurrentlyMonitoredRegions(*fences[0]));
  EXPECT_TRUE(sensor.isFenceInCurrentlyMonitoredRegions(*fences[limit - 2]));
  EXPECT_FALSE(sensor.isFenceInCurrentlyMonitoredRegions(*fences[limit - 1]));
  sensor.setMonitoredFencesAwaitingCheckOut({});
  main->runAll();
  EXPECT_FALSE(sensor.isFenceInCurrentlyMonitoredRegions(*leaving));
  EXPECT_TRUE(sensor.isFenceInCurrentlyMonitoredRegions(*fences[limit - 1]));
}

TEST_F(QLCoreLocationRegionMonitoringSensorTest, OnlyCircularFencesWithinTheLimitGetRegions) {
  QLCoreLocationRegionMonitoringSensor::Fences fences{
      std::make_shared<QLRuleFence>("point", "point", 0, std::make_shared<QLPoint>(10.0, 50.0))};
  const int limit = ZantheSDKConstants::defaultMaxMonitoringRegions();
  for (int i = 0; i <= limit; ++i) fences.push_back(circleFence(fmt::format("f{}", i), 10.0));
  sensor.setMonitoredFences(fences);
  sensor.startSensor();
  main->runAll();
  EXPECT_EQ(sim->monitoredRegions().size(), static_cast<std::size_t>(limit));
  EXPECT_FALSE(sensor.isFenceInCurrentlyMonitoredRegions(*fences[0]));
  EXPECT_FALSE(sensor.isFenceInCurrentlyMonitoredRegions(*fences.back()));
  EXPECT_TRUE(sensor.isFenceInCurrentlyMonitoredRegions(*fences[1]));
  sensor.setMonitoredFences({fences[2]});
  main->runAll();
  EXPECT_EQ(sim->monitoredRegions().size(), 1u);
  sensor.stopSensor();
  main->runAll();
  EXPECT_THAT(sim->monitoredRegions(), IsEmpty());
}

}  // namespace
}  // namespace zanthe
