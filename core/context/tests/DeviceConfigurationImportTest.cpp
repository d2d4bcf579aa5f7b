#include "core/context/DeviceConfigurationImport.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

QLDeviceConfiguration fullDevice() {
  QLDeviceConfiguration d;
  d.triggeringOnWifiAccuracyThreshold = 71;
  d.triggeringOnGpsAccuracyThreshold = 31;
  d.checkoutDistanceAccuracy = 51;
  d.trackingOnGpsAccuracyThreshold = 201;
  d.focalDistanceAccuracyCoefficient = 0.8;
  d.beaconReevaluationDistance = 11;
  d.beaconActivationCoefficient = 0.6;
  d.beaconActivationDistance = 31;
  d.triggeringOnPollingLocationBasicThreshold = 1001;
  d.triggeringOnPollingLocationFurtherThreshold = 3001;
  d.triggeringOnPollingLocationFarthestThreshold = 5001;
  d.periodicPollingEnabled = false;
  d.filteringEnabled = true;
  d.maximumPageSize = 2147483647;
  d.useCaseType = "Retail";
  d.triggerEngine = "Native";
  d.disableBackgroundLocation = "QL";
  d.accuracySuppression = QLAccuracySuppressionConfiguration{true, 6, 31, 2999, 61, 181};
  d.starvationDetector = QLStarvationDetectorConfiguration{true, 0.03, 31};
  d.telemetry = QLTelemetryConfiguration{true,
                                         25.9,
                                         31,
                                         2147483647,
                                         "https://t.example.com/in",
                                         std::vector<std::string>{"log", "debug"}};
  return d;
}

class DeviceConfigurationImportTest : public ::testing::Test {
 protected:
  Configuration import(const QLDeviceConfiguration& device) {
    return configurationFromDevice(device, *logger_);
  }
  std::vector<std::string> warnings() const { return capture_.messages(kScope); }

  static constexpr const char* kScope = "DeviceConfigurationImportTest";
  LogCapture capture_;
  std::shared_ptr<Logger> logger_ = LogFactory::create(kScope);
  const Configuration& defaults_ = Configuration::defaultConfiguration();
};

