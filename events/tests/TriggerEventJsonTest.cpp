#include <gtest/gtest.h>

#include <time.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "core/event_bus/EncodingError.hpp"
#include "events/AppInfo.hpp"
#include "events/BeaconDetected.hpp"
#include "events/BeaconLost.hpp"
#include "events/DeviceInfo.hpp"
#include "events/EventsError.hpp"
#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "events/TriggerEventCodingKeys.hpp"
#include "events/ZoneInfo.hpp"
#include "events/tests/EventsFixtures.hpp"
#include "interfaces/QLPRuleSetProvider.hpp"
#include "testing/FakeRuleSetProvider.hpp"

namespace zanthe {
namespace {

using events_testing::kSampleTime;
using events_testing::sampleLocation;

const Uuid kFence = Uuid::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E").value();
const Uuid kZone = Uuid::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7").value();

std::shared_ptr<AppState> fixedState(std::vector<std::string> restrictions = {}) {
  return std::make_shared<AppState>(0.5, kSampleTime, "always", std::move(restrictions),
                                    "foreground");
}

// The body every event kind writes before its own members, for the fixed state and no samples.
std::string sharedMembers(const std::string& type, const std::string& engine = "ql") {
  return R"({"eventType":")" + type +
         R"(","locations":[],"applicationState":{"batteryLevel":0.5,)"
         R"("lastRuleUpdate":"2019-04-01T10:20:30.123Z","locationPermission":"always",)"
         R"("viewState":"foreground"},"eventTime":"2019-04-01T10:20:30.123Z","triggerEngine":")" +
         engine + R"(")";
}

struct JsonCase {
  std::string name;
  std::function<std::expected<json::Value, Error>()> encode;
  std::string expected;  // compared member by member, in order; number forms are not compared

  friend void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.name; }
};

class RecordJsonTest : public testing::TestWithParam<JsonCase> {};

TEST_P(RecordJsonTest, WritesTheMembersInOrderWithTheirValueForms) {
  const auto& c = GetParam();
  auto written = c.encode();
  ASSERT_TRUE(written) << written.error().localizedDescription;
  const json::Value expected = json::parse(c.expected).value();
  EXPECT_EQ(*written, expected) << json::encodeText(*written);
  // Keys and their order exactly, at the top level.
  std::vector<std::string> keys, expectedKeys;
  for (const auto& [key, value] : written->items()) keys.push_back(key);
  for (const auto& [key, value] : expected.items()) expectedKeys.push_back(key);
  EXPECT_EQ(keys, expectedKeys);
}

const std::string kLowerFence = "0f8fad5b-d9cb-469f-a165-70867728950e";

