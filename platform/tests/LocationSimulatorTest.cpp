/*
 * Feeds fixes and beacon sightings to a simulated location manager and compares the resulting
 * callbacks, recorded as lines of text. Callbacks wait in a manual queue, and scheduled steps wait
 * for a manual clock. A test therefore advances the timers first, where steps were scheduled, and
 * then calls drain() to deliver and collect the lines. Authorization lives in a separate shared
 * object that tests can also change directly.
 */
#include "platform/LocationSimulator.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/RecordingLocationDelegate.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Uuid kDoors = *Uuid::fromString("2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6");

// Longitude comes first because the tracks run along one parallel. A negative accuracy marks a fix
// whose coordinate is not valid.
Location fixAt(double longitude, double latitude = 50.0, double accuracy = 10) {
  return Location{.coordinate = {latitude, longitude}, .horizontalAccuracy = accuracy};
}

RangedBeacon beacon(int minor, Proximity proximity) {
  return RangedBeacon{.proximityUuid = kDoors, .major = 1, .minor = minor, .proximity = proximity};
}

// The identifier follows the minor number, so door(2) appears as "D2" in the recorded lines.
BeaconRegion door(int minor) {
  return BeaconRegion{
      .identifier = fmt::format("D{}", minor), .proximityUuid = kDoors, .major = 1, .minor = minor};
}

// Members are initialised in declaration order, so timers, queue and authorization must stay above
// sim, which is created from them.
class LocationSimulatorTest : public ::testing::Test {
 protected:
  // Delivers what the callback queue holds and returns the lines recorded.
  std::vector<std::string> drain() {
    queue->runAll();
    return events->take();
  }

  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<LocationAuthorization> authorization = std::make_shared<LocationAuthorization>();
  std::shared_ptr<LocationSimulator> sim = LocationSimulator::create(timers, queue, authorization);
  std::shared_ptr<RecordingLocationDelegate> events = std::make_shared<RecordingLocationDelegate>();
  void SetUp() override { sim->setDelegate(events); }
};

