/*
 * Covers the way from a configured profile to a working device and the values its sensors then
 * hand out. Recording makers show which device a profile selects, and the slot tests show that the
 * choice is made once and that a failed attempt can be repeated. The host, remote and log-file
 * devices are then fed by a simulator, a loopback host and parsed log entries, and read through
 * the sensor interfaces. The last tests cover the accessor table and two numeric helpers. Queues,
 * timers and clocks are mostly manual, so a test has to pump or advance them before it looks.
 */
#include "legacy/engine/QLDevice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

#include "core/logging/QLSessionLogger.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/engine/QLAcceleration.hpp"
#include "legacy/engine/QLAndroidLogFileiOSDevice.hpp"
#include "legacy/engine/QLDeviceSlot.hpp"
#include "legacy/engine/QLEnergyTestRemoteiOSDevice.hpp"
#include "legacy/engine/QLGetDouble.hpp"
#include "legacy/engine/QLHostiOSDevice.hpp"
#include "legacy/engine/QLRemoteiOSDevice.hpp"
#include "legacy/engine/QLSensorRequirementManager.hpp"
#include "legacy/engine/QLiOSDevice.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/FakeAccelerometer.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/FakeRemoteSensorHost.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using ::testing::IsEmpty;

// A device that only records how it was made.
class MadeDevice final : public QLDevice {
 public:
  MadeDevice(std::string_view kind, std::string host = {}, int port = 0)
      : QLDevice(kind, {}), host(std::move(host)), port(port) {}
  const std::string host;
  const int port;
};

// Stands in for the real makers, so choosing a device opens no connection and starts no sensor.
// The host maker leaves the name empty and the port 0, which the expected values of the host cases
// rely on.
QLDevice::Makers recordingMakers() {
  return {.host = [] { return std::make_shared<MadeDevice>("host"); },
          .remote = [](const std::string& host,
                       int port) { return std::make_shared<MadeDevice>("remote", host, port); },
          .energyTest =
              [](const std::string& host, int port) {
                return std::make_shared<MadeDevice>("remoteEnergyTest", host, port);
              }};
}

// The first four fields are the input, where name only labels the case; the last three are what
// the made device must have recorded.
struct ProfileCase {
  const char* name;
  const char* identifier;
  const char* hostInfo;  // JSON
  bool remoteEnabled;
  const char* kind;
  const char* host;
  int port;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in place
// of the raw bytes of the struct.
void PrintTo(const ProfileCase& c, std::ostream* out) {
  *out << c.name;
}

class QLDeviceForProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(QLDeviceForProfileTest, MakesTheDeviceTheProfileNames) {
  const auto& c = GetParam();
  const auto device =
      QLDevice::deviceForProfile({.profileIdentifier = c.identifier,
                                  .hostInfo = nlohmann::json::parse(c.hostInfo),
                                  .settings = {.remoteProfilesEnabled = c.remoteEnabled}},
                                 recordingMakers());
  // Gives null if the device did not come from the recording makers, and the assertion then stops
  // the test before the pointer is used.
  const auto* made = dynamic_cast<const MadeDevice*>(device.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->deviceKind(), c.kind);
  EXPECT_EQ(made->host, c.host);
  EXPECT_EQ(made->port, c.port);
}

// A remote profile that is not enabled falls back to the host device instead of throwing. Unusable
// host information gives the default address or port. The names also become part of the test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Profiles, QLDeviceForProfileTest,
    ::testing::Values(
        ProfileCase{"normal", "QLZantheDeviceProfileNormal", "{}", true, "host", "", 0},
        ProfileCase{"remoteDefaults", "QLZantheDeviceProfileRemote", "{}", true, "remote",
                    "127.0.0.1", 6868},
        ProfileCase{"remoteFromHostInfo", "QLZantheDeviceProfileRemote",
                    R"({"QLZantheDeviceRemoteHostName":"sensors.test",
                        "QLZantheDeviceRemotePort":7000})",
                    true, "remote", "sensors.test", 7000},
        ProfileCase{"portAsStringIsNotUsed", "QLZantheDeviceProfileRemote",
                    R"({"QLZantheDeviceRemotePort":"7000"})", true, "remote", "127.0.0.1", 6868},
        ProfileCase{"hostNameNotAString", "QLZantheDeviceProfileRemote",
                    R"({"QLZantheDeviceRemoteHostName":12})", true, "remote", "127.0.0.1", 6868},
        ProfileCase{"energyTest", "QLZantheDeviceProfileRemoteEnergyTest",
                    R"({"QLZantheDeviceRemotePort":7001})", true, "remoteEnergyTest", "127.0.0.1",
                    7001},
        ProfileCase{"remoteNotEnabled", "QLZantheDeviceProfileRemote", "{}", false, "host", "", 0},
        ProfileCase{"energyTestNotEnabled", "QLZantheDeviceProfileRemoteEnergyTest", "{}", false,
                    "host", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QLDeviceTest, AnUnknownProfileRaisesItsNamedExceptionWithAnEmptyReason) {
  // The last identifier is the short name of a kind, not a profile identifier, and is refused like
  // the others.
  for (const char* identifier : {"", "QLZantheDeviceProfileAndroidLogFile", "normal"}) {
    SCOPED_TRACE(identifier);
    try {
      QLDevice::deviceForProfile({.profileIdentifier = identifier}, recordingMakers());
      // Reached only when nothing was thrown. The exception is caught by hand because its name and
      // reason are checked too.
      ADD_FAILURE() << "no exception";
    } catch (const QLDeviceUnknownProfileException& e) {
      EXPECT_STREQ(e.name(), "QLZantheDeviceUnknownProfileException");
      EXPECT_STREQ(e.reason(), "");
    }
  }
}

