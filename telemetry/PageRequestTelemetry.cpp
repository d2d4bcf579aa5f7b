/*
 * Wires the paginator to telemetry by filling in callbacks. productPaginationEnvironment takes the
 * system environment, puts in the shared API client and passes the request sources through
 * telemetryPageRequestSources. The two record builders do not run during that wiring: they run
 * when a page request calls the callback that wraps them.
 */
#include "telemetry/PageRequestTelemetry.hpp"

#include <utility>

#include "core/context/OperatingSystemInfo.hpp"
#include "core/context/ProductInfo.hpp"
#include "core/context/QuillonInfo.hpp"
#include "core/context/TelemetryDeviceInfo.hpp"
#include "network/ZantheAPI.hpp"
#include "telemetry/Events.hpp"

namespace zanthe {

// The parameter is a copy that is changed and returned, so sources not assigned here keep what the
// caller put in them.
PageRequestSources telemetryPageRequestSources(PageRequestSources sources) {
  sources.deviceInfo = [] { return pageRequestDeviceInfo(); };
  sources.appInfo = [](const std::map<std::string, std::string>& metaData) {
    return pageRequestAppInfo(metaData);
  };
  sources.rulesDownloadRequested = [](std::string_view cause) {
    // The cause arrives as a view; the event gets a string of its own and does not depend on the
    // caller's buffer.
    Events::rulesDownloadRequested(std::string(cause));
  };
  sources.rulesDownloadBegin = [] { Events::rulesDownloadBegin(); };
  sources.rulesDownloadEnd = [] { Events::rulesDownloadEnd(); };
  return sources;
}

PaginationEnvironment productPaginationEnvironment() {
  PaginationEnvironment environment = PaginationEnvironment::system();
  environment.api = ZantheAPI::shared();
  // The field is moved out and then assigned from the result, so the system's own sources survive
  // except for the five replaced.
  environment.requestSources = telemetryPageRequestSources(std::move(environment.requestSources));
  return environment;
}

json::Value pageRequestDeviceInfo() {
  const TelemetryDeviceInfo device;
  const OperatingSystemInfo os;
  json::KeyedEncoder out;
  out.encode(PageRequestRecordKeys::deviceType, device.model)
      .encode(PageRequestRecordKeys::os, os.name)
      .encode(PageRequestRecordKeys::osVersion, os.version);
  return std::move(out).value();
}

json::Value pageRequestAppInfo(const std::map<std::string, std::string>& customEventMetaData) {
  const ProductInfo product;
  const QuillonInfo framework;
  json::KeyedEncoder out;
  out.encode(PageRequestRecordKeys::customerApplicationId, product.bundleId)
      .encode(PageRequestRecordKeys::appBuildVersion, product.version)
      .encode(PageRequestRecordKeys::sdkVersion, framework.sdkVersion.value_or(""));
  if (!customEventMetaData.empty()) {
    out.encode(PageRequestRecordKeys::customEventMetaData, customEventMetaData);
  }
  return std::move(out).value();
}

}  // namespace zanthe
