#include "core/context/DeviceConfigurationImport.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "core/context/EndpointUrl.hpp"
#include "core/context/ZantheSDKConstants.hpp"

namespace zanthe {
namespace {

// Takes the device configuration's values one field at a time, falling back to the default.
class Importer {
 public:
  explicit Importer(Logger& logger) : logger_(logger) {}

  // Finite and not negative: distances, accuracies, time intervals and factors.
  double measure(const std::optional<double>& value, double fallback, const char* field) {
    if (!value) return fallback;
    if (std::isfinite(*value) && *value >= 0) return *value;
    return rejected(fallback, field);
  }

  template <typename T>
  T plain(const std::optional<T>& value, const T& fallback) {
    return value ? *value : fallback;
  }

  // A count of at least 1.
  std::int64_t count(const std::optional<std::int32_t>& value, std::int64_t fallback,
                     const char* field) {
    if (!value) return fallback;
    if (*value >= 1) return *value;
    return rejected(fallback, field);
  }

  // A count delivered as a floating-point number: truncated toward zero, then checked.
  std::int64_t truncatedCount(const std::optional<double>& value, std::int64_t fallback,
                              const char* field) {
    if (!value) return fallback;
    // 2^63 is exactly representable; anything at or above it does not fit an int64.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isfinite(*value)) {
      const double truncated = std::trunc(*value);
      if (truncated >= 1 && truncated < kLimit) return static_cast<std::int64_t>(truncated);
    }
    return rejected(fallback, field);
  }

  Url endpoint(const std::optional<std::string>& value, const Url& fallback, const char* field) {
    if (!value) return fallback;
    auto url = validatedEndpointUrl(*value);
    if (url) return *url;
    logger_.warn(std::string("Device configuration ") + field +
                 " not used, taking the default: " + url.error().message);
    return fallback;
  }

 private:
  template <typename T>
  T rejected(T fallback, const char* field) {
    logger_.warn(std::string("Device configuration ") + field +
                 " is out of range or not a number, taking the default");
    return fallback;
  }

  Logger& logger_;
};

}  // namespace