// The current device lives in a slot: what the configuration says at the first get() decides.
TEST(QLDeviceSlotTest, TheDeviceIsMadeOnceAndALaterProfileChangeHasNoEffect) {
  std::string identifier = "QLZantheDeviceProfileNormal";
  int makes = 0;
  // The maker captures the identifier by reference, so running it again after the change below
  // would give a remote device and raise the count to 2.
  QLDeviceSlot slot([&] {
    ++makes;
    return QLDevice::deviceForProfile(
        {.profileIdentifier = identifier, .settings = {.remoteProfilesEnabled = true}},
        recordingMakers());
  });
  EXPECT_FALSE(slot.isMade());
  const auto first = slot.get();
  identifier = "QLZantheDeviceProfileRemote";
  // Compares the pointers: the slot hands out the same object, not an equal one made anew.
  EXPECT_EQ(slot.get(), first);
  EXPECT_EQ(slot.get()->deviceKind(), "host");
  EXPECT_EQ(makes, 1);
}

TEST(QLDeviceSlotTest, AnUnknownProfileLeavesTheSlotEmptyForACorrectedOne) {
  std::string identifier = "QLZantheDeviceProfileTypo";
  QLDeviceSlot slot([&] {
    return QLDevice::deviceForProfile({.profileIdentifier = identifier}, recordingMakers());
  });
  // The exception passes through get() and nothing is stored, so the next get() runs the maker
  // again and sees the corrected identifier.
  EXPECT_THROW(slot.get(), QLDeviceUnknownProfileException);
  EXPECT_FALSE(slot.isMade());
  identifier = "QLZantheDeviceProfileNormal";
  EXPECT_EQ(slot.get()->deviceKind(), "host");
}

// The process-wide device: an unknown profile is refused without using up the configuration; the
// first device made stays, whatever is configured later. The only test of this executable that
// makes the process-wide device.
TEST(QLDeviceTest, TheCurrentDeviceIsMadeOnceFromTheConfigurationInPlace) {
  // Configuring is refused with false once the device exists. That happens when the tests are
  // repeated within one process, and the steps below could not hold then.
  if (!QLDevice::configureCurrentDevice({.profileIdentifier = "QLZantheDeviceProfileTypo"})) {
    GTEST_SKIP() << "the process-wide device was made by an earlier run in this process";
  }
  EXPECT_THROW(QLDevice::currentDevice(), QLDeviceUnknownProfileException);
  // Still accepted, because the failed attempt above made no device.
  ASSERT_TRUE(
      QLDevice::configureCurrentDevice({.profileIdentifier = "QLZantheDeviceProfileNormal"}));
  const auto device = QLDevice::currentDevice();
  EXPECT_EQ(device, QLHostiOSDevice::instance());
  EXPECT_EQ(QLiOSDevice::currentiOSDevice(), device);
  // The false result tells the caller that the new configuration was not taken; the checks below
  // show that the host device stays.
  EXPECT_FALSE(QLDevice::configureCurrentDevice({.profileIdentifier = "QLZantheDeviceProfileRemote",
                                                 .settings = {.remoteProfilesEnabled = true}}));
  EXPECT_EQ(QLDevice::currentDevice(), device);
  EXPECT_EQ(QLDevice::currentDevice()->deviceKind(), "host");
}