TEST_F(DeviceConfigurationImportTest, EveryCarriedFieldIsTakenAndTheRestAreDefaults) {
  const Configuration c = import(fullDevice());
  EXPECT_EQ(c.fenceTrackerWifiAccuracyTriggerThreshold, 71);
  EXPECT_EQ(c.fenceTrackerGpsAccuracyTriggerThreshold, 31);
  EXPECT_EQ(c.fenceTrackerCheckoutDistance, 51);
  EXPECT_EQ(c.fenceTrackerGpsAccuracyTrackingThreshold, 201);
  EXPECT_EQ(c.accuracyModifierFocalDistanceCoefficient, 0.8);
  EXPECT_EQ(c.beaconTrackerReevaluationDistance, 11);
  EXPECT_EQ(c.beaconTrackerActivationCoefficient, 0.6);
  EXPECT_EQ(c.beaconTrackerActivationDistance, 31);
  EXPECT_FALSE(c.periodicPollingEnabled);
  EXPECT_EQ(c.periodicPollingLocationBasicTriggerThreshold, 1001);
  EXPECT_EQ(c.periodicPollingLocationFurtherTriggerThreshold, 3001);
  EXPECT_EQ(c.periodicPollingLocationFarthestTriggerThreshold, 5001);
  EXPECT_EQ(c.useCaseType, "Retail");
  EXPECT_TRUE(c.accuracySuppressionEnabled);
  EXPECT_EQ(c.accuracySuppressionMaxAccuracy, 6);
  EXPECT_EQ(c.accuracySuppressionMaxAccuracyTimeInterval, 31);
  EXPECT_EQ(c.accuracySuppressionMinAccuracy, 2999);
  EXPECT_EQ(c.accuracySuppressionMinAccuracyTimeInterval, 61);
  EXPECT_EQ(c.accuracySuppressionGracePeriod, 181);
  EXPECT_TRUE(c.starvationDetectorEnabled);
  EXPECT_EQ(c.starvationDetectorSecsAllowedPerMetre, 0.03);
  EXPECT_EQ(c.starvationDetectorMinAllowedStarvationTimeInterval, 31);
  EXPECT_TRUE(c.locationInputFilteringEnabled);
  EXPECT_TRUE(c.telemetryLoggingEnabled);
  EXPECT_EQ(c.telemetryEndpoint.toString(), "https://t.example.com/in");
  EXPECT_EQ(c.telemetryBatchSize, 25);  // 25.9 truncated toward zero
  EXPECT_EQ(c.telemetryTimeout, 31);
  EXPECT_EQ(c.telemetryQueueSize, 2147483647);
  EXPECT_EQ(c.telemetryEventTypeBlacklist, (std::vector<std::string>{"log", "debug"}));
  EXPECT_EQ(c.maximumPageSize, 2147483647);
  EXPECT_EQ(c.triggerEngine, "Native");
  EXPECT_EQ(c.disableBackgroundLocation, "QL");
  // Fields the device configuration never carries.
  EXPECT_EQ(c.configurationUrl, defaults_.configurationUrl);
  EXPECT_EQ(c.pageUrl, defaults_.pageUrl);
  EXPECT_EQ(c.fenceTrackerMinAccuracyRequiredForHighAccuracyFence,
            defaults_.fenceTrackerMinAccuracyRequiredForHighAccuracyFence);
  EXPECT_EQ(c.fenceTrackerSignificantMovementThreshold,
            defaults_.fenceTrackerSignificantMovementThreshold);
  EXPECT_EQ(c.fenceTrackerHittingReevaluationDistance,
            defaults_.fenceTrackerHittingReevaluationDistance);
  EXPECT_EQ(c.fenceTrackerFocusedFenceReevaluationDistance,
            defaults_.fenceTrackerFocusedFenceReevaluationDistance);
  EXPECT_EQ(c.fenceTrackerHighAccuracyFenceSizeThreshold, 500.0);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(DeviceConfigurationImportTest, AbsentSubObjectsGiveTheirDefaults) {
  QLDeviceConfiguration device = fullDevice();
  device.accuracySuppression.reset();
  device.starvationDetector.reset();
  device.telemetry.reset();
  Configuration c = import(device);
  Configuration expected = import(fullDevice());
  // Fields 21-29 and 31-36 come from the defaults; everything else stays imported.
  expected.accuracySuppressionEnabled = defaults_.accuracySuppressionEnabled;
  expected.accuracySuppressionMaxAccuracy = defaults_.accuracySuppressionMaxAccuracy;
  expected.accuracySuppressionMaxAccuracyTimeInterval =
      defaults_.accuracySuppressionMaxAccuracyTimeInterval;
  expected.accuracySuppressionMinAccuracy = defaults_.accuracySuppressionMinAccuracy;
  expected.accuracySuppressionMinAccuracyTimeInterval =
      defaults_.accuracySuppressionMinAccuracyTimeInterval;
  expected.accuracySuppressionGracePeriod = defaults_.accuracySuppressionGracePeriod;
  expected.starvationDetectorEnabled = defaults_.starvationDetectorEnabled;
  expected.starvationDetectorSecsAllowedPerMetre = defaults_.starvationDetectorSecsAllowedPerMetre;
  expected.starvationDetectorMinAllowedStarvationTimeInterval =
      defaults_.starvationDetectorMinAllowedStarvationTimeInterval;
  expected.telemetryLoggingEnabled = defaults_.telemetryLoggingEnabled;
  expected.telemetryEndpoint = defaults_.telemetryEndpoint;
  expected.telemetryBatchSize = defaults_.telemetryBatchSize;
  expected.telemetryTimeout = defaults_.telemetryTimeout;
  expected.telemetryQueueSize = defaults_.telemetryQueueSize;
  expected.telemetryEventTypeBlacklist = defaults_.telemetryEventTypeBlacklist;
  EXPECT_EQ(c, expected);
}

TEST_F(DeviceConfigurationImportTest, EmptyDeviceConfigurationGivesTheDefaults) {
  EXPECT_EQ(import(QLDeviceConfiguration{}), defaults_);
  QLDeviceConfiguration texts;
  texts.telemetry = QLTelemetryConfiguration{};  // present, every value absent
  EXPECT_EQ(import(texts), defaults_);
}

TEST_F(DeviceConfigurationImportTest, SecondImportWithoutTelemetryResetsItsFields) {
  ZantheSDKContext::Environment environment;  // nothing outside is touched
  ZantheSDKContext context(environment);
  context.updateFromObjcConfiguration(fullDevice());
  EXPECT_EQ(context.configuration().telemetryBatchSize, 25);
  EXPECT_TRUE(context.configuration().telemetryLoggingEnabled);
  QLDeviceConfiguration second = fullDevice();
  second.telemetry.reset();
  context.updateFromObjcConfiguration(second);
  const Configuration c = context.configuration();
  EXPECT_EQ(c.telemetryLoggingEnabled, defaults_.telemetryLoggingEnabled);
  EXPECT_EQ(c.telemetryEndpoint, defaults_.telemetryEndpoint);
  EXPECT_EQ(c.telemetryQueueSize, defaults_.telemetryQueueSize);
  EXPECT_EQ(c.telemetryEventTypeBlacklist, defaults_.telemetryEventTypeBlacklist);
  EXPECT_EQ(c.fenceTrackerWifiAccuracyTriggerThreshold, 71);
  // The context's own engine mode is not derived from the imported text.
  EXPECT_EQ(context.triggerEngine(), TriggerEngine::ql);
}

TEST_F(DeviceConfigurationImportTest, BatchSizeTruncatesTowardZeroWithinRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double batch;
    std::int64_t expected;
  } cases[] = {
      {25.9, 25},
      {1.0, 1},
      {1.99, 1},
      {9.0e15, 9000000000000000},
      // Not a usable count: the default.
      {-3.7, 25},
      {0.5, 25},
      {0.0, 25},
      {nan, 25},
      {inf, 25},
      {-inf, 25},
      {9.3e18, 25},
  };
  for (const auto& c : cases) {
    QLDeviceConfiguration device;
    device.telemetry = QLTelemetryConfiguration{};
    device.telemetry->telemetryBatchSize = c.batch;
    EXPECT_EQ(import(device).telemetryBatchSize, c.expected) << c.batch;
  }
}

