// The remote sensors beside location and activity: what each accepts from the host, and the
// values travelling over a real loopback link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "legacy/engine/QLRemoteAccelerometerSensor.hpp"
#include "legacy/engine/QLRemoteBatterySensor.hpp"
#include "legacy/engine/QLRemoteBeaconSensor.hpp"
#include "legacy/engine/QLRemoteBearingSensor.hpp"
#include "legacy/engine/QLRemoteHeadingSensor.hpp"
#include "legacy/engine/QLRemoteRegionMonitoringSensor.hpp"
#include "legacy/rules/QLBeaconSensorSetting.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeRemoteSensorHost.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The JSON texts in the tests below spell out this same UUID, so changing it here alone would make
// the watched doors stop matching the beacons the host reports.
constexpr const char* kDoors = "2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6";

// The required proximity is a limit, with 0 meaning any distance: door(1, 0) is detected at
// proximity 3, while door(2, 2) is detected at 1 but not at 3.
std::shared_ptr<const QLBeaconSensorSetting> door(int minor, int proximity) {
  return std::make_shared<const QLBeaconSensorSetting>(
      std::make_shared<QLBeacon>(fmt::format("b{}", minor), fmt::format("Door {}", minor), kDoors,
                                 1, minor),
      proximity);
}

// Every fence gets the same circle, because the remote sensor matches the host's ids against the
// monitored fences and the geometry plays no part in these tests.
std::shared_ptr<const QLRuleFence> fence(const std::string& id) {
  return std::make_shared<QLRuleFence>(id, id, 0,
                                       std::make_shared<QLCircle>(QLPoint(10.0, 50.0), 100));
}

// Each id is followed by a space, so two hits read "a c " and an empty collection gives an empty
// string.
std::string ids(const QLRemoteRegionMonitoringSensor::Fences& fences) {
  std::string text;
  for (const auto& f : fences) text += *f->ID() + " ";
  return text;
}

// A null pointer reads "none", which keeps it apart from an empty set of detections, which reads
// "". Door 1 seen at proximity 3 reads "b1@3 ".
std::string ids(const QLPBeaconSensor::BeaconRanges& ranges) {
  if (!ranges) return "none";
  std::string text;
  for (const auto& r : *ranges) text += fmt::format("{}@{} ", *r->beacon()->ID(), r->proximity());
  return text;
}

// A sensor under test, and whether its last message changed what it publishes.
struct Probe {
  std::shared_ptr<QLPRemoteSensor> sensor;
  // Asking also resets the count, so a second call without a new message in between answers false.
  std::function<bool()> took;
};

Probe probe(const std::string& key, const Clock& clock) {
  // The counter is shared because the observer and the check both outlive this function.
  auto counter = std::make_shared<int>(0);
  // The parameters are generic so that one callback fits properties of different value types.
  auto count = [counter](const auto&, const auto&) { ++*counter; };
  auto took = [counter] { return std::exchange(*counter, 0) > 0; };
  // The observations live as long as the probe's check.
  if (key == "accelerometer") {
    auto s = std::make_shared<QLRemoteAccelerometerSensor>();
    // Passing false registers without an immediate call. The rejected cases rely on this, since a
    // call at registration would already count as a change.
    auto o = s->acceleration().addObserver(false, count);
    return {s, [took, o] { return took(); }};
  }
  if (key == "battery") {
    auto s = std::make_shared<QLRemoteBatterySensor>();
    auto o = s->charge().addObserver(false, count);
    return {s, [took, o] { return took(); }};
  }
  if (key == "bearing") {
    auto s = std::make_shared<QLRemoteBearingSensor>();
    auto o = s->bearing().addObserver(false, count);
    return {s, [took, o] { return took(); }};
  }
  if (key == "heading") {
    auto s = std::make_shared<QLRemoteHeadingSensor>(clock);
    auto o = s->heading().addObserver(false, count);
    return {s, [took, o] { return took(); }};
  }
  if (key == "beacon") {
    auto s = std::make_shared<QLRemoteBeaconSensor>();
    // The watched door has to match the minor 1 used in the table, or an accepted message would
    // detect nothing and publish no change. It is set before the observer is added, so only the
    // message is counted.
    s->monitoredBeaconRanges().set(std::vector{door(1, 0)});
    auto o = s->detectedBeaconRanges().addObserver(false, count);
    return {s, [took, o] { return took(); }};
  }
  // Any key not handled above ends up here, and the remoteKey check in the test would expose a
  // misspelt one.
  auto s = std::make_shared<QLRemoteRegionMonitoringSensor>();
  s->setMonitoredFences({fence("f1")});
  auto o = s->hittingFences().addObserver(false, count);
  return {s, [took, o] { return took(); }};
}

