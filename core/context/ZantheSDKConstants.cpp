#include "core/context/ZantheSDKConstants.hpp"

#include <stdexcept>

#ifndef ZANTHE_ZONE_API_HOST
#error "ZANTHE_ZONE_API_HOST is a build setting"
#endif
#ifndef ZANTHE_PRODUCT_API_HOST
#error "ZANTHE_PRODUCT_API_HOST is a build setting"
#endif
#ifndef ZANTHE_GLOBAL_CONFIG_HOST
#error "ZANTHE_GLOBAL_CONFIG_HOST is a build setting"
#endif
#ifndef ZANTHE_TELEMETRY_HOST
#error "ZANTHE_TELEMETRY_HOST is a build setting"
#endif

namespace zanthe {
namespace {

// The fixed addresses are built from build settings; a host setting that does not form a URL is a
// broken build, reported on first use rather than hidden.
Url parseFixedUrl(const std::string& text) {
  auto url = Url::parse(text);
  if (!url) throw std::logic_error("not a URL (check the host build settings): " + text);
  return *url;
}

}  // namespace

const std::string& ZantheSDKConstants::zoneApiHostName() {
  static const std::string value = ZANTHE_ZONE_API_HOST;
  return value;
}

const std::string& ZantheSDKConstants::productApiHostName() {
  static const std::string value = ZANTHE_PRODUCT_API_HOST;
  return value;
}

const std::string& ZantheSDKConstants::globalConfigurationHostName() {
  static const std::string value = ZANTHE_GLOBAL_CONFIG_HOST;
  return value;
}

const Url& ZantheSDKConstants::defaultConfigurationUrl() {
  static const Url value =
      parseFixedUrl("https://" + zoneApiHostName() + "/configuration/default.json");
  return value;
}

const Url& ZantheSDKConstants::defaultPageUrl() {
  static const Url value = parseFixedUrl("https://" + zoneApiHostName() + "/zonesAtGeometry");
  return value;
}

const std::string& ZantheSDKConstants::defaultUseCaseType() {
  return useCaseTypeDefault();
}

const std::string& ZantheSDKConstants::defaultTelemetryEndpoint() {
  static const std::string value = "https://" + defaultTelemetryEndpointHostName() + "/";
  return value;
}

const Url& ZantheSDKConstants::defaultTelemetryEndpointUrl() {
  static const Url value = parseFixedUrl(defaultTelemetryEndpoint());
  return value;
}

const std::vector<std::string>& ZantheSDKConstants::defaultTelemetryEventsBlacklist() {
  static const std::vector<std::string> value{"log"};
  return value;
}

const std::string& ZantheSDKConstants::defaultTriggerEngine() {
  return triggerEngineQL();
}

const std::string& ZantheSDKConstants::defaultDisableBackgroundLocation() {
  return disableBackgroundLocationNone();
}

const std::string& ZantheSDKConstants::triggerEngineQL() {
  static const std::string value = "QL";
  return value;
}

const std::string& ZantheSDKConstants::triggerEngineNative() {
  static const std::string value = "Native";
  return value;
}

const std::string& ZantheSDKConstants::triggerEngineHybrid() {
  static const std::string value = "Hybrid";
  return value;
}

const std::string& ZantheSDKConstants::disableBackgroundLocationNone() {
  static const std::string value = "None";
  return value;
}

const std::string& ZantheSDKConstants::disableBackgroundLocationQL() {
  static const std::string value = "QL";
  return value;
}

const std::string& ZantheSDKConstants::useCaseTypeDefault() {
  static const std::string value = "Default";
  return value;
}

const std::string& ZantheSDKConstants::useCaseTypeRetail() {
  static const std::string value = "Retail";
  return value;
}

const std::string& ZantheSDKConstants::defaultGlobalUrl() {
  static const std::string value = "https://" + globalConfigurationHostName() + "/";
  return value;
}

const std::string& ZantheSDKConstants::defaultEndpointUrl() {
  static const std::string value = "https://" + productApiHostName() + "/zantheapi-v1";
  return value;
}

const std::string& ZantheSDKConstants::defaultTelemetryEndpointHostName() {
  static const std::string value = ZANTHE_TELEMETRY_HOST;
  return value;
}

const std::string& ZantheSDKConstants::quillonFarthestExitRegionIdentifier() {
  static const std::string value = quillonRegionMonitoringPrefix() + "FarthestExitRegionIdentifier";
  return value;
}

const std::string& ZantheSDKConstants::quillonDeviceExitRegionIdentifier() {
  static const std::string value = quillonRegionMonitoringPrefix() + "DeviceExitRegionIdentifier";
  return value;
}

const std::string& ZantheSDKConstants::quillonRegionMonitoringPrefix() {
  static const std::string value = "__QLRegionMonitoring:";
  return value;
}

}  // namespace zanthe
