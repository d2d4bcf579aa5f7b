// The device configuration in the notation: a rules response carries it next to its rule set,
// every field and sub-object comes back as it went (absent ones absent), the peer's nested class
// names read, and a configuration of the wrong shape fails the whole read.
#include "legacy/rules/provider/QLConfigurationObject.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/rules/QLRuleModelNotation.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"

namespace zanthe {
namespace {

using testing_rules::fenceIds;
using testing_rules::fenceRuleSet;

QLDeviceConfiguration everyField() {
  return QLDeviceConfiguration{
      .triggeringOnWifiAccuracyThreshold = 65,
      .triggeringOnGpsAccuracyThreshold = 30.5,
      .checkoutDistanceAccuracy = 120,
      .trackingOnGpsAccuracyThreshold = 200,
      .focalDistanceAccuracyCoefficient = 0.25,
      .beaconReevaluationDistance = 40,
      .beaconActivationCoefficient = 1.5,
      .beaconActivationDistance = 500,
      .triggeringOnPollingLocationBasicThreshold = 1000,
      .triggeringOnPollingLocationFurtherThreshold = 5000,
      .triggeringOnPollingLocationFarthestThreshold = 20000,
      .periodicPollingEnabled = true,
      .filteringEnabled = false,
      .maximumPageSize = 250,
      .useCaseType = "retail",
      .triggerEngine = "QL",
      .disableBackgroundLocation = "None",
      .endpointUrl = "https://api.example.org/",
      .applicationLoggingEnabled = true,
      .accuracySuppression =
          QLAccuracySuppressionConfiguration{
              .accuracySuppressionEnabled = true,
              .accuracySuppressionMaxAccuracy = 5,
              .accuracySuppressionMaxAccuracyTimeInterval = 30,
              .accuracySuppressionMinAccuracy = 3000,
              .accuracySuppressionMinAccuracyTimeInterval = 60,
              .accuracySuppressionGracePeriod = 180,
          },
      .starvationDetector =
          QLStarvationDetectorConfiguration{
              .starvationDetectorEnabled = false,
              .starvationDetectorSecsAllowedPerMetre = 0.5,
              .starvationDetectorMinAllowedStarvationTimeInterval = 600,
          },
      .telemetry =
          QLTelemetryConfiguration{
              .telemetryLoggingEnabled = true,
              .telemetryBatchSize = 25,
              .telemetryTimeOut = 30,
              .telemetryQueueSize = 8192,
              .telemetryEndpoint = "https://collector.example.org/v2",
              .telemetryEventsBlacklist = std::vector<std::string>{"log", "location"},
          },
  };
}

struct RoundTripCase {
  const char* name;
  QLDeviceConfiguration configuration;
};

const RoundTripCase kRoundTrips[] = {
    {"every field", everyField()},
    {"nothing", QLDeviceConfiguration{}},
    {"no sub-objects",
     QLDeviceConfiguration{
         .checkoutDistanceAccuracy = 80, .maximumPageSize = 100, .triggerEngine = "QL"}},
    // The empty text is a value of its own (the engine takes it for the native engine), not an
    // absent one.
    {"empty trigger engine", QLDeviceConfiguration{.triggerEngine = ""}},
    {"empty sub-objects",
     QLDeviceConfiguration{.accuracySuppression = QLAccuracySuppressionConfiguration{},
                           .starvationDetector = QLStarvationDetectorConfiguration{},
                           .telemetry = QLTelemetryConfiguration{}}},
    {"empty blacklist",
     QLDeviceConfiguration{.telemetry = QLTelemetryConfiguration{.telemetryLoggingEnabled = false,
                                                                 .telemetryEventsBlacklist =
                                                                     std::vector<std::string>{}}}},
    {"telemetry only",
     QLDeviceConfiguration{.telemetry = QLTelemetryConfiguration{.telemetryLoggingEnabled = true}}},
};

class QLConfigurationRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Through the serializer that the backends use, then the transport's reading of the reply.
TEST_P(QLConfigurationRoundTripTest, ARulesResponseBringsBackItsConfigurationAndRuleSet) {
  const auto& c = GetParam();
  const QLRulesResponse sent(fenceRuleSet({"depot", "gate"}),
                             std::make_shared<const QLDeviceConfiguration>(c.configuration));
  const auto text = QLNotationRuleSetSerializer().encodeResponse(sent);
  ASSERT_TRUE(text.has_value()) << text.error().localizedDescription;

  QLKorvaneStringConfiguration transport(QLTransportRulesDownloader::typeRegistry());
  const auto read = transport.objectForNotationString(*text);
  ASSERT_TRUE(read.has_value()) << read.error().localizedDescription;
  const auto answer = QLTransportRulesDownloader::answerForResponse(objectOf(*read));
  ASSERT_TRUE(answer.has_value()) << answer.error().localizedDescription;
  ASSERT_NE(answer->configuration, nullptr);
  EXPECT_EQ(*answer->configuration, c.configuration);
  EXPECT_EQ(fenceIds(answer->rulesSet), (std::vector<std::string>{"depot", "gate"}));
}

INSTANTIATE_TEST_SUITE_P(Configurations, QLConfigurationRoundTripTest,
                         ::testing::ValuesIn(kRoundTrips), [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ' || ch == '-') ch = '_';
                           return name;
                         });

TEST(QLConfigurationObjectTest, AResponseWithoutAConfigurationOrRuleSetReadsAsAbsent) {
  QLKorvaneStringConfiguration notation(QLRuleModelNotation::typeRegistry());
  const auto text =
      notation.notationStringForObject(QLObjectPtr(std::make_shared<QLRulesResponse>()));
  ASSERT_TRUE(text.has_value()) << text.error().localizedDescription;
  const auto answer = QLTransportRulesDownloader::answerForResponse(
      objectOf(*QLKorvaneStringConfiguration(QLTransportRulesDownloader::typeRegistry())
                    .objectForNotationString(*text)));
  ASSERT_TRUE(answer.has_value()) << answer.error().localizedDescription;
  EXPECT_EQ(answer->configuration, nullptr);
  EXPECT_EQ(answer->rulesSet, nullptr);
}

// The peer names its classes in its own terms; the nested configuration classes come through the
// application-model class map.
TEST(QLConfigurationObjectTest, APeersNestedClassNamesRead) {
  const auto text = R"({
    "@platform": "Java", "@id": "1",
    "@class": "com.qlzanthe.sdk.application.model.device.DeviceConfiguration",
    "triggerEngine": "QL", "maximumPageSize": 50, "checkoutDistanceAccuracy": 75,
    "telemetry": {
      "@id": "2", "@class": "com.qlzanthe.sdk.application.model.device.DeviceConfiguration$Telemetry",
      "telemetryLoggingEnabled": true, "telemetryEventsBlacklist": ["log"]},
    "accuracySuppression": {
      "@id": "3",
      "@class": "com.qlzanthe.sdk.application.model.device.DeviceConfiguration$AccuracySuppression",
      "accuracySuppressionEnabled": false},
    "starvationDetector": {
      "@id": "4",
      "@class": "com.qlzanthe.sdk.application.model.device.DeviceConfiguration$StarvationDetector",
      "starvationDetectorSecsAllowedPerMetre": 2}
  })";
  QLZantheJSONKorvaneConfiguration notation(QLRuleModelNotation::typeRegistry());
  const auto read = notation.objectForNotationString(text);
  ASSERT_TRUE(read.has_value()) << read.error().localizedDescription;
  const auto object = std::dynamic_pointer_cast<QLDeviceConfigurationObject>(objectOf(*read));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->record,
            (QLDeviceConfiguration{
                .checkoutDistanceAccuracy = 75,
                .maximumPageSize = 50,
                .triggerEngine = "QL",
                .accuracySuppression =
                    QLAccuracySuppressionConfiguration{.accuracySuppressionEnabled = false},
                .starvationDetector =
                    QLStarvationDetectorConfiguration{.starvationDetectorSecsAllowedPerMetre = 2},
                .telemetry = QLTelemetryConfiguration{.telemetryLoggingEnabled = true,
                                                      .telemetryEventsBlacklist =
                                                          std::vector<std::string>{"log"}},
            }));
}