// Accepted stands for two results at once: the published property notifies, and nothing is logged.
struct RemoteValueCase {
  const char* sensor;
  const char* values;
  bool accepted;
};

TEST(QLRemoteSensorsTest, EachSensorKeepsValuesInThePlatformsRangesOnly) {
  // The limits differ between sensors. A battery level is -1 or lies within 0 to 1, so -0.5 is
  // refused. A bearing may be 360, but a magnetic heading must stay below it. The true heading may
  // be absent or -1. A beacon's major must fit 16 bits, so 70000 is refused, and proximity 4 lies
  // beyond the highest accepted value, 3.
  const RemoteValueCase cases[] = {
      {"accelerometer", R"({"x":0.01,"y":-0.02,"z":0.98})", true},
      {"accelerometer", R"({"x":0.01,"y":-0.02})", false},
      {"accelerometer", R"({"x":"0","y":0,"z":1})", false},
      {"battery", R"({"level":0.5})", true},
      {"battery", R"({"level":0})", true},
      {"battery", R"({"level":-1})", true},
      {"battery", R"({"level":1.01})", false},
      {"battery", R"({"level":-0.5})", false},
      {"battery", R"({"level":null})", false},
      {"bearing", R"({"bearing":360})", true},
      {"bearing", R"({"bearing":-0.1})", false},
      {"bearing", R"({})", false},
      {"heading", R"({"magneticHeading":0,"headingAccuracy":5})", true},
      {"heading", R"({"magneticHeading":359.9,"headingAccuracy":0,"trueHeading":-1})", true},
      {"heading", R"({"magneticHeading":360,"headingAccuracy":5})", false},
      {"heading", R"({"magneticHeading":10,"headingAccuracy":-1})", false},
      {"heading", R"({"magneticHeading":10,"headingAccuracy":5,"trueHeading":400})", false},
      {"heading", R"({"magneticHeading":10})", false},
      {"beacon",
       R"({"beacons":[{"uuid":"2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6",)"
       R"("major":1,"minor":1,"proximity":3}]})",
       true},
      {"beacon", R"({"beacons":{}})", false},
      {"beacon",
       R"({"beacons":[{"uuid":"2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6",)"
       R"("major":1,"minor":1,"proximity":4}]})",
       false},
      {"beacon", R"({"beacons":[{"uuid":"not-a-uuid","major":1,"minor":1,"proximity":1}]})", false},
      {"beacon",
       R"({"beacons":[{"uuid":"2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6",)"
       R"("major":70000,"minor":1,"proximity":1}]})",
       false},
      {"regionMonitoring", R"({"insideFences":["f1","unknown"]})", true},
      {"regionMonitoring", R"({"insideFences":"f1"})", false},
      {"regionMonitoring", R"({"insideFences":["f1",7]})", false},
  };
  auto logs = std::make_shared<CapturingLogMsg>();
  QLLogMsg::setSharedLogMsg(logs);
  ManualClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.sensor, c.values));
    // A new sensor for each row keeps a value accepted earlier from hiding or causing a change in
    // this one.
    auto p = probe(c.sensor, clock);
    EXPECT_EQ(p.sensor->remoteKey(), c.sensor);
    p.sensor->setValuesFromRemote(nlohmann::json::parse(c.values));
    EXPECT_EQ(p.took(), c.accepted);
    // Taking the lines also empties the capture, so a line logged for one row is not counted again
    // for the next.
    const auto lines = logs->take();
    if (c.accepted) {
      EXPECT_THAT(lines, IsEmpty());
    } else {
      // This stops the test on a mismatch because the next line reads the first element.
      ASSERT_EQ(lines.size(), 1U);
      EXPECT_THAT(lines[0].message, HasSubstr(fmt::format("Dropped a remote {}", c.sensor)));
    }
  }
  QLLogMsg::setSharedLogMsg(nullptr);
}

