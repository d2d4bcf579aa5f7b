// The zone paginator's page requests and download events, wired to telemetry: the download steps
// go through the events catalogue, and the requests carry the device and application records.
//
//   PaginationEnvironment environment = PaginationEnvironment::system();
//   environment.requestSources = telemetryPageRequestSources(environment.requestSources);
//   auto pagination = Pagination::create(productPaginationEnvironment());  // all of it wired
//
// The device record is {"deviceType": model code, "os": system name, "osVersion": version}; the
// application record {"customerApplicationId": host bundle identifier, "appBuildVersion": host
// short version, "sdkVersion": framework version ("" when unknown), "customEventMetaData": the
// host's metadata, left out when empty}. Both are built afresh for every request.
#pragma once

#include <map>
#include <string>

#include "platform/Json.hpp"
#include "zones/pagination/PageRequest.hpp"
#include "zones/pagination/Pagination.hpp"

namespace zanthe {

struct PageRequestRecordKeys {
  static constexpr const char* deviceType = "deviceType";
  static constexpr const char* os = "os";
  static constexpr const char* osVersion = "osVersion";
  static constexpr const char* customerApplicationId = "customerApplicationId";
  static constexpr const char* appBuildVersion = "appBuildVersion";
  static constexpr const char* sdkVersion = "sdkVersion";
  static constexpr const char* customEventMetaData = "customEventMetaData";
};

// `sources` with the device and application records and the three download steps replaced.
PageRequestSources telemetryPageRequestSources(PageRequestSources sources);

// The paginator environment of the running framework: PaginationEnvironment::system() with the
// shared product API client as its page fetcher and its request sources wired to telemetry.
// The zones layer cannot give it (it comes before network and telemetry): whoever builds the
// framework's paginator takes it from here.
PaginationEnvironment productPaginationEnvironment();

json::Value pageRequestDeviceInfo();
json::Value pageRequestAppInfo(const std::map<std::string, std::string>& customEventMetaData);

}  // namespace zanthe