// Two circles about 715 m apart on one parallel; the track runs east through both, 179 m a step,
// while three beacons come into sight and leave again.
TEST_F(LocationSimulatorTest, TrackAcrossTwoRegionsAndPastThreeBeacons) {
  sim->startMonitoringForRegion(
      CircularRegion{.identifier = "A", .center = {50.0, 10.0}, .radius = 100});
  sim->startMonitoringForRegion(
      CircularRegion{.identifier = "B", .center = {50.0, 10.01}, .radius = 100});
  for (int minor : {1, 2, 3}) sim->startMonitoringForRegion(door(minor));
  // With neither major nor minor set, this region covers all three beacons. Ranging adds no
  // "start" line of its own.
  sim->startRangingBeaconsInRegion(BeaconRegion{.identifier = "all", .proximityUuid = kDoors});
  EXPECT_THAT(drain(), ElementsAre("start A", "start B", "start D1", "start D2", "start D3"));

  using Sightings = std::vector<RangedBeacon>;
  // Times are seconds after play(). Each circle has a radius of 100 m, so a fix one 179 m step
  // from its centre is already outside.
  sim->play({
      {0, fixAt(9.995)},
      {1, Sightings{}},
      {10, fixAt(9.9975)},
      {15, Sightings{beacon(1, Proximity::near)}},
      {20, fixAt(10.0)},
      {25, Sightings{beacon(1, Proximity::immediate), beacon(2, Proximity::far)}},
      {30, fixAt(10.0025)},
      {35, Sightings{beacon(2, Proximity::near), beacon(3, Proximity::near)}},
      {60, fixAt(10.01)},
      {65, Sightings{}},
      {70, fixAt(10.0125)},
  });
  EXPECT_THAT(drain(), IsEmpty());  // nothing plays before its time

  timers.advance(1);
  // The first fix settles the circles and the first sighting, though empty, settles the doors.
  // Learning an initial outside state is not an exit, so no "exit" lines appear.
  EXPECT_THAT(drain(), ElementsAre("state outside A", "state outside B", "state outside D1",
                                   "state outside D2", "state outside D3", "range all"));
  timers.advance(14);
  // The fix at 10 s is still 179 m west of A and changes no state, so it leaves no line.
  EXPECT_THAT(drain(), ElementsAre("state inside D1", "enter D1", "range all 1.1/near"));
  // Answers from the last sighting, without an enter or exit.
  sim->requestStateForRegion(door(2));
  EXPECT_THAT(drain(), ElementsAre("state outside D2"));

  timers.advance(20);
  // Covers 20 to 35 s. At 25 s beacon 1 merely changes proximity, so D1 stays silent and only the
  // range line shows it. At 35 s it is missing from the sighting, which counts as leaving. Within
  // one sighting the region lines come before the range line.
  EXPECT_THAT(drain(), ElementsAre("state inside A", "enter A", "state inside D2", "enter D2",
                                   "range all 1.1/immediate 1.2/far", "state outside A", "exit A",
                                   "state outside D1", "exit D1", "state inside D3", "enter D3",
                                   "range all 1.2/near 1.3/near"));
  timers.advance(35);
  // Covers the steps at 60, 65 and 70 s. The empty sighting takes both remaining doors out and
  // still yields a range line with no beacons.
  EXPECT_THAT(drain(),
              ElementsAre("state inside B", "enter B", "state outside D2", "exit D2",
                          "state outside D3", "exit D3", "range all", "state outside B", "exit B"));
  sim->requestStateForRegion(
      CircularRegion{.identifier = "B", .center = {50.0, 10.01}, .radius = 100});
  EXPECT_THAT(drain(), ElementsAre("state outside B"));
  // Playing the last step must leave no timer behind.
  EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(LocationSimulatorTest, StateIsUnknownBeforeAnythingWasSeen) {
  sim->requestStateForRegion(
      CircularRegion{.identifier = "A", .center = {50.0, 10.0}, .radius = 100});
  sim->requestStateForRegion(door(1));
  EXPECT_THAT(drain(), ElementsAre("state unknown A", "state unknown D1"));
}

TEST_F(LocationSimulatorTest, RegionThatAsksNotToBeNotifiedHearsOnlyItsState) {
  sim->startMonitoringForRegion(CircularRegion{
      .identifier = "A", .center = {50.0, 10.0}, .radius = 100, .notifyOnEntry = false});
  // About 715 m from the centre, so the region starts outside and the next fix is a real entry.
  // That entry gives its state line without "enter A"; the exit is still announced because only
  // notifyOnEntry was turned off.
  sim->feedLocation(fixAt(9.99));
  sim->feedLocation(fixAt(10.0));
  sim->feedLocation(fixAt(9.99));
  EXPECT_THAT(drain(), ElementsAre("start A", "state outside A", "state inside A",
                                   "state outside A", "exit A"));
}

TEST_F(LocationSimulatorTest, MonitoringRefusals) {
  struct Case {
    const char* name;
    AuthorizationStatus status;
    Region region;
    const char* expected;
  };
  // The bad regions below each change one field of this one, so a refusal can be traced to that
  // field.
  const CircularRegion valid{.identifier = "R", .center = {50.0, 10.0}, .radius = 100};
  CircularRegion tooLarge = valid;
  tooLarge.radius = LocationManager::kMaximumRegionMonitoringDistance * 2;
  CircularRegion empty = valid;
  empty.radius = 0;
  CircularRegion offEarth = valid;
  // Latitude ends at 90 degrees.
  offEarth.center = {95.0, 10.0};
  // Code 4 stands for missing permission: monitoring needs authorizedAlways, so permission while
  // in use is refused like a denial. Code 5 is given for regions that cannot be monitored although
  // permission is there.
  const Case cases[] = {
      {"when in use", AuthorizationStatus::authorizedWhenInUse, valid, "fail R 4"},
      {"denied", AuthorizationStatus::denied, door(1), "fail D1 4"},
      {"radius too large", AuthorizationStatus::authorizedAlways, tooLarge, "fail R 5"},
      {"no radius", AuthorizationStatus::authorizedAlways, empty, "fail R 5"},
      {"invalid centre", AuthorizationStatus::authorizedAlways, offEarth, "fail R 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    authorization->setAuthorizationStatus(c.status);
    sim->startMonitoringForRegion(c.region);
    EXPECT_THAT(drain(), ElementsAre(c.expected));
    // A refused region must not be kept, which also leaves the next row an empty start.
    EXPECT_THAT(sim->monitoredRegions(), IsEmpty());
  }
}

TEST_F(LocationSimulatorTest, RegionLimitRefusesOneMoreButTakesAReplacement) {
  for (std::size_t i = 0; i < LocationManager::kMaximumMonitoredRegions; ++i) {
    sim->startMonitoringForRegion(
        CircularRegion{.identifier = fmt::format("{}", i), .center = {50.0, 10.0}, .radius = 100});
  }
  // Discards the "start" lines of the regions that fill the limit.
  drain();
  sim->startMonitoringForRegion(door(1));
  // Identifier "0" is already monitored, so this replaces that region and the count stays at the
  // limit. The door before it has a new identifier and is refused.
  sim->startMonitoringForRegion(
      CircularRegion{.identifier = "0", .center = {51.0, 10.0}, .radius = 50});
  EXPECT_THAT(drain(), ElementsAre("fail D1 5", "start 0"));
  EXPECT_EQ(sim->monitoredRegions().size(), LocationManager::kMaximumMonitoredRegions);
  sim->stopMonitoringForRegion(door(1));  // not monitored: nothing changes
  // The identifier alone selects the region to stop; centre and radius are not given here.
  sim->stopMonitoringForRegion(CircularRegion{.identifier = "3"});
  EXPECT_EQ(sim->monitoredRegions().size(), LocationManager::kMaximumMonitoredRegions - 1);
}

TEST_F(LocationSimulatorTest, DeliveredFixesFollowTheFilters) {
  struct Case {
    const char* name;
    bool standard;
    bool significant;
    double distanceFilter;
    std::vector<std::string> expected;
  };
  // Fixes 0, 179, 358, 537 and 716 m east of the first, then one with no valid coordinate.
  const Case cases[] = {
      {"every fix",
       true,
       false,
       kDistanceFilterNone,
       {"location 50.0000,10.0000", "location 50.0000,10.0025", "location 50.0000,10.0050",
        "location 50.0000,10.0075", "location 50.0000,10.0100"}},
      {"300 m filter",
       true,
       false,
       300,
       {"location 50.0000,10.0000", "location 50.0000,10.0050", "location 50.0000,10.0100"}},
      {"significant changes",
       false,
       true,
       kDistanceFilterNone,
       {"location 50.0000,10.0000", "location 50.0000,10.0075"}},
      {"not started", false, false, kDistanceFilterNone, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each row, so no started service, filter or previously delivered fix
    // carries over.
    auto manager = LocationSimulator::create(timers, queue, authorization);
    manager->setDelegate(events);
    manager->setDistanceFilter(c.distanceFilter);
    if (c.standard) manager->startUpdatingLocation();
    if (c.significant) manager->startMonitoringSignificantLocationChanges();
    // Distance is measured from the last delivered fix, not the last one fed. With the 300 m
    // filter, 179 m is held back, 358 m passes, 537 m is just 179 m further on and is held back,
    // and 716 m passes. Significant changes need a longer move: 358 m is not enough, 537 m is.
    for (double lon : {10.0, 10.0025, 10.005, 10.0075, 10.01}) manager->feedLocation(fixAt(lon));
    manager->feedLocation(fixAt(10.02, 50.0, -1));
    EXPECT_EQ(drain(), c.expected);
    // The invalid fix reaches no delegate, yet location() still returns it as the latest one.
    EXPECT_EQ(manager->location()->horizontalAccuracy, -1);
  }
}

TEST_F(LocationSimulatorTest, DeniedUpdatesFailAndAuthorizationChangesAreReported) {
  // Set on the shared object before the start, this produces no authorization line; the later
  // change made through sim does.
  authorization->setAuthorizationStatus(AuthorizationStatus::denied);
  sim->startUpdatingLocation();
  EXPECT_FALSE(sim->isUpdatingLocation());
  sim->setAuthorizationStatus(AuthorizationStatus::denied);  // no change, no callback
  sim->setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
  // The refused start was not remembered, so updates must be requested again once permission is
  // given.
  sim->startUpdatingLocation();
  sim->feedLocation(fixAt(10.0));
  EXPECT_THAT(drain(), ElementsAre("error 1", "authorization authorizedWhenInUse",
                                   "location 50.0000,10.0000"));
}

TEST_F(LocationSimulatorTest, TrackPlaysAtTheSpacingOfItsTimestamps) {
  sim->startUpdatingLocation();
  std::vector<Location> track;
  for (int i = 0; i < 3; ++i) {
    Location fix = fixAt(10.0 + i * 0.001);
    // Timestamps 0, 30 and 60 s after the start; playback uses their spacing.
    fix.timestamp = ManualClock::kDefaultStart.adding(i * 30.0);
    track.push_back(fix);
  }
  sim->playTrack(track);
  // Even the first fix is played by a timer, so the clock must run once, though by zero seconds.
  timers.advance(0);
  EXPECT_THAT(drain(), ElementsAre("location 50.0000,10.0000"));
  // One second short of the second fix.
  timers.advance(29);
  EXPECT_THAT(drain(), IsEmpty());
  timers.advance(1);
  EXPECT_THAT(drain(), ElementsAre("location 50.0000,10.0010"));
  sim->stopPlaying();
  // Would pass the third fix, due at 60 s, had playing not been stopped.
  timers.advance(60);
  EXPECT_THAT(drain(), IsEmpty());
}

TEST_F(LocationSimulatorTest, CallbacksQueuedForAManagerThatIsGoneAreDropped) {
  sim->startUpdatingLocation();
  sim->feedLocation(fixAt(10.0));
  sim->play({{5, fixAt(10.1)}});
  // One callback is already queued and one step is due at 5 s. Neither may keep the manager alive
  // or reach the delegate once the fixture lets go of it.
  sim.reset();
  timers.advance(10);
  EXPECT_THAT(drain(), IsEmpty());
}

}  // namespace
}  // namespace zanthe