// JSON text has no way to write NaN or infinity, so these values are built in code instead of
// being parsed as in the table above.
TEST(QLRemoteSensorsTest, NonFiniteValuesAreDropped) {
  ManualClock clock;
  QLRemoteAccelerometerSensor accelerometer;
  accelerometer.setValuesFromRemote({{"x", 0.0}, {"y", NAN}, {"z", 1.0}});
  EXPECT_FALSE(accelerometer.acceleration().get().has_value());
  QLRemoteHeadingSensor heading(clock);
  heading.setValuesFromRemote({{"magneticHeading", 10.0}, {"headingAccuracy", INFINITY}});
  EXPECT_FALSE(heading.heading().get().has_value());
  QLRemoteBatterySensor battery;
  battery.setValuesFromRemote({{"level", NAN}});
  // The charge is a plain number, not an optional, so a dropped first message shows as the unknown
  // level and not as a missing value.
  EXPECT_EQ(battery.charge().get(), QLRemoteBatterySensor::kUnknownLevel);
}

TEST(QLRemoteBeaconSensorTest, RoundsDetectWatchedBeaconsAtTheirRequiredProximity) {
  QLRemoteBeaconSensor sensor;
  // Door 1 anywhere, door 2 only near or nearer, door 3 not watched.
  sensor.monitoredBeaconRanges().set(std::vector{door(1, 0), door(2, 2)});
  std::vector<std::string> changes;
  std::vector<QLPBeaconSensor::BeaconRanges> received;
  auto observation =
      sensor.detectedBeaconRanges().addObserver(false, [&](const auto&, const auto& now) {
        changes.push_back(ids(now));
        // The pointer itself is kept, not a copy of its contents, so the checks at the end can
        // tell whether a later round altered a set already handed out.
        received.push_back(now);
      });
  // Sends one complete host message from pairs of minor and proximity. A round replaces the
  // previous one, so a door left out counts as gone.
  auto round = [&](std::vector<std::pair<int, int>> seen) {
    auto beacons = nlohmann::json::array();
    for (auto [minor, proximity] : seen) {
      beacons.push_back(
          {{"uuid", kDoors}, {"major", 1}, {"minor", minor}, {"proximity", proximity}});
    }
    sensor.setValuesFromRemote({{"beacons", beacons}});
  };
  round({{1, 3}, {2, 3}, {3, 1}});  // door 2 too far
  round({{1, 3}, {2, 3}});          // the same detections: no notice
  round({{1, 2}, {2, 1}});
  // Zero has two meanings here: as a requirement it admits any distance, but as a sighting it is
  // unknown and fails door 2's limit of 2. The detections become empty.
  round({{2, 0}});  // door 1 gone, door 2 seen at an unknown proximity
  round({{1, 1}, {2, 1}});
  // Narrowing the watched doors filters the last round at once, without waiting for another
  // message.
  sensor.monitoredBeaconRanges().set(std::vector{door(2, 2)});  // door 1 no longer watched
  // Six steps give five notices, because the second round detects the same as the first.
  EXPECT_THAT(changes, ElementsAre("b1@3 ", "b1@2 b2@1 ", "", "b1@1 b2@1 ", "b2@1 "));
  // What an observer received earlier stays as it was.
  EXPECT_EQ(ids(received[0]), "b1@3 ");
  EXPECT_EQ(ids(received[1]), "b1@2 b2@1 ");
}

TEST(QLRemoteRegionMonitoringSensorTest, HitsFollowTheHostAndTheMonitoredFences) {
  QLRemoteRegionMonitoringSensor sensor;
  sensor.setMonitoredFences({fence("a"), fence("b"), fence("c")});
  std::vector<std::string> changes;
  auto observation = sensor.hittingFences().addObserver(
      false, [&](const auto&, const auto& now) { changes.push_back(ids(now)); });
  // The host's order does not carry over: "c", "a" is published as "a c ".
  sensor.setValuesFromRemote({{"insideFences", {"c", "a"}}});
  sensor.setValuesFromRemote({{"insideFences", {"a", "c", "z"}}});  // no change
  // Fence d is newly monitored but was not in the host's last message, so only c remains a hit.
  sensor.setMonitoredFences({fence("c"), fence("d")});              // a is no longer watched
  // The empty array is spelled out because empty braces would not produce a JSON array.
  sensor.setValuesFromRemote({{"insideFences", nlohmann::json::array()}});
  EXPECT_THAT(changes, ElementsAre("a c ", "c ", ""));
}