TEST_F(DeviceConfigurationImportTest, InvalidValuesFallBackFieldByFieldWithAWarning) {
  QLDeviceConfiguration device = fullDevice();
  device.triggeringOnGpsAccuracyThreshold = std::numeric_limits<double>::quiet_NaN();
  device.checkoutDistanceAccuracy = -1;
  device.maximumPageSize = 0;
  device.telemetry->telemetryQueueSize = -5;
  device.telemetry->telemetryTimeOut = std::numeric_limits<double>::infinity();
  const Configuration c = import(device);
  EXPECT_EQ(c.fenceTrackerGpsAccuracyTriggerThreshold,
            defaults_.fenceTrackerGpsAccuracyTriggerThreshold);
  EXPECT_EQ(c.fenceTrackerCheckoutDistance, defaults_.fenceTrackerCheckoutDistance);
  EXPECT_EQ(c.maximumPageSize, defaults_.maximumPageSize);
  EXPECT_EQ(c.telemetryQueueSize, defaults_.telemetryQueueSize);
  EXPECT_EQ(c.telemetryTimeout, defaults_.telemetryTimeout);
  EXPECT_EQ(c.fenceTrackerWifiAccuracyTriggerThreshold, 71);  // the valid ones stay
  EXPECT_EQ(warnings().size(), 5u);
}

TEST_F(DeviceConfigurationImportTest, TelemetryEndpointMustBeSecureAbsoluteUrl) {
  const struct {
    std::optional<std::string> endpoint;
    bool taken;
  } cases[] = {
      {"https://t.example.com/", true},
      {"http://127.0.0.1:8080/t", true},
      {std::nullopt, false},
      {"http://t.example.com/", false},
      {"ftp://t.example.com/", false},
      {"not a url", false},
      {"https:///path-without-host", false},
  };
  for (const auto& c : cases) {
    QLDeviceConfiguration device;
    device.telemetry = QLTelemetryConfiguration{};
    device.telemetry->telemetryEndpoint = c.endpoint;
    capture_.clear();
    const Url result = import(device).telemetryEndpoint;
    if (c.taken) {
      EXPECT_EQ(result.toString(), *c.endpoint);
    } else {
      EXPECT_EQ(result, defaults_.telemetryEndpoint) << c.endpoint.value_or("(absent)");
      EXPECT_EQ(warnings().size(), c.endpoint ? 1u : 0u) << c.endpoint.value_or("(absent)");
    }
  }
}

}  // namespace
}  // namespace zanthe