// The host device over the simulator, with manual queues and timers: the platform's callbacks
// reach the sensors through the bridge the device made, and the device hands out those sensors.
class QLHostiOSDeviceTest : public ::testing::Test {
 protected:
  // The fixture's members, the device included, are built before SetUp runs. The battery and
  // accelerometer sensors therefore get the sensors queue as an argument and not from the shared
  // slot set here.
  void SetUp() override { QLSensorsQueue::setSharedQueue(sensorsQueue); }
  void TearDown() override { QLSensorsQueue::setSharedQueue(nullptr); }
  // Work on one queue may post to the other, so both are run until a full pass finds nothing. The
  // sum makes both calls happen in each pass; a logical or would skip the second queue whenever
  // the first had work.
  void pump() {
    while (mainQueue->runAll() + sensorsQueue->runAll() > 0) {
    }
  }

  ManualClock clock;
  // Runs on the clock above, which therefore has to be declared first.
  ManualTimerService timers{clock};
  std::shared_ptr<ManualExecutor> mainQueue = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<ManualExecutor> sensorsQueue = std::make_shared<ManualExecutor>("sensors");
  // The status is set inside the initialiser, so location access is already granted when the
  // simulator and the device are created below.
  std::shared_ptr<LocationAuthorization> authorization = [] {
    auto made = std::make_shared<LocationAuthorization>();
    made->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
    return made;
  }();
  std::shared_ptr<LocationSimulator> sim =
      LocationSimulator::create(timers, mainQueue, authorization);
  std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
  // Battery and accelerometer are passed in over fakes, and the battery's last argument is a
  // callback that does nothing. The location, heading, beacon and region sensors are not passed
  // in; they work on the simulator given as the first argument.
  std::shared_ptr<QLHostiOSDevice> device = QLHostiOSDevice::create(
      sim, {.mainQueue = mainQueue,
            .timers = timers,
            .installRef = [] { return "ref"; },
            .battery = std::make_shared<QLUIKitBatterySensor>(
                battery, timers, sensorsQueue, [] { return "ref"; }, [](const auto&...) {}),
            .accelerometer = std::make_shared<QLCMAccelerometerSensor>(
                std::make_shared<FakeAccelerometer>(), sensorsQueue, clock)});
};

TEST_F(QLHostiOSDeviceTest, ItsSensorsAreThePlatformSensors) {
  EXPECT_EQ(device->deviceKind(), "host");
  // The cast turns the concrete pointer into the interface type, so both sides point to the same
  // base part of the object and equal addresses mean the same sensor.
  EXPECT_EQ(device->locationSensor().get(),
            static_cast<QLPLocationSensor*>(device->coreLocationSensor().get()));
  EXPECT_EQ(device->headingSensor().get(),
            static_cast<QLPHeadingSensor*>(device->coreLocationHeadingSensor().get()));
  EXPECT_EQ(device->batterySensor().get(),
            static_cast<QLPBatterySensor*>(device->uiKitBatterySensor().get()));
  EXPECT_EQ(device->beaconSensor().get(),
            static_cast<QLPBeaconSensor*>(device->coreLocationBeaconSensor().get()));
  EXPECT_EQ(device->regionMonitoringSensor().get(),
            static_cast<QLPRegionMonitoringSensor*>(device->coreLocationRegionSensor().get()));
  EXPECT_EQ(device->accelerometerSensor().get(),
            static_cast<QLPAccelerometerSensor*>(device->cmAccelerometerSensor().get()));
  // This device has no activity sensor, so callers have to expect null here.
  EXPECT_EQ(device->activitySensor(), nullptr);
  EXPECT_NE(device->proxyDelegate(), nullptr);
}