INSTANTIATE_TEST_SUITE_P(
    Records, RecordJsonTest,
    testing::Values(
        JsonCase{"FenceEntered",
                 [] {
                   return FenceEntered(Uuid::fromString(kLowerFence).value(), "Gate", kSampleTime,
                                       {}, TriggerEngine::ql, fixedState())
                       .encode();
                 },
                 sharedMembers("fenceEntered") +
                     R"(,"fenceId":"0F8FAD5B-D9CB-469F-A165-70867728950E","fenceName":"Gate"})"},
        JsonCase{"FenceExited",
                 [] {
                   return FenceExited(kFence, "Gate", kSampleTime, {}, 12.5, 55.5f, 50.f,
                                      TriggerEngine::native, fixedState())
                       .encode();
                 },
                 sharedMembers("fenceExited", "native") +
                     R"(,"fenceId":"0F8FAD5B-D9CB-469F-A165-70867728950E","fenceName":"Gate",)"
                     R"("distance":55.5,"distanceRequired":50,"dwellTime":12500})"},
        JsonCase{"BeaconDetectedNear",
                 [] {
                   return BeaconDetected(kFence, "Desk", kSampleTime, {}, Proximity::near,
                                         TriggerEngine::ql, fixedState())
                       .encode();
                 },
                 sharedMembers("beaconDetected") +
                     R"(,"beaconId":"0F8FAD5B-D9CB-469F-A165-70867728950E","beaconName":"Desk",)"
                     R"("proximity":"near"})"},
        JsonCase{"BeaconDetectedOutOfRangeProximity",
                 [] {
                   return BeaconDetected(kFence, "Desk", kSampleTime, {}, static_cast<Proximity>(7),
                                         TriggerEngine::ql, fixedState())
                       .encode();
                 },
                 sharedMembers("beaconDetected") +
                     R"(,"beaconId":"0F8FAD5B-D9CB-469F-A165-70867728950E","beaconName":"Desk",)"
                     R"("proximity":"unknown"})"},
        JsonCase{"BeaconLost",
                 [] {
                   return BeaconLost(kFence, "Desk", kSampleTime, {}, 12.5, TriggerEngine::ql,
                                     fixedState())
                       .encode();
                 },
                 sharedMembers("beaconLost") +
                     R"(,"beaconId":"0F8FAD5B-D9CB-469F-A165-70867728950E","beaconName":"Desk",)"
                     R"("dwellTime":12500})"},
        JsonCase{"EventWithLocations",
                 [] {
                   return FenceEntered(kFence, "Gate", kSampleTime,
                                       {sampleLocation(52.5, 13.25, kSampleTime.adding(0.0004))},
                                       TriggerEngine::ql, fixedState())
                       .encode();
                 },
                 R"({"eventType":"fenceEntered","locations":[{"longitude":13.25,"latitude":52.5,)"
                 R"("altitude":12.25,"verticalAccuracy":3,"horizontalAccuracy":5,"bearing":90,)"
                 R"("speed":1.5,"time":"2019-04-01T10:20:30.123Z"}],"applicationState":)"
                 R"({"batteryLevel":0.5,"lastRuleUpdate":"2019-04-01T10:20:30.123Z",)"
                 R"("locationPermission":"always","viewState":"foreground"},)"
                 R"("eventTime":"2019-04-01T10:20:30.123Z","triggerEngine":"ql",)"
                 R"("fenceId":"0F8FAD5B-D9CB-469F-A165-70867728950E","fenceName":"Gate"})"},
        JsonCase{"ZoneInfoWithEmptyCustomData",
                 [] {
                   return std::expected<json::Value, Error>(
                       ZoneInfo(Uuid::fromString("7c9e6679-7425-40de-944b-e07fc1f90ae7").value(),
                                "Hall", {}, Uuid::random())
                           .encode());
                 },
                 R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","name":"Hall","customData":{}})"},
        JsonCase{"ZoneInfoWithCustomData",
                 [] {
                   return std::expected<json::Value, Error>(
                       ZoneInfo(kZone, "Hall", {{"floor", "2"}}, Uuid::random()).encode());
                 },
                 R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","name":"Hall",)"
                 R"("customData":{"floor":"2"}})"},
        JsonCase{"AppInfoWithoutMetadata",
                 [] {
                   return std::expected<json::Value, Error>(
                       AppInfo("2.1", {}, "com.example.host", "4.0.0").encode());
                 },
                 R"({"customerApplicationId":"com.example.host","appBuildVersion":"2.1",)"
                 R"("sdkVersion":"4.0.0"})"},
        JsonCase{"AppInfoWithMetadata",
                 [] {
                   return std::expected<json::Value, Error>(
                       AppInfo("2.1", {{"a", "b"}}, "com.example.host", "").encode());
                 },
                 R"({"customerApplicationId":"com.example.host","appBuildVersion":"2.1",)"
                 R"("sdkVersion":"","customEventMetaData":{"a":"b"}})"},
        JsonCase{"DeviceInfo",
                 [] {
                   TelemetryDeviceInfo device(*events_testing::makeContext());
                   device.model = "Model9,1";
                   return std::expected<json::Value, Error>(
                       DeviceInfo(Uuid::random(), OperatingSystemInfo("TestOS", "17.2"), device)
                           .encode());
                 },
                 R"({"deviceType":"Model9,1","os":"TestOS","osVersion":"17.2"})"},
        JsonCase{"AppStateWithRestrictions",
                 [] {
                   return fixedState({"lowPower", "noBackground"})->encode();
                 },
                 R"({"batteryLevel":0.5,"lastRuleUpdate":"2019-04-01T10:20:30.123Z",)"
                 R"("locationPermission":"always","osRestrictions":["lowPower","noBackground"],)"
                 R"("viewState":"foreground"})"}),
    [](const testing::TestParamInfo<JsonCase>& info) { return info.param.name; });

