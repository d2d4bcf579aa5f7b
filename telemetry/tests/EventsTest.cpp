#include "telemetry/Events.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/Battery.hpp"
#include "testing/FakeBattery.hpp"

namespace zanthe {
namespace {

using Keys = std::set<std::string>;

const Heading kHeading{12.0, 14.0, 5.0, Date{}};
Location fix() {
  Location location;
  location.coordinate = {52.5, 13.4};
  location.altitude = 34;
  location.horizontalAccuracy = 8;
  location.verticalAccuracy = 3;
  location.speed = 1.5;
  return location;
}

const Keys kHeadingKeys{"trueHeading", "magneticHeading", "headingAccuracy"};
const Keys kLocationKeys{"latitude",           "longitude",        "altitude",
                         "horizontalAccuracy", "verticalAccuracy", "speed"};

Keys with(Keys keys, const Keys& more) {
  keys.insert(more.begin(), more.end());
  return keys;
}

struct BuilderCase {
  const char* name;
  std::function<Event()> build;
  const char* type;
  std::optional<Keys> keys;  // nullopt: no payload at all
};

const Keys kFenceKeys{"zoneId", "zoneName", "fenceId", "fenceName", "triggerEngine"};

const BuilderCase kCases[] = {
    {"sdkInit", [] { return Events::sdkInit(); }, "sdkInit", std::nullopt},
    {"sdkStarted", [] { return Events::sdkStarted(); }, "sdkStarted", std::nullopt},
    {"sdkStopped", [] { return Events::sdkStopped(); }, "sdkStopped", std::nullopt},
    {"noMotion", [] { return Events::noMotion(); }, "noMotion", std::nullopt},
    {"rulesDownloadBegin", [] { return Events::rulesDownloadBegin(); }, "rulesDownloadBegin",
     std::nullopt},
    {"rulesDownloadEnd", [] { return Events::rulesDownloadEnd(); }, "rulesDownloadEnd",
     std::nullopt},
    {"rulesDownloadRequested", [] { return Events::rulesDownloadRequested("paging"); },
     "rulesDownloadRequested", Keys{"cause"}},
    {"rulesLoadedForPage", [] { return Events::rulesLoadedForPage(52.5, 13.4, 5000, 1000); },
     "rulesLoaded", Keys{"latitude", "longitude", "radius", "bufferRadius"}},
    {"batteryLevelWithoutEntryType", [] { return Events::batteryLevel(std::nullopt); },
     "batteryLevel", Keys{"batteryLevel", "batteryState"}},
    {"batteryLevelWithEntryType", [] { return Events::batteryLevel("SDK_Battery_Level"); },
     "batteryLevel", Keys{"batteryLevel", "batteryState", "logEntryType"}},
    {"beaconDiscovered", [] { return Events::beaconDiscovered("b1", "Door", Proximity::near); },
     "beaconDiscovered", Keys{"beaconId", "beaconName", "proximity"}},
    {"beaconDiscoveryStarted",
     [] { return Events::beaconDiscoveryStarted("b1", "Door", Proximity::far); },
     "beaconDiscoveryStarted", Keys{"beaconId", "beaconName", "proximity"}},
    {"beaconLost", [] { return Events::beaconLost("b1", "Door", Proximity::immediate); },
     "beaconLost", Keys{"beaconId", "beaconName", "proximity"}},
    {"zoneCheckedIntoBeacon",
     [] { return Events::zoneCheckedIntoBeacon("z1", "Shop", "b1", "Door", "near"); },
     "zoneCheckedIntoBeacon", Keys{"zoneId", "zoneName", "beaconId", "beaconName", "promxity"}},
    {"zoneCheckedOutFromBeacon",
     [] { return Events::zoneCheckedOutFromBeacon("z1", "Shop", "b1", "Door", Proximity::far); },
     "zoneCheckedOutFromBeacon", Keys{"zoneId", "zoneName", "beaconId", "beaconName", "proximity"}},
    {"zoneCheckedIntoNativeFence",
     [] { return Events::zoneCheckedIntoNativeFence("z1", "Shop", "f1", "Gate", kHeading, fix()); },
     "zoneCheckedIntoFence", with(with(kFenceKeys, kHeadingKeys), kLocationKeys)},
    {"zoneCheckedIntoQLFence",
     [] { return Events::zoneCheckedIntoQLFence("z1", "Shop", "f1", "Gate", kHeading, fix()); },
     "zoneCheckedIntoFence", with(with(kFenceKeys, kHeadingKeys), kLocationKeys)},
    {"zoneCheckedOutFromNativeFence",
     [] {
       return Events::zoneCheckedOutFromNativeFence("z1", "Shop", "f1", "Gate", kHeading, fix());
     },
     "zoneCheckedOutFromFence", with(with(kFenceKeys, kHeadingKeys), kLocationKeys)},
    {"zoneCheckedOutFromQLFence",
     [] {
       return Events::zoneCheckedOutFromQLFence("z1", "Shop", "f1", "Gate", 20, 130, kHeading,
                                                fix());
     },
     "zoneCheckedOutFromFence",
     with(with(with(kFenceKeys, {"accuracy", "distance"}), kHeadingKeys), kLocationKeys)},
    {"fenceCrossed", [] { return Events::fenceCrossed("f1", "Gate", kHeading, fix()); },
     "fenceCrossed", with(with(Keys{"fenceId", "fenceName"}, kHeadingKeys), kLocationKeys)},
    {"locationUpdatedBare",
     [] { return Events::locationUpdated(fix(), std::nullopt, std::nullopt); }, "location",
     kLocationKeys},
    {"locationUpdatedFiltered", [] { return Events::locationUpdated(fix(), "speed", "passed"); },
     "location", with(Keys{"type", "filterResult"}, kLocationKeys)},
    {"gpsAccuracyRequested", [] { return Events::gpsAccuracyRequested(65); },
     "gpsAccuracyRequested", Keys{"targetAccuracy"}},
};

// The keys that reach the upload: entries without a value are left out.
std::optional<Keys> writtenKeys(const Event& event) {
  if (!event.payload()) return std::nullopt;
  Keys keys;
  for (const auto& [key, value] : event.payload()->data) {
    if (value) keys.insert(key);
  }
  return keys;
}

class EventsBuilderTest : public ::testing::TestWithParam<BuilderCase> {
 protected:
  void SetUp() override { Battery::setShared(battery_); }
  void TearDown() override { Battery::setShared(nullptr); }

