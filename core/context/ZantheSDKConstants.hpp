// ZantheSDKConstants: every default of the running configuration and the fixed values that are not
// configuration fields (engine and use-case names, region identifiers, retention, endpoints).
//
//   double gps = ZantheSDKConstants::defaultFenceTrackerGpsAccuracyTriggerThreshold();  // 30.0
//   const Url& page = ZantheSDKConstants::defaultPageUrl();
//
// The four host names (zone API, product API, global configuration, telemetry) are build
// settings. Texts, URLs and lists are built once on first use (safe from any thread) and live as
// long as the process; none of them ever changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Url.hpp"

namespace zanthe {

class ZantheSDKConstants {
 public:
  // Host names of this build.
  static const std::string& zoneApiHostName();
  static const std::string& productApiHostName();
  static const std::string& globalConfigurationHostName();

  // Address of the configuration document: "https://<zone API host>/configuration/default.json".
  static const Url& defaultConfigurationUrl();

  // Defaults of the configuration fields, in field order.
  static const Url& defaultPageUrl();  // "https://<zone API host>/zonesAtGeometry"
  static constexpr double defaultFenceTrackerWifiAccuracyTriggerThreshold() { return 70.0; }
  static constexpr double defaultFenceTrackerGpsAccuracyTriggerThreshold() { return 30.0; }
  static constexpr double defaultFenceTrackerCheckoutDistance() { return 50.0; }
  static constexpr double defaultFenceTrackerMinAccuracyRequiredForHighAccuracyFence() {
    return 70.0;
  }
  static constexpr double defaultFenceTrackerSignificantMovementThreshold() { return 5.0; }
  static constexpr double defaultFenceTrackerHittingReevaluationDistance() { return 2.0; }
  static constexpr double defaultFenceTrackerFocusedFenceReevaluationDistance() { return 20.0; }
  // Field 10 has no constant of its own; the default configuration takes this literal.
  static constexpr double kFenceTrackerHighAccuracyFenceSizeThreshold = 500.0;
  static constexpr double defaultFenceTrackerGpsAccuracyTrackingThreshold() { return 200.0; }
  static constexpr double defaultAccuracyModifierFocalDistanceCoefficient() { return 0.9; }
  static constexpr double defaultBeaconTrackerReevaluationDistance() { return 10.0; }
  static constexpr double defaultBeaconTrackerActivationCoefficient() { return 0.5; }
  static constexpr double defaultBeaconTrackerActivationDistance() { return 30.0; }
  static constexpr bool defaultPeriodicPollingEnabled() { return true; }
  static constexpr double defaultPeriodicPollingLocationBasicTriggerThreshold() { return 1000.0; }
  static constexpr double defaultPeriodicPollingLocationFurtherTriggerThreshold() { return 3000.0; }
  static constexpr double defaultPeriodicPollingLocationFarthestTriggerThreshold() {
    return 5000.0;
  }
  static const std::string& defaultUseCaseType();  // useCaseTypeDefault()
  static constexpr bool defaultAccuracySuppressionEnabled() { return false; }
  static constexpr double defaultAccuracySuppressionMaxAccuracy() { return 5.0; }
  static constexpr double defaultAccuracySuppressionMaxAccuracyTimeInterval() { return 30.0; }
  static constexpr double defaultAccuracySuppressionMinAccuracy() { return 3000.0; }
  static constexpr double defaultAccuracySuppressionMinAccuracyTimeInterval() { return 60.0; }
  static constexpr double defaultAccuracySuppressionGracePeriod() { return 180.0; }
  static constexpr bool defaultStarvationDetectorEnabled() { return false; }
  static constexpr double defaultStarvationDetectorSecsAllowedPerMetre() { return 0.0225; }
  static constexpr double defaultStarvationDetectorMinAllowedStarvationTimeInterval() {
    return 30.0;
  }
  static constexpr bool defaultLocationInputFilteringEnabled() { return false; }
  static constexpr bool defaultTelemetryLoggingEnabled() { return false; }
  static const std::string& defaultTelemetryEndpoint();  // "https://<telemetry host>/"
  static const Url& defaultTelemetryEndpointUrl();       // the same, parsed
  // A double on purpose: the configuration takes it truncated to the integer 25.
  static constexpr double defaultTelemetryBatchSize() { return 25.0; }
  static constexpr double defaultTelemetryTimeOut() { return 30.0; }
  static constexpr std::int32_t defaultTelemetryQueueSize() { return 8192; }
  static const std::vector<std::string>& defaultTelemetryEventsBlacklist();  // {"log"}
  static constexpr std::int32_t defaultMaximumPageSize() { return 256; }
  static const std::string& defaultTriggerEngine();              // triggerEngineQL()
  static const std::string& defaultDisableBackgroundLocation();  // disableBackgroundLocationNone()

  // Other constants.
  static const std::string& triggerEngineQL();                // "QL"
  static const std::string& triggerEngineNative();            // "Native"
  static const std::string& triggerEngineHybrid();            // "Hybrid"
  static const std::string& disableBackgroundLocationNone();  // "None"
  static const std::string& disableBackgroundLocationQL();    // "QL"
  static const std::string& useCaseTypeDefault();             // "Default"
  static const std::string& useCaseTypeRetail();              // "Retail"
  static constexpr bool defaultApplicationLoggingEnabled() { return false; }
  // Pending events and notifications older than this many calendar days are stale.
  static constexpr int defaultDaysToRetentNotification() { return 7; }
  static const std::string& defaultGlobalUrl();    // "https://<global configuration host>/"
  static const std::string& defaultEndpointUrl();  // "https://<product API host>/zantheapi-v1"
  static const std::string& defaultTelemetryEndpointHostName();
  static constexpr double defaultNativeFenceTrackerCheckInAccuracyThreshold() { return 100.0; }
  static constexpr double defaultFenceTrackerNativeCheckoutDistance() { return 150.0; }
  static constexpr double defaultRefreshFarthestExitMinimumDistanceMoved() { return 200.0; }
  static constexpr double defaultDeviceExitRegionRadius() { return 50.0; }
  static constexpr std::int32_t defaultMaxMonitoringRegions() { return 18; }
  // Both region identifiers begin with the prefix, so a prefix test recognises them too.
  static const std::string& quillonFarthestExitRegionIdentifier();
  static const std::string& quillonDeviceExitRegionIdentifier();
  static const std::string& quillonRegionMonitoringPrefix();  // "__QLRegionMonitoring:"
};

}  // namespace zanthe