TEST(AppInfoTest, FromHostTakesTheShortVersionAndTheBundleIdentifier) {
  BundleInfo bundle;
  bundle.mainBundleIdentifier = "com.example.host";
  bundle.mainBundleInfo =
      nlohmann::ordered_json{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "57"}};
  auto context = events_testing::makeContext();
  auto withoutVersion = AppInfo::fromHost({}, ProductInfo(bundle), QuillonInfo(*context));
  EXPECT_EQ(withoutVersion->appBuildVersion(), "2.1");
  EXPECT_EQ(withoutVersion->customerApplicationId(), "com.example.host");
  EXPECT_EQ(withoutVersion->sdkVersion(), "");
  context->setSdkVersion("4.0.0");
  EXPECT_EQ(AppInfo::fromHost({}, ProductInfo(bundle), QuillonInfo(*context))->sdkVersion(),
            "4.0.0");
  EXPECT_EQ(AppInfo::fromHost({}, ProductInfo(BundleInfo{}), QuillonInfo(*context))
                ->customerApplicationId(),
            "Unknown");
}

// The battery level is written in plain decimal notation, whole levels without a fraction.
TEST(AppStateTest, BatteryLevelIsAPlainDecimal) {
  const struct {
    double level;
    std::string text;
  } cases[] = {{0.5, "0.5"}, {1.0, "1"}, {-1.0, "-1"}, {0.0, "0"}};
  for (const auto& c : cases) {
    AppState state(c.level, kSampleTime, "always", {}, "foreground");
    const auto text = json::encodeText(state.encode().value());
    EXPECT_NE(text.find("\"batteryLevel\":" + c.text + ","), std::string::npos) << text;
  }
}

struct SnapshotCase {
  std::string name;
  float battery;
  std::optional<int> authorization;  // nothing: no public location manager
  SDKApplicationState view;
  double expectedBattery;
  std::string expectedPermission;
  std::string expectedView;

  friend void PrintTo(const SnapshotCase& c, std::ostream* out) { *out << c.name; }
};

class AppStateSnapshotTest : public testing::TestWithParam<SnapshotCase> {};

TEST_P(AppStateSnapshotTest, ReadsTheSourcesOnce) {
  const auto& c = GetParam();
  auto context = events_testing::makeContext();
  context->setApplicationState(c.view);
  std::shared_ptr<const QLPLocationManagerSource> manager;
  if (c.authorization) manager = std::make_shared<FakeLocationManagerSource>(*c.authorization);
  const AppStateSources sources{std::make_shared<FakeBattery>(BatteryState::unplugged, c.battery),
                                manager, context};
  auto state = AppState::snapshot(kSampleTime, {}, sources);
  EXPECT_EQ(state->batteryLevel(), c.expectedBattery);
  EXPECT_EQ(state->locationPermission(), c.expectedPermission);
  EXPECT_EQ(state->viewState(), c.expectedView);
  EXPECT_TRUE(state->osRestrictions().empty());
  EXPECT_FALSE(state->encode().value().contains("osRestrictions"));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AppStateSnapshotTest,
    testing::Values(
        SnapshotCase{"NoLocationManager", 0.5f, std::nullopt, SDKApplicationState::foreground, 0.5,
                     "Not initialized", "foreground"},
        SnapshotCase{"WhileUsing", -1.0f, 4, SDKApplicationState::background, -1, "while_using",
                     "background"},
        SnapshotCase{"Always", 1.0f, 3, SDKApplicationState::foreground, 1, "always", "foreground"},
        SnapshotCase{"NotDetermined", 0.25f, 0, SDKApplicationState::foreground, 0.25,
                     "not_determined", "foreground"},
        SnapshotCase{"OutOfRangeStatus", 0.25f, 9, SDKApplicationState::foreground, 0.25, "unknown",
                     "foreground"}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return info.param.name; });

TEST(AppStateTest, RulesNeverUpdatedGiveTheEpoch) {
  FakeRuleSetProvider provider;
  auto state = std::make_shared<AppState>(0.5, provider.lastRuleDownloadOrNever(), "always",
                                          std::vector<std::string>{}, "foreground");
  EXPECT_EQ(state->encode().value()["lastRuleUpdate"], "1970-01-01T00:00:00.000Z");
}

TEST(AppStateTest, CopyKeepsTheValuesUnderANewIdentity) {
  auto state = fixedState({"lowPower"});
  auto copy = state->copy();
  EXPECT_NE(copy->uniqueId(), state->uniqueId());
  EXPECT_EQ(copy->encode().value(), state->encode().value());
}