TEST_F(QLHostiOSDeviceTest, SimulatedFixesReachTheDevicesLocationSensor) {
  std::vector<Location> seen;
  // The new value is dereferenced unchecked, which relies on the location not being cleared while
  // this observer is registered.
  auto token = device->locationSensor()->location().addObserver(
      false, [&](const auto&, const auto& now) { seen.push_back(*now); });
  device->coreLocationSensor()->setEnabled(true);
  // Lets the enabling work through both queues before the fix is fed; the second pump then carries
  // the fix back to the sensor.
  pump();
  const Location fix{.coordinate = {50.0, 10.0}, .horizontalAccuracy = 10};
  sim->feedLocation(fix);
  pump();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].coordinate, fix.coordinate);
  device->locationSensor()->location().removeBlockKVObservation(token);
}

// The remote device over a fake host on loopback: each value reaches the sensor interfaces the
// engine reads, whichever of the two remote kinds it is.
class QLRemoteiOSDeviceTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the class: true makes the energy test device, false the plain remote one.
  // Both get the same pieces. With immediate executors the first attempt to connect is over when
  // this returns, which the absent-host test relies on.
  std::shared_ptr<QLRemoteiOSDevice> make(int port) {
    QLRemoteiOSDevice::Pieces pieces{.timers = timers,
                                     .clock = clock,
                                     .sensorsQueue = std::make_shared<ImmediateExecutor>(),
                                     .connectQueue = std::make_shared<ImmediateExecutor>()};
    if (GetParam()) {
      return std::make_shared<QLEnergyTestRemoteiOSDevice>("127.0.0.1", port, pieces);
    }
    return std::make_shared<QLRemoteiOSDevice>("127.0.0.1", port, pieces);
  }

  ManualClock clock;
  ManualTimerService timers{clock};
};

TEST_P(QLRemoteiOSDeviceTest, HostValuesReachTheDevicesSensors) {
  FakeRemoteSensorHost host;
  const auto device = make(host.port());
  EXPECT_EQ(device->deviceKind(), GetParam() ? "remoteEnergyTest" : "remote");
  EXPECT_EQ(device->hostName(), "127.0.0.1");
  EXPECT_EQ(device->portNumber(), host.port());
  // The host has to take the connection before the link is checked and before anything is sent.
  host.accept();
  ASSERT_TRUE(device->link()->isConnected());

  // The location comes last, so its arrival tells that all the others have arrived.
  std::promise<void> located;
  auto token = device->locationSensor()->location().addObserver(
      false, [&](const auto&, const auto&) { located.set_value(); });
  // One send carries five messages, each a JSON object ended by a newline, so the device has to
  // split the stream into lines itself.
  host.send(R"({"sensor":"battery","values":{"level":0.5}})"
            "\n"
            R"({"sensor":"accelerometer","values":{"x":0,"y":0.6,"z":0.8}})"
            "\n"
            R"({"sensor":"heading","values":{"magneticHeading":90,"headingAccuracy":3}})"
            "\n"
            R"({"sensor":"activity","values":{"isWalking":true}})"
            "\n"
            R"({"sensor":"location","values":{"latitude":50,"longitude":10,"accuracy":5}})"
            "\n");
  // The time limit turns a value that never arrives into a failure instead of a test that hangs.
  ASSERT_EQ(located.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

  EXPECT_EQ(device->batterySensor()->charge(), 0.5);
  EXPECT_EQ(device->accelerometerSensor()->acceleration().get(), (QLAcceleration{0, 0.6, 0.8}));
  ASSERT_TRUE(device->headingSensor()->heading().get().has_value());
  EXPECT_EQ(device->headingSensor()->heading().get()->magneticHeading, 90);
  EXPECT_TRUE(device->activitySensor()->isWalking());
  // The message named only isWalking; an activity that is left out reads as false.
  EXPECT_FALSE(device->activitySensor()->isRunning());
  EXPECT_EQ(device->locationSensor()->location().get()->coordinate, (LocationCoordinate2D{50, 10}));
  // No region message was sent, yet the sensor exists and reports an empty set of fences.
  EXPECT_THAT(device->regionMonitoringSensor()->hittingFences().get(), IsEmpty());
  EXPECT_NE(device->beaconSensor(), nullptr);
  // The observer refers to the local promise, so it is taken off before the promise goes away.
  device->locationSensor()->location().removeBlockKVObservation(token);
}

TEST_P(QLRemoteiOSDeviceTest, AnAbsentHostIsRetriedAndTheDeviceDisconnectsWhenGone) {
  int port = 0;
  {
    FakeRemoteSensorHost closed;  // its port is free again once it is gone
    // Taking the port from a host that existed a moment ago gives a number on which most likely
    // nothing listens, without fixing one in the test.
    port = closed.port();
  }
  auto device = make(port);
  EXPECT_FALSE(device->link()->isConnected());
  EXPECT_EQ(timers.armedCount(), 1U);  // the retry
  // The test holds the only reference, so this destroys the device. Its retry timer has to go with
  // it, or it would fire for a device that no longer exists.
  device.reset();
  EXPECT_EQ(timers.armedCount(), 0U);
}

// Bool() yields false and true, so each test of the fixture runs once for the remote and once for
// the energy test device.
INSTANTIATE_TEST_SUITE_P(Kinds, QLRemoteiOSDeviceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "energyTest" : "remote"; });