Configuration configurationFromDevice(const QLDeviceConfiguration& device, Logger& logger) {
  const Configuration& d = Configuration::defaultConfiguration();
  Importer in(logger);
  // Absent sub-objects read as empty ones: every one of their fields then takes its default.
  const QLAccuracySuppressionConfiguration suppression =
      device.accuracySuppression.value_or(QLAccuracySuppressionConfiguration{});
  const QLStarvationDetectorConfiguration starvation =
      device.starvationDetector.value_or(QLStarvationDetectorConfiguration{});
  const QLTelemetryConfiguration telemetry = device.telemetry.value_or(QLTelemetryConfiguration{});

  return Configuration{
      .configurationUrl = d.configurationUrl,
      .pageUrl = d.pageUrl,
      .fenceTrackerWifiAccuracyTriggerThreshold = in.measure(
          device.triggeringOnWifiAccuracyThreshold, d.fenceTrackerWifiAccuracyTriggerThreshold,
          "triggeringOnWifiAccuracyThreshold"),
      .fenceTrackerGpsAccuracyTriggerThreshold =
          in.measure(device.triggeringOnGpsAccuracyThreshold,
                     d.fenceTrackerGpsAccuracyTriggerThreshold, "triggeringOnGpsAccuracyThreshold"),
      .fenceTrackerCheckoutDistance =
          in.measure(device.checkoutDistanceAccuracy, d.fenceTrackerCheckoutDistance,
                     "checkoutDistanceAccuracy"),
      .fenceTrackerMinAccuracyRequiredForHighAccuracyFence =
          d.fenceTrackerMinAccuracyRequiredForHighAccuracyFence,
      .fenceTrackerSignificantMovementThreshold = d.fenceTrackerSignificantMovementThreshold,
      .fenceTrackerHittingReevaluationDistance = d.fenceTrackerHittingReevaluationDistance,
      .fenceTrackerFocusedFenceReevaluationDistance =
          d.fenceTrackerFocusedFenceReevaluationDistance,
      .fenceTrackerHighAccuracyFenceSizeThreshold = d.fenceTrackerHighAccuracyFenceSizeThreshold,
      .fenceTrackerGpsAccuracyTrackingThreshold =
          in.measure(device.trackingOnGpsAccuracyThreshold,
                     d.fenceTrackerGpsAccuracyTrackingThreshold, "trackingOnGpsAccuracyThreshold"),
      .accuracyModifierFocalDistanceCoefficient = in.measure(
          device.focalDistanceAccuracyCoefficient, d.accuracyModifierFocalDistanceCoefficient,
          "focalDistanceAccuracyCoefficient"),
      .beaconTrackerReevaluationDistance =
          in.measure(device.beaconReevaluationDistance, d.beaconTrackerReevaluationDistance,
                     "beaconReevaluationDistance"),
      .beaconTrackerActivationCoefficient =
          in.measure(device.beaconActivationCoefficient, d.beaconTrackerActivationCoefficient,
                     "beaconActivationCoefficient"),
      .beaconTrackerActivationDistance =
          in.measure(device.beaconActivationDistance, d.beaconTrackerActivationDistance,
                     "beaconActivationDistance"),
      .periodicPollingEnabled = in.plain(device.periodicPollingEnabled, d.periodicPollingEnabled),
      .periodicPollingLocationBasicTriggerThreshold =
          in.measure(device.triggeringOnPollingLocationBasicThreshold,
                     d.periodicPollingLocationBasicTriggerThreshold,
                     "triggeringOnPollingLocationBasicThreshold"),
      .periodicPollingLocationFurtherTriggerThreshold =
          in.measure(device.triggeringOnPollingLocationFurtherThreshold,
                     d.periodicPollingLocationFurtherTriggerThreshold,
                     "triggeringOnPollingLocationFurtherThreshold"),
      .periodicPollingLocationFarthestTriggerThreshold =
          in.measure(device.triggeringOnPollingLocationFarthestThreshold,
                     d.periodicPollingLocationFarthestTriggerThreshold,
                     "triggeringOnPollingLocationFarthestThreshold"),
      .useCaseType = in.plain(device.useCaseType, d.useCaseType),
      .accuracySuppressionEnabled =
          in.plain(suppression.accuracySuppressionEnabled, d.accuracySuppressionEnabled),
      .accuracySuppressionMaxAccuracy =
          in.measure(suppression.accuracySuppressionMaxAccuracy, d.accuracySuppressionMaxAccuracy,
                     "accuracySuppressionMaxAccuracy"),
      .accuracySuppressionMaxAccuracyTimeInterval =
          in.measure(suppression.accuracySuppressionMaxAccuracyTimeInterval,
                     d.accuracySuppressionMaxAccuracyTimeInterval,
                     "accuracySuppressionMaxAccuracyTimeInterval"),
      .accuracySuppressionMinAccuracy =
          in.measure(suppression.accuracySuppressionMinAccuracy, d.accuracySuppressionMinAccuracy,
                     "accuracySuppressionMinAccuracy"),
      .accuracySuppressionMinAccuracyTimeInterval =
          in.measure(suppression.accuracySuppressionMinAccuracyTimeInterval,
                     d.accuracySuppressionMinAccuracyTimeInterval,
                     "accuracySuppressionMinAccuracyTimeInterval"),
      .accuracySuppressionGracePeriod =
          in.measure(suppression.accuracySuppressionGracePeriod, d.accuracySuppressionGracePeriod,
                     "accuracySuppressionGracePeriod"),
      .starvationDetectorEnabled =
          in.plain(starvation.starvationDetectorEnabled, d.starvationDetectorEnabled),
      .starvationDetectorSecsAllowedPerMetre = in.measure(
          starvation.starvationDetectorSecsAllowedPerMetre, d.starvationDetectorSecsAllowedPerMetre,
          "starvationDetectorSecsAllowedPerMetre"),
      .starvationDetectorMinAllowedStarvationTimeInterval =
          in.measure(starvation.starvationDetectorMinAllowedStarvationTimeInterval,
                     d.starvationDetectorMinAllowedStarvationTimeInterval,
                     "starvationDetectorMinAllowedStarvationTimeInterval"),
      .locationInputFilteringEnabled =
          in.plain(device.filteringEnabled, d.locationInputFilteringEnabled),
      .telemetryLoggingEnabled =
          in.plain(telemetry.telemetryLoggingEnabled, d.telemetryLoggingEnabled),
      .telemetryEndpoint =
          in.endpoint(telemetry.telemetryEndpoint, d.telemetryEndpoint, "telemetryEndpoint"),
      .telemetryBatchSize = in.truncatedCount(telemetry.telemetryBatchSize, d.telemetryBatchSize,
                                              "telemetryBatchSize"),
      .telemetryTimeout =
          in.measure(telemetry.telemetryTimeOut, d.telemetryTimeout, "telemetryTimeOut"),
      .telemetryQueueSize =
          in.count(telemetry.telemetryQueueSize, d.telemetryQueueSize, "telemetryQueueSize"),
      .telemetryEventTypeBlacklist =
          in.plain(telemetry.telemetryEventsBlacklist, d.telemetryEventTypeBlacklist),
      .maximumPageSize = in.count(device.maximumPageSize, d.maximumPageSize, "maximumPageSize"),
      .triggerEngine = in.plain(device.triggerEngine, ZantheSDKConstants::triggerEngineQL()),
      .disableBackgroundLocation = in.plain(device.disableBackgroundLocation,
                                            ZantheSDKConstants::disableBackgroundLocationNone()),
  };
}

}  // namespace zanthe