TEST(DescriptionTextsTest, PermissionAndOrientationTexts) {
  const std::pair<int, std::string_view> permissions[] = {
      {0, "not_determined"}, {1, "restricted"}, {2, "denied"},  {3, "always"},
      {4, "while_using"},    {5, "unknown"},    {-1, "unknown"}};
  for (const auto& [raw, text] : permissions) EXPECT_EQ(locationPermissionText(raw), text) << raw;
  const std::pair<int, std::string_view> orientations[] = {
      {0, "Unknown"},        {1, "Portrait"}, {2, "PortraitUpsideDown"}, {3, "LandscapeLeft"},
      {4, "LandscapeRight"}, {5, "FaceUp"},   {6, "FaceDown"},           {7, "Unknown"}};
  for (const auto& [raw, text] : orientations) EXPECT_EQ(deviceOrientationText(raw), text) << raw;
}

TEST(EventTypeTest, RawValuesAndTexts) {
  for (int raw = 0; raw < 4; ++raw) {
    auto type = eventTypeFromRawValue(raw);
    ASSERT_TRUE(type);
    EXPECT_EQ(rawValue(*type), raw);
    EXPECT_EQ(eventTypeFromString(toString(*type)), type);
  }
  EXPECT_FALSE(eventTypeFromRawValue(4));
  EXPECT_FALSE(eventTypeFromRawValue(-1));
}

TEST(TriggerEventCodingKeysTest, NamesMatchExactly) {
  EXPECT_EQ(triggerEventCodingKeyFromString("distance"), TriggerEventCodingKeys::distance);
  EXPECT_EQ(triggerEventCodingKeyFromString("triggerEngine"),
            TriggerEventCodingKeys::triggerEngine);
  for (const char* text : {"distanceAtExit", "", "Distance", "uniqueId"}) {
    EXPECT_FALSE(triggerEventCodingKeyFromString(text)) << text;
  }
}

// A kind outside the four, as code outside the framework might make one.
class StrayEvent final : public TriggerEvent {
 public:
  StrayEvent() : TriggerEvent(Common{.appState = fixedState()}) {}
  EventType eventType() const override { return EventType::fenceEntered; }
  std::shared_ptr<TriggerEvent> copyEvent(const Clock&, const ZantheSDKContext&) const override {
    return std::make_shared<StrayEvent>();
  }
  std::expected<json::Value, Error> encode() const override { return baseContainer(); }
  std::string entityName() const override { return "FenceEntered"; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext&) const override { return nullptr; }
};

TEST(AnyTriggerEventTest, WritesTheKindItselfOrFailsForAStrayKind) {
  FenceExited exited(kFence, "Gate", kSampleTime, {}, 1, 2, 3, TriggerEngine::ql, fixedState());
  EXPECT_EQ(encodeAnyTriggerEvent(exited).value(), exited.encode().value());
  auto stray = encodeAnyTriggerEvent(StrayEvent());
  ASSERT_FALSE(stray);
  EXPECT_EQ(stray.error(), toError(EncodingError::unexpectedObject));
}

TEST(TriggerEventEncodingTest, NumbersWithoutAJsonFormFail) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  auto badLocation = sampleLocation(1, 2, kSampleTime);
  badLocation.speed = nan;
  const std::pair<std::string, std::function<std::expected<json::Value, Error>()>> cases[] = {
      {"distance NaN",
       [&] {
         return FenceExited(kFence, "G", kSampleTime, {}, 1, static_cast<float>(nan), 50,
                            TriggerEngine::ql, fixedState())
             .encode();
       }},
      {"dwell infinite",
       [&] {
         return FenceExited(kFence, "G", kSampleTime, {}, inf, 1, 1, TriggerEngine::ql,
                            fixedState())
             .encode();
       }},
      {"dwell overflowing in milliseconds",
       [&] {
         return BeaconLost(kFence, "D", kSampleTime, {}, std::numeric_limits<double>::max(),
                           TriggerEngine::ql, fixedState())
             .encode();
       }},
      {"battery NaN",
       [&] {
         return FenceEntered(kFence, "G", kSampleTime, {}, TriggerEngine::ql,
                             std::make_shared<AppState>(nan, kSampleTime, "always",
                                                        std::vector<std::string>{}, "foreground"))
             .encode();
       }},
      {"location speed NaN",
       [&] {
         return FenceEntered(kFence, "G", kSampleTime, {badLocation}, TriggerEngine::ql,
                             fixedState())
             .encode();
       }},
  };
  for (const auto& [name, encode] : cases) {
    auto written = encode();
    ASSERT_FALSE(written) << name;
    EXPECT_EQ(written.error().domain, kEventsErrorDomain) << name;
    EXPECT_EQ(written.error().code, static_cast<int>(EventsError::invalidValue)) << name;
  }
}