TEST(QLRemoteSensorsTest, ValuesTravelFromTheHostToEachSensor) {
  auto logs = std::make_shared<CapturingLogMsg>();
  QLLogMsg::setSharedLogMsg(logs);
  FakeRemoteSensorHost host;
  auto connected = QLRemoteSensorDataService::connect("127.0.0.1", host.port(),
                                                      std::make_shared<ImmediateExecutor>());
  ASSERT_TRUE(connected.has_value());
  auto service = *connected;
  host.accept();
  std::promise<void> lost;
  // The promise can be fulfilled once only, so the test relies on the handler running a single
  // time, when the host hangs up.
  service->setErrorHandler([&](const Error&) { lost.set_value(); });

  ManualClock clock;
  auto accelerometer = std::make_shared<QLRemoteAccelerometerSensor>();
  auto battery = std::make_shared<QLRemoteBatterySensor>();
  auto bearing = std::make_shared<QLRemoteBearingSensor>();
  auto heading = std::make_shared<QLRemoteHeadingSensor>(clock);
  auto beacon = std::make_shared<QLRemoteBeaconSensor>();
  auto regions = std::make_shared<QLRemoteRegionMonitoringSensor>();
  // Watched beacons and fences are set before anything is sent, so the single message for each
  // finds something to match.
  beacon->monitoredBeaconRanges().set(std::vector{door(4, 0)});
  regions->setMonitoredFences({fence("depot")});
  for (const std::shared_ptr<QLPRemoteSensor>& s : std::vector<std::shared_ptr<QLPRemoteSensor>>{
           accelerometer, battery, bearing, heading, beacon, regions}) {
    service->registerSensor(s);
  }
  // Each message ends with a newline, and all of them go out in one send, so the service has to
  // split the stream itself. The battery level of 7 must be dropped without disturbing the 0.25
  // before it or the messages after it.
  host.send(R"({"sensor":"accelerometer","values":{"x":0,"y":0.6,"z":0.8}})"
            "\n"
            R"({"sensor":"battery","values":{"level":0.25}})"
            "\n"
            R"({"sensor":"battery","values":{"level":7}})"
            "\n"
            R"({"sensor":"bearing","values":{"bearing":45}})"
            "\n"
            R"({"sensor":"heading","values":{"magneticHeading":90,"trueHeading":92,)"
            R"("headingAccuracy":3}})"
            "\n"
            R"({"sensor":"beacon","values":{"beacons":[{"uuid":"2F234454-CF6D-4A0F-ADF2-)"
            R"(F4911BA9FFA6","major":1,"minor":4,"proximity":1}]}})"
            "\n"
            R"({"sensor":"regionMonitoring","values":{"insideFences":["depot"]}})"
            "\n");
  host.hangUp();
  // The connection keeps its order, so once the loss is reported the earlier messages have been
  // handled. The time limit turns a missed hang-up into a failure instead of an endless wait.
  ASSERT_EQ(lost.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

  EXPECT_EQ(accelerometer->acceleration().get(), (QLAcceleration{0, 0.6, 0.8}));
  EXPECT_EQ(battery->charge().get(), 0.25);
  EXPECT_EQ(bearing->bearing().get(), 45.0);
  // The message carries no time. The timestamp comes from the sensor's clock, which stands still
  // during the test and can therefore be compared exactly.
  EXPECT_EQ(heading->heading().get(), (Heading{.magneticHeading = 90,
                                               .trueHeading = 92,
                                               .headingAccuracy = 3,
                                               .timestamp = clock.now()}));
  EXPECT_EQ(ids(beacon->detectedBeaconRanges().get()), "b4@1 ");
  EXPECT_EQ(ids(regions->hittingFences().get()), "depot ");
  std::vector<std::string> messages;
  for (const auto& line : logs->take()) messages.push_back(line.message);
  EXPECT_THAT(messages, ElementsAre(HasSubstr("Dropped a remote battery"),
                                    HasSubstr("closed the connection")));
  QLLogMsg::setSharedLogMsg(nullptr);
}

}  // namespace
}  // namespace zanthe
