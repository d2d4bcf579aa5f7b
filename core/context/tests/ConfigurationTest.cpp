#include "core/context/Configuration.hpp"

#include <gtest/gtest.h>

#include "core/context/ZantheSDKConstants.hpp"

namespace zanthe {
namespace {

using C = ZantheSDKConstants;

std::string https(const std::string& host, const std::string& path) {
  return "https://" + host + path;
}

TEST(ConfigurationTest, DefaultsHoldFieldByField) {
  const json::Value encoded = Configuration::defaultConfiguration().encode();
  const json::Value expected = {
      {"configurationUrl", https(C::zoneApiHostName(), "/configuration/default.json")},
      {"pageUrl", https(C::zoneApiHostName(), "/zonesAtGeometry")},
      {"fenceTrackerWifiAccuracyTriggerThreshold", 70.0},
      {"fenceTrackerGpsAccuracyTriggerThreshold", 30.0},
      {"fenceTrackerCheckoutDistance", 50.0},
      {"fenceTrackerMinAccuracyRequiredForHighAccuracyFence", 70.0},
      {"fenceTrackerSignificantMovementThreshold", 5.0},
      {"fenceTrackerHittingReevaluationDistance", 2.0},
      {"fenceTrackerFocusedFenceReevaluationDistance", 20.0},
      {"fenceTrackerHighAccuracyFenceSizeThreshold", 500.0},
      {"fenceTrackerGpsAccuracyTrackingThreshold", 200.0},
      {"accuracyModifierFocalDistanceCoefficient", 0.9},
      {"beaconTrackerReevaluationDistance", 10.0},
      {"beaconTrackerActivationCoefficient", 0.5},
      {"beaconTrackerActivationDistance", 30.0},
      {"periodicPollingEnabled", true},
      {"periodicPollingLocationBasicTriggerThreshold", 1000.0},
      {"periodicPollingLocationFurtherTriggerThreshold", 3000.0},
      {"periodicPollingLocationFarthestTriggerThreshold", 5000.0},
      {"useCaseType", "Default"},
      {"accuracySuppressionEnabled", false},
      {"accuracySuppressionMaxAccuracy", 5.0},
      {"accuracySuppressionMaxAccuracyTimeInterval", 30.0},
      {"accuracySuppressionMinAccuracy", 3000.0},
      {"accuracySuppressionMinAccuracyTimeInterval", 60.0},
      {"accuracySuppressionGracePeriod", 180.0},
      {"starvationDetectorEnabled", false},
      {"starvationDetectorSecsAllowedPerMetre", 0.0225},
      {"starvationDetectorMinAllowedStarvationTimeInterval", 30.0},
      {"locationInputFilteringEnabled", false},
      {"telemetryLoggingEnabled", false},
      {"telemetryEndpoint", https(C::defaultTelemetryEndpointHostName(), "/")},
      {"telemetryBatchSize", 25},
      {"telemetryTimeout", 30.0},
      {"telemetryQueueSize", 8192},
      {"telemetryEventTypeBlacklist", {"log"}},
      {"maximumPageSize", 256},
      {"triggerEngine", "QL"},
      {"disableBackgroundLocation", "None"},
  };
  // Same keys in the same order, and the same values.
  EXPECT_EQ(encoded.dump(), expected.dump());
  EXPECT_TRUE(encoded["telemetryBatchSize"].is_number_integer());

  const Configuration& d = Configuration::defaultConfiguration();
  EXPECT_EQ(d.telemetryBatchSize, 25);
  EXPECT_EQ(d.telemetryQueueSize, 8192);
  EXPECT_EQ(d.maximumPageSize, 256);
}

TEST(ConfigurationTest, CodingKeysAreTheFieldNamesInOrder) {
  const json::Value encoded = Configuration::defaultConfiguration().encode();
  std::size_t i = 0;
  for (const auto& item : encoded.items()) {
    ASSERT_LT(i, Configuration::kFieldCount);
    EXPECT_EQ(item.key(), Configuration::codingKeys()[i]);
    ++i;
  }
  EXPECT_EQ(i, Configuration::kFieldCount);
  EXPECT_EQ(Configuration::codingKeyIndex("triggerEngine"), 37u);
  EXPECT_EQ(Configuration::codingKeyIndex("TriggerEngine"), std::nullopt);
  EXPECT_EQ(Configuration::codingKeyIndex(""), std::nullopt);
}

TEST(ConfigurationTest, ConstantsAgreeWithEachOther) {
  EXPECT_EQ(C::defaultTriggerEngine(), C::triggerEngineQL());
  EXPECT_EQ(C::defaultDisableBackgroundLocation(), C::disableBackgroundLocationNone());
  EXPECT_EQ(C::defaultUseCaseType(), C::useCaseTypeDefault());
  const std::string& prefix = C::quillonRegionMonitoringPrefix();
  EXPECT_EQ(C::quillonFarthestExitRegionIdentifier().rfind(prefix, 0), 0u);
  EXPECT_EQ(C::quillonDeviceExitRegionIdentifier().rfind(prefix, 0), 0u);
  EXPECT_EQ(C::defaultGlobalUrl(), https(C::globalConfigurationHostName(), "/"));
  EXPECT_EQ(C::defaultEndpointUrl(), https(C::productApiHostName(), "/zantheapi-v1"));
  EXPECT_EQ(C::defaultTelemetryEndpoint(), https(C::defaultTelemetryEndpointHostName(), "/"));
  EXPECT_EQ(C::defaultMaxMonitoringRegions(), 18);
  EXPECT_EQ(C::defaultDaysToRetentNotification(), 7);
}

TEST(ConfigurationTest, JsonRoundTripGivesAnEqualConfiguration) {
  Configuration changed = Configuration::defaultConfiguration();
  changed.telemetryBatchSize = 7;
  changed.useCaseType = "Retail";
  changed.telemetryEventTypeBlacklist = {"log", "location"};
  changed.starvationDetectorSecsAllowedPerMetre = 0.1 + 0.2;  // not a short decimal
  for (const Configuration& original : {Configuration::defaultConfiguration(), changed}) {
    auto decoded = json::decode<Configuration>(json::encodeText(original.encode()));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().description();
    EXPECT_EQ(*decoded, original);
  }
}

TEST(ConfigurationTest, ExtraKeysAreIgnoredAndIntegersReadAsDoubles) {
  json::Value document = Configuration::defaultConfiguration().encode();
  document["somethingElse"] = 1;
  document["fenceTrackerCheckoutDistance"] = 50;
  auto decoded = json::decodeValue<Configuration>(document);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().description();
  EXPECT_EQ(decoded->fenceTrackerCheckoutDistance, 50.0);
  EXPECT_FALSE(decoded->encode().contains("somethingElse"));
}

TEST(ConfigurationTest, DecodingFailsAtTheFirstBadKeyWithItsKind) {
  const struct {
    const char* key;
    std::optional<json::Value> value;  // none: the key is removed
    json::DecodingErrorKind kind;
  } cases[] = {
      {"disableBackgroundLocation", std::nullopt, json::DecodingErrorKind::keyNotFound},
      {"periodicPollingEnabled", json::Value(nullptr), json::DecodingErrorKind::valueNotFound},
      {"telemetryBatchSize", json::Value(25.5), json::DecodingErrorKind::dataCorrupted},
      {"fenceTrackerCheckoutDistance", json::Value("50"), json::DecodingErrorKind::typeMismatch},
      {"periodicPollingEnabled", json::Value(1), json::DecodingErrorKind::typeMismatch},
      {"telemetryEndpoint", json::Value("not a url"), json::DecodingErrorKind::dataCorrupted},
  };
  for (const auto& c : cases) {
    json::Value document = Configuration::defaultConfiguration().encode();
    if (c.value) {
      document[c.key] = *c.value;
    } else {
      document.erase(c.key);
    }
    auto decoded = json::decodeValue<Configuration>(document);
    ASSERT_FALSE(decoded.has_value()) << c.key;
    EXPECT_EQ(decoded.error().kind, c.kind) << c.key << ": " << decoded.error().description();
    EXPECT_NE(decoded.error().description().find(c.key), std::string::npos)
        << decoded.error().description();
  }
}

TEST(ConfigurationTest, FirstFailureInFieldOrderIsReported) {
  json::Value document = Configuration::defaultConfiguration().encode();
  document.erase("maximumPageSize");
  document.erase("pageUrl");
  auto decoded = json::decodeValue<Configuration>(document);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_NE(decoded.error().description().find("pageUrl"), std::string::npos);
  EXPECT_EQ(decoded.error().description().find("maximumPageSize"), std::string::npos);
}

}  // namespace
}  // namespace zanthe
