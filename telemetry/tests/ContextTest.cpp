#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "telemetry/EventContext.hpp"
#include "telemetry/EventEnvelope.hpp"
#include "telemetry/TelemetryNetworkInfo.hpp"
#include "telemetry/tests/TelemetryFixtures.hpp"

namespace zanthe {
namespace {

using testing_support::SharedFakes;

std::vector<std::string> keysOf(const json::Value& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(QuillonInfoTest, WritesOnlyThePresentMembers) {
  auto context = testing_support::makeContext();
  context->setSdkVersion(std::nullopt);
  context->setSdkBuild(std::nullopt);
  EXPECT_EQ(json::encodeText(QuillonInfo(*context).encode()), R"({"sdkType":"unknown"})");

  context->setSdkVersion("2.0.1");
  context->setSdkBuild("77");
  context->setSdkType("static");
  context->setApplicationId("app-1");
  context->setTestInstanceId("run-9");
  EXPECT_EQ(json::encodeText(QuillonInfo(*context).encode()),
            R"({"sdkVersion":"2.0.1","sdkBuild":"77","sdkType":"static","applicationId":"app-1",)"
            R"("testInstanceId":"run-9"})");
}

TEST(ProductInfoTest, EachEntryThatIsMissingOrNotTextTakesItsFallback) {
  const struct {
    std::optional<nlohmann::ordered_json> info;
    std::optional<std::string> identifier;
    const char* expected;
  } cases[] = {
      {nlohmann::ordered_json{{"CFBundleName", "Host"},
                              {"CFBundleVersion", "42"},
                              {"CFBundleShortVersionString", "3.1"}},
       "com.example.host",
       R"({"name":"Host","build":"42","version":"3.1","bundleId":"com.example.host"})"},
      {nlohmann::ordered_json{{"CFBundleVersion", 42}, {"CFBundleShortVersionString", "3.1"}},
       std::nullopt, R"({"name":"Unknown","build":"0","version":"3.1","bundleId":"Unknown"})"},
      {nlohmann::ordered_json{{"CFBundleName", nlohmann::ordered_json::array()}}, "id",
       R"({"name":"Unknown","build":"0","version":"0","bundleId":"id"})"},
      {std::nullopt, std::nullopt,
       R"({"name":"Unknown","build":"0","version":"0","bundleId":"Unknown"})"},
  };
  for (const auto& c : cases) {
    BundleInfo bundle;
    bundle.mainBundleInfo = c.info;
    bundle.mainBundleIdentifier = c.identifier;
    EXPECT_EQ(json::encodeText(ProductInfo(bundle).encode()), c.expected);
  }
}

TEST(TelemetryDeviceInfoTest, TakesTheInstallationReferenceAndTheRawModel) {
  SharedFakes fakes;
  fakes.device->setModelCode("iPhone10,3");
  EXPECT_EQ(json::encodeText(TelemetryDeviceInfo().encode()),
            R"({"id":"6B29FC40-CA47-4E5D-B6A4-0A6E2D1F9B01","model":"iPhone10,3",)"
            R"("manufacturer":"apple","name":"Test Phone"})");
  fakes.device->setModelCode("");
  EXPECT_EQ(TelemetryDeviceInfo().model, "");
  EXPECT_EQ(TelemetryDeviceInfo().id, testing_support::kInstallRef);
}

TEST(DeviceTest, MachineTextSkipsEveryZeroByte) {
  const char zeros[8] = {};
  const char machine[8] = {'x', '8', '6', '\0', '_', '6', '4', '\0'};
  EXPECT_EQ(Device::machineText(zeros), "");
  EXPECT_EQ(Device::machineText(machine), "x86_64");
}

TEST(CellNetworkInfoTest, RadioNameDropsTheExactPrefixAndLowersTheRest) {
  const struct {
    const char* technology;
    const char* expected;
  } cases[] = {
      {"CTRadioAccessTechnologyLTE", "lte"},
      {"CTRadioAccessTechnologyWCDMA", "wcdma"},
      {"NR", "nr"},
      {"ctradioaccesstechnologyLTE", "ctradioaccesstechnologylte"},
      {"XCTRadioAccessTechnologyY", "xy"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CellNetworkInfo::radioName(c.technology), c.expected);
}

struct NetworkCase {
  const char* name;
  std::optional<CarrierRecord> carrier;
  std::optional<std::string> radio;
  std::optional<std::vector<std::string>> interfaces;
  std::vector<std::pair<std::string, CurrentNetworkInfo>> networks;
  const char* expected;
};

class TelemetryNetworkInfoTest : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(TelemetryNetworkInfoTest, WritesWhatTheSystemGives) {
  const auto& c = GetParam();
  FakeNetworkInfoSource source;
  source.setCarrier(c.carrier);
  source.setRadio(c.radio);
  source.setInterfaces(c.interfaces);
  for (const auto& [name, info] : c.networks) source.setNetwork(name, info);
  EXPECT_EQ(json::encodeText(TelemetryNetworkInfo(source).encode()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelemetryNetworkInfoTest,
    ::testing::Values(
        NetworkCase{"nothing", std::nullopt, "CTRadioAccessTechnologyLTE", std::nullopt, {}, "{}"},
        NetworkCase{
            "fullCarrier",
            CarrierRecord{"262", "01", "de", "Carrier"},
            "CTRadioAccessTechnologyLTE",
            std::nullopt,
            {},
            R"({"cell":{"mcc":"262","mnc":"01","name":"Carrier","radio":"lte","country":"de"}})"},
        NetworkCase{"bareCarrier",
                    CarrierRecord{},
                    std::nullopt,
                    std::nullopt,
                    {},
                    R"({"cell":{"name":"Unknown"}})"},
        NetworkCase{"wifiOnly",
                    std::nullopt,
                    std::nullopt,
                    std::vector<std::string>{"wlan0"},
                    {{"wlan0", CurrentNetworkInfo{"Office"}}},
                    R"({"wifi":{"ssid":"Office"}})"},
        NetworkCase{"emptySsid",
                    std::nullopt,
                    std::nullopt,
                    std::vector<std::string>{"wlan0"},
                    {{"wlan0", CurrentNetworkInfo{""}}},
                    R"({"wifi":{"ssid":""}})"},
        NetworkCase{
            "notJoined", std::nullopt, std::nullopt, std::vector<std::string>{"wlan0"}, {}, "{}"},
        NetworkCase{
            "firstDescribedInterfaceWins",
            std::nullopt,
            std::nullopt,
            std::vector<std::string>{"wlan0", "wlan1", "wlan2"},
            {{"wlan1", CurrentNetworkInfo{std::nullopt}}, {"wlan2", CurrentNetworkInfo{"Later"}}},
            "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WifiNetworkInfoTest, StopsAtTheFirstInterfaceThatDescribesANetwork) {
  FakeNetworkInfoSource source;
  source.setInterfaces(std::vector<std::string>{"wlan0", "wlan1", "wlan2"});
  source.setNetwork("wlan1", CurrentNetworkInfo{"Office"});
  source.setNetwork("wlan2", CurrentNetworkInfo{"Other"});
  EXPECT_EQ(WifiNetworkInfo::getWiFiSsid(source), "Office");
  EXPECT_THAT(source.askedInterfaces(), ::testing::ElementsAre("wlan0", "wlan1"));
}

TEST(EventEnvelopeTest, WritesVersionContextAndEventsInBatchOrder) {
  SharedFakes fakes;
  const std::vector<Event> batch{Event("a", std::nullopt, Event::Priority::normal, Date{}),
                                 Event("b", std::nullopt, Event::Priority::normal, Date{}),
                                 Event("c", std::nullopt, Event::Priority::high, Date{})};
  const auto object = EventEnvelope(EventContext(), batch).encode().value();
  EXPECT_THAT(keysOf(object), ::testing::ElementsAre("version", "context", "events"));
  EXPECT_EQ(object.at("version"), 1);
  EXPECT_THAT(keysOf(object.at("context")),
              ::testing::ElementsAre("quillon", "network", "device", "product", "os"));
  std::vector<std::string> ids;
  for (const auto& event : object.at("events")) ids.push_back(event.at("eventId"));
  EXPECT_THAT(ids,
              ::testing::ElementsAre(batch[0].eventId(), batch[1].eventId(), batch[2].eventId()));

  const auto empty = EventEnvelope(EventContext(), {}).encode().value();
  EXPECT_EQ(json::encodeText(empty.at("events")), "[]");
  EXPECT_EQ(json::encodeText(empty.at("context").at("network")), "{}");
}

TEST(EventContextTest, EachContextReadsItsSourcesWhenBuilt) {
  SharedFakes fakes;
  const EventContext before;
  fakes.context->setApplicationId("app-1");
  fakes.network->setCarrier(CarrierRecord{"262", "01", "de", "Carrier"});
  fakes.device->setSystemVersion("17.3");
  const EventContext after;

  EXPECT_FALSE(before.quillon.applicationId.has_value());
  EXPECT_FALSE(before.network.cell.has_value());
  EXPECT_EQ(before.os, OperatingSystemInfo("TestOS", "17.2"));
  EXPECT_EQ(after.quillon.applicationId, "app-1");
  EXPECT_EQ(after.network.cell->name, "Carrier");
  EXPECT_EQ(after.os, OperatingSystemInfo("TestOS", "17.3"));
  EXPECT_EQ(after.product.bundleId, "com.example.host");
}

TEST(EventEnvelopeTest, AnEventThatCannotBeWrittenFailsTheEnvelope) {
  SharedFakes fakes;
  const std::vector<Event> batch{Event("a", CustomPayload{{{"x", PayloadValue{std::nan("")}}}},
                                       Event::Priority::normal, Date{})};
  EXPECT_FALSE(EventEnvelope(EventContext(), batch).encode().has_value());
}

}  // namespace
}  // namespace zanthe