// Playback: the log-file device hands out its log-file sensors as the location and activity
// sensors, and lacks the rest.
TEST(QLAndroidLogFileiOSDeviceTest, PlaysLocationAndActivityAndLacksTheOtherSensors) {
  ManualClock clock;
  ManualTimerService timers{clock};
  // Due entries wait on this queue until it is run by hand, while the schedule's other executor is
  // an immediate one.
  auto fired = std::make_shared<ManualExecutor>("fired");
  auto schedule =
      QLTaskSchedule::create(fired, std::make_shared<ImmediateExecutor>(), timers, clock);
  // Enabled before any entry is scheduled, so that time counts from here.
  schedule->setEnabled(true);
  QLAndroidLogFileiOSDevice device(schedule, clock);
  EXPECT_EQ(device.deviceKind(), "logFile");
  // Sensors that a log file cannot play are null, not idle objects, so callers have to check for
  // them.
  EXPECT_EQ(device.headingSensor(), nullptr);
  EXPECT_EQ(device.batterySensor(), nullptr);
  EXPECT_EQ(device.beaconSensor(), nullptr);
  EXPECT_EQ(device.regionMonitoringSensor(), nullptr);
  EXPECT_EQ(device.accelerometerSensor(), nullptr);

  // An offset of 1000 ms is one second, which is what the timers are advanced by below.
  const auto fixes = QLAndroidLocationSensorLogEntry::parseLogFile(
      "{\"msOffset\": 1000, \"type\": \"location\", \"latitude\": 50, \"longitude\": 10, "
      "\"accuracy\": 5}");
  const auto activities = QLAndroidActivitySensorLogEntry::parseLogFile(
      "{\"msOffset\": 1000, \"type\": \"activity\", \"isRunning\": true}");
  // Parsing gives an optional, so both results are checked before they are dereferenced.
  ASSERT_TRUE(fixes.has_value() && activities.has_value());
  device.logFileLocationSensor()->scheduleSensorLogFileEntries(*fixes);
  device.logFileActivitySensor()->scheduleSensorLogFileEntries(*activities);
  timers.advance(1);
  // Advancing the time only makes the entries due; their effect on the sensors comes when this
  // queue runs.
  fired->runAll();
  ASSERT_TRUE(device.locationSensor()->location().get().has_value());
  EXPECT_EQ(device.locationSensor()->location().get()->coordinate, (LocationCoordinate2D{50, 10}));
  EXPECT_TRUE(device.activitySensor()->isRunning());
  EXPECT_FALSE(device.activitySensor()->isImmobile());
}