  std::shared_ptr<FakeBattery> battery_ =
      std::make_shared<FakeBattery>(BatteryState::charging, 0.5f);
};

TEST_P(EventsBuilderTest, GivesTheCatalogueTypePriorityAndPayloadKeys) {
  const auto& c = GetParam();
  const Event event = c.build();
  EXPECT_EQ(event.eventType(), c.type);
  EXPECT_EQ(event.eventPriority(), Event::Priority::normal);
  EXPECT_EQ(writtenKeys(event), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EventsBuilderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::optional<PayloadValue> valueOf(const Event& event, const std::string& key) {
  return event.payload()->data.at(key);
}

TEST(EventsTest, FillsValuesFromArgumentsAndThePlatform) {
  Battery::setShared(std::make_shared<FakeBattery>(BatteryState::full, 0.75f));
  const Event battery = Events::batteryLevel(std::nullopt);
  Battery::setShared(nullptr);
  EXPECT_EQ(valueOf(battery, "batteryLevel"), PayloadValue{0.75f});
  EXPECT_EQ(valueOf(battery, "batteryState"), PayloadValue{std::string("full")});

  const Event checkOut =
      Events::zoneCheckedOutFromQLFence("z1", "Shop", "f1", "Gate", 20, 130, kHeading, fix());
  EXPECT_EQ(valueOf(checkOut, "triggerEngine"), PayloadValue{std::string("QL")});
  EXPECT_EQ(valueOf(checkOut, "accuracy"), PayloadValue{20.0});
  EXPECT_EQ(valueOf(checkOut, "distance"), PayloadValue{130.0});
  EXPECT_EQ(valueOf(checkOut, "trueHeading"), PayloadValue{14.0});
  EXPECT_EQ(valueOf(checkOut, "latitude"), PayloadValue{52.5});

  const Event native =
      Events::zoneCheckedIntoNativeFence("z1", "Shop", "f1", "Gate", kHeading, fix());
  EXPECT_EQ(valueOf(native, "triggerEngine"), PayloadValue{std::string("Native")});

  EXPECT_EQ(valueOf(Events::zoneCheckedIntoBeacon("z", "n", "b", "m", "Near!"), "promxity"),
            PayloadValue{std::string("Near!")});
}

TEST(EventsTest, ProximityOutsideTheThreeKnownValuesIsUnknown) {
  const struct {
    int raw;
    const char* word;
  } cases[] = {{0, "unknown"}, {1, "immediate"}, {2, "near"},
               {3, "far"},     {7, "unknown"},   {-1, "unknown"}};
  for (const auto& c : cases) {
    const Event event = Events::beaconLost("b", "n", static_cast<Proximity>(c.raw));
    EXPECT_EQ(valueOf(event, "proximity"), PayloadValue{std::string(c.word)}) << c.raw;
  }
}

}  // namespace
}  // namespace zanthe
