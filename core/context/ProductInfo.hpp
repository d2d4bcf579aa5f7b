// ProductInfo: the host application as telemetry and the trigger-event records describe it, from
// its main bundle: name, build, version and bundle identifier.
//
//   ProductInfo product;                     // from BundleInfo::current() now
//   product.version;                         // "CFBundleShortVersionString", else "0"
//
// Every member has a fallback, so none is ever missing: a dictionary entry that is absent or not
// text gives "Unknown" (name) or "0" (build, version); no bundle identifier gives "Unknown". A host
// without any information dictionary gets all four fallbacks.
#pragma once

#include <string>

#include "platform/BundleInfo.hpp"
#include "platform/Json.hpp"

namespace zanthe {

struct ProductInfo {
  static constexpr const char* kNameKey = "name";
  static constexpr const char* kBuildKey = "build";
  static constexpr const char* kVersionKey = "version";
  static constexpr const char* kBundleIdKey = "bundleId";
  static constexpr const char* kUnknown = "Unknown";
  static constexpr const char* kNoVersion = "0";

  std::string name;
  std::string build;
  std::string version;
  std::string bundleId;

  // Reads BundleInfo::current().
  ProductInfo();
  explicit ProductInfo(const BundleInfo& bundle);

  json::Value encode() const;

  bool operator==(const ProductInfo&) const = default;
};

}  // namespace zanthe
