// QLDeviceConfiguration: the device configuration the backend delivers with each rule set, as the
// older layer keeps it, with its three optional sub-objects (accuracy suppression, starvation
// detector, telemetry). The newer layer imports it into its running `Configuration`.
//
//   QLDeviceConfiguration device;  // default-constructed: every value absent
//   ZantheSDKContext::shared()->updateFromObjcConfiguration(device);
//
// A plain record. A value the document did not carry is absent (none), so that readers can tell
// it from a zero and take their own default; readers of a field that may be absent say what they
// take in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zanthe {

struct QLAccuracySuppressionConfiguration {
  std::optional<bool> accuracySuppressionEnabled;
  std::optional<double> accuracySuppressionMaxAccuracy;              // metres
  std::optional<double> accuracySuppressionMaxAccuracyTimeInterval;  // seconds
  std::optional<double> accuracySuppressionMinAccuracy;              // metres
  std::optional<double> accuracySuppressionMinAccuracyTimeInterval;  // seconds
  std::optional<double> accuracySuppressionGracePeriod;              // seconds

  bool operator==(const QLAccuracySuppressionConfiguration&) const = default;
};

struct QLStarvationDetectorConfiguration {
  std::optional<bool> starvationDetectorEnabled;
  std::optional<double> starvationDetectorSecsAllowedPerMetre;               // seconds per metre
  std::optional<double> starvationDetectorMinAllowedStarvationTimeInterval;  // seconds

  bool operator==(const QLStarvationDetectorConfiguration&) const = default;
};

struct QLTelemetryConfiguration {
  std::optional<bool> telemetryLoggingEnabled;
  // Events per batch, delivered as a floating-point number.
  std::optional<double> telemetryBatchSize;
  std::optional<double> telemetryTimeOut;  // seconds
  std::optional<std::int32_t> telemetryQueueSize;
  std::optional<std::string> telemetryEndpoint;  // URL text
  std::optional<std::vector<std::string>> telemetryEventsBlacklist;

  bool operator==(const QLTelemetryConfiguration&) const = default;
};

struct QLDeviceConfiguration {
  std::optional<double> triggeringOnWifiAccuracyThreshold;             // metres
  std::optional<double> triggeringOnGpsAccuracyThreshold;              // metres
  std::optional<double> checkoutDistanceAccuracy;                      // metres
  std::optional<double> trackingOnGpsAccuracyThreshold;                // metres
  std::optional<double> focalDistanceAccuracyCoefficient;              // factor
  std::optional<double> beaconReevaluationDistance;                    // metres
  std::optional<double> beaconActivationCoefficient;                   // factor
  std::optional<double> beaconActivationDistance;                      // metres
  std::optional<double> triggeringOnPollingLocationBasicThreshold;     // metres
  std::optional<double> triggeringOnPollingLocationFurtherThreshold;   // metres
  std::optional<double> triggeringOnPollingLocationFarthestThreshold;  // metres
  std::optional<bool> periodicPollingEnabled;
  std::optional<bool> filteringEnabled;
  std::optional<std::int32_t> maximumPageSize;
  std::optional<std::string> useCaseType;
  // "QL" selects the framework's own engine; any other text the native one.
  std::optional<std::string> triggerEngine;
  std::optional<std::string> disableBackgroundLocation;  // "None" or "QL"
  std::optional<std::string> endpointUrl;                // product API endpoint, URL text
  std::optional<bool> applicationLoggingEnabled;         // switches the session log
  std::optional<QLAccuracySuppressionConfiguration> accuracySuppression;
  std::optional<QLStarvationDetectorConfiguration> starvationDetector;
  std::optional<QLTelemetryConfiguration> telemetry;

  bool operator==(const QLDeviceConfiguration&) const = default;
};

}  // namespace zanthe