struct CopyCase {
  std::string name;
  std::function<std::shared_ptr<TriggerEvent>()> make;

  friend void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }
};

class TriggerEventCopyTest : public testing::TestWithParam<CopyCase> {};

TEST_P(TriggerEventCopyTest, TakesTheCopyTimeANewIdAndTheEngineInForce) {
  auto original = GetParam().make();
  ManualClock clock(Date::fromUnixTime(1600000000.5));
  auto context = events_testing::makeContext();
  context->setTriggerEngine(TriggerEngine::native);
  auto copy = original->copyEvent(clock, *context);
  EXPECT_EQ(copy->eventType(), original->eventType());
  EXPECT_EQ(copy->eventTime(), clock.now());
  EXPECT_NE(copy->uniqueId(), original->uniqueId());
  EXPECT_EQ(copy->triggerEngine(), TriggerEngine::native);
  EXPECT_EQ(copy->spatialObjectId(), original->spatialObjectId());
  EXPECT_EQ(copy->name(), original->name());
  EXPECT_EQ(copy->locations(), original->locations());
  ASSERT_TRUE(copy->appState());
  EXPECT_NE(copy->appState(), original->appState());
  EXPECT_NE(copy->appState()->uniqueId(), original->appState()->uniqueId());
  EXPECT_EQ(copy->appState()->encode().value(), original->appState()->encode().value());
  // Kind values travel: the bodies differ only in the copy's time and engine.
  auto body = copy->encode().value();
  auto expected = original->encode().value();
  expected["eventTime"] = clock.now().utcText();
  expected["triggerEngine"] = "native";
  EXPECT_EQ(body, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TriggerEventCopyTest,
    testing::Values(CopyCase{"FenceEntered",
                             [] {
                               return std::make_shared<FenceEntered>(
                                   kFence, "Gate", kSampleTime,
                                   std::vector{sampleLocation(1, 2, kSampleTime)},
                                   TriggerEngine::ql, fixedState());
                             }},
                    CopyCase{"FenceExited",
                             [] {
                               return std::make_shared<FenceExited>(
                                   kFence, "Gate", kSampleTime,
                                   std::vector{sampleLocation(1, 2, kSampleTime)}, 12.5, 55.5f,
                                   50.f, TriggerEngine::ql, fixedState());
                             }},
                    CopyCase{"BeaconDetected",
                             [] {
                               return std::make_shared<BeaconDetected>(
                                   kFence, "Desk", kSampleTime, std::vector<Location>{},
                                   Proximity::far, TriggerEngine::ql, fixedState());
                             }},
                    CopyCase{"BeaconLost",
                             [] {
                               return std::make_shared<BeaconLost>(kFence, "Desk", kSampleTime,
                                                                   std::vector<Location>{}, 7.25,
                                                                   TriggerEngine::ql, fixedState());
                             }}),
    [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

// The UTC text cuts the fraction to milliseconds and never depends on the process's time zone.
class UtcTextTest : public testing::Test {
 protected:
  ~UtcTextTest() override {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::optional<std::string> previous_ =
      std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

std::vector<std::string> zoneNames() {
  std::vector<std::string> names = {"UTC"};
  std::ifstream table("/usr/share/zoneinfo/tzdata.zi");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string kind, name;
    fields >> kind >> name;
    if ((kind == "Z" || kind == "L") && !name.empty()) names.push_back(name);
  }
  return names;
}

TEST_F(UtcTextTest, SameTextInEveryTimeZone) {
  const struct {
    double unix;
    const char* text;
  } cases[] = {
      {1554114030.123, "2019-04-01T10:20:30.123Z"}, {1554114030.9996, "2019-04-01T10:20:30.999Z"},
      {-0.0004, "1969-12-31T23:59:59.999Z"},        {-86400.5, "1969-12-30T23:59:59.500Z"},
      {-2208988800.0, "1900-01-01T00:00:00.000Z"},  {0, "1970-01-01T00:00:00.000Z"},
  };
  const auto zones = zoneNames();
  if (zones.size() == 1) GTEST_SKIP() << "no tzdata on this machine";
  for (const auto& zone : zones) {
    ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
    for (const auto& c : cases) {
      ASSERT_EQ(Date::fromUnixTime(c.unix).utcText(), c.text) << zone << " " << c.unix;
    }
  }
}

}  // namespace
}  // namespace zanthe