TEST(QLConfigurationObjectTest, ConfigurationsCompareByValue) {
  const auto a = std::make_shared<QLDeviceConfigurationObject>(everyField());
  const auto b = std::make_shared<QLDeviceConfigurationObject>(everyField());
  auto changed = everyField();
  changed.telemetry->telemetryEventsBlacklist->push_back("battery");
  const auto c = std::make_shared<QLDeviceConfigurationObject>(changed);
  EXPECT_TRUE(QLDeepComparison(a.get(), b.get()));
  EXPECT_FALSE(QLDeepComparison(a.get(), c.get()));
}

// A configuration of the wrong shape inside an otherwise good rules response: the read fails as
// a whole (so the provider keeps its last good rule set), and never crashes.
TEST(QLConfigurationObjectTest, AConfigurationOfTheWrongShapeFailsTheWholeRead) {
  const QLRulesResponse sent(fenceRuleSet({"depot"}),
                             std::make_shared<const QLDeviceConfiguration>(everyField()));
  const auto text = QLNotationRuleSetSerializer().encodeResponse(sent);
  ASSERT_TRUE(text.has_value()) << text.error().localizedDescription;
  const auto good = nlohmann::json::parse(*text);
  ASSERT_TRUE(good.contains("configuration"));

  struct Case {
    const char* name;
    const char* path;  // JSON pointer below the response
    nlohmann::json value;
  };
  const Case cases[] = {
      {"a number for a text", "/configuration/triggerEngine", 5},
      {"a text for a number", "/configuration/checkoutDistanceAccuracy", "far"},
      {"a text for a truth value", "/configuration/applicationLoggingEnabled", "yes"},
      {"a fraction for a count", "/configuration/maximumPageSize", 1.5},
      {"a count out of range", "/configuration/telemetry/telemetryQueueSize", 1LL << 40},
      {"a list for a sub-object", "/configuration/telemetry", nlohmann::json::array()},
      {"a blacklist entry that is no text",
       "/configuration/telemetry/telemetryEventsBlacklist/items/0", 7},
      {"a blacklist that is a text", "/configuration/telemetry/telemetryEventsBlacklist", "log"},
      {"a sub-object of another class", "/configuration/starvationDetector/@class",
       "QLTelemetryConfiguration"},
      {"a configuration of another class", "/configuration/@class", "QLPoint"},
      {"a configuration that is a text", "/configuration", "QL"},
  };
  QLKorvaneStringConfiguration transport(QLTransportRulesDownloader::typeRegistry());
  for (const auto& c : cases) {
    auto broken = good;
    broken[nlohmann::json::json_pointer(c.path)] = c.value;
    const auto read = transport.objectForNotationString(broken.dump());
    EXPECT_FALSE(read.has_value()) << c.name;
  }
  // The unbroken text reads, so each failure above is the broken value's.
  EXPECT_TRUE(transport.objectForNotationString(good.dump()).has_value());
}

}  // namespace
}  // namespace zanthe