// A sensor whose accessor is one of its members, as the platform sensors' are.
struct AccessedSensor {
  // Counts requests and releases without looking at the tokens, so it reports a requirement for
  // any token while the count is above zero.
  struct Accessor final : QLPRequisitionable {
    std::shared_ptr<QLRequirementToken> requireEnablement() override {
      ++held;
      return std::make_shared<QLRequirementToken>();
    }
    void releaseRequirement(const std::shared_ptr<QLRequirementToken>&) override { --held; }
    bool hasRequirement(const std::shared_ptr<QLRequirementToken>&) const override {
      return held > 0;
    }
    int held = 0;
  } accessor;
};

std::shared_ptr<QLPRequisitionable> accessorOf(const std::shared_ptr<AccessedSensor>& sensor) {
  // An aliasing pointer: it points to the member but shares ownership of the whole sensor. Anyone
  // who keeps it keeps the sensor alive, so the manager must not store it as a strong reference.
  return std::shared_ptr<QLPRequisitionable>(sensor, &sensor->accessor);
}

TEST(QLSensorRequirementManagerTest, FindsEachSensorsAccessorWithoutKeepingTheSensorAlive) {
  QLSensorRequirementManager manager;
  auto location = std::make_shared<AccessedSensor>();
  auto heading = std::make_shared<AccessedSensor>();
  manager.setAccessor(location, accessorOf(location));
  manager.setAccessor(heading, accessorOf(heading));

  // The request goes through the table to the sensor's own counter: location rises to 1 while
  // heading stays at 0, so the two entries are not mixed up.
  auto token = manager.accessorForSensor(location)->requireEnablement();
  EXPECT_EQ(location->accessor.held, 1);
  EXPECT_EQ(heading->accessor.held, 0);
  // A sensor that was never registered gives null, even though it has the same type as the
  // registered ones.
  EXPECT_EQ(manager.accessorForSensor(std::make_shared<AccessedSensor>()), nullptr);

  const std::weak_ptr<AccessedSensor> gone = heading;
  // Drops the last strong reference outside the manager. Had the table kept the aliasing accessor,
  // the sensor would live on and the check below would fail.
  heading.reset();
  EXPECT_TRUE(gone.expired());  // the table held it weakly
  // An entry whose sensor is gone no longer counts, although nobody removed it.
  EXPECT_EQ(manager.accessorCount(), 1U);

  // Setting a null accessor removes the entry while the sensor itself stays alive.
  manager.setAccessor(location, nullptr);
  EXPECT_EQ(manager.accessorForSensor(location), nullptr);
  EXPECT_EQ(manager.accessorCount(), 0U);
  EXPECT_EQ(&QLSensorRequirementManager::instance(), &QLSensorRequirementManager::instance());
}

TEST(QLSensorValuesTest, GetDoubleReadsANumberOrZero) {
  const auto values = nlohmann::json::parse(R"({"x": 1.5, "n": -3, "s": "2", "b": true,
                                                "z": null, "o": {"x": 1}})");
  // Only JSON numbers count. The string "2" and the value true are not converted, and an absent
  // key reads as 0 just like null, so a caller cannot tell these from a real zero.
  const struct {
    const char* key;
    double expected;
  } cases[] = {{"x", 1.5}, {"n", -3}, {"s", 0}, {"b", 0}, {"z", 0}, {"o", 0}, {"absent", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(QLGetDouble(values, c.key), c.expected);
  }
  // Values that are not an object have no keys to look up; they give 0 and do not throw.
  EXPECT_EQ(QLGetDouble(nlohmann::json::array({1}), "x"), 0);
  // JSON text cannot express infinity, so the value is built in memory. A number that is not
  // finite reads as 0.
  EXPECT_EQ(QLGetDouble(nlohmann::json{{"x", std::numeric_limits<double>::infinity()}}, "x"), 0);
}

TEST(QLSensorValuesTest, ScalarFrom3DVectorIsTheEuclideanLength) {
  const struct {
    double x, y, z, length;
  } cases[] = {{0, 0, 0, 0}, {3, 4, 0, 5}, {-1, -2, -2, 3}, {0, 0.6, 0.8, 1}, {0, 0, -9.81, 9.81}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(QLScalarFrom3DVector(c.x, c.y, c.z), c.length)
        << c.x << "," << c.y << "," << c.z;
  }
}

}  // namespace
}  // namespace zanthe
