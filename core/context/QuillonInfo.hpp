// QuillonInfo: the framework as it reports itself in telemetry: version, build, packaging kind,
// the application it is authenticated for and the host's optional test-instance tag.
//
//   QuillonInfo info;                        // a snapshot of ZantheSDKContext::shared() now
//   json::Value block = info.encode();       // {"sdkVersion":"1.2","sdkType":"static",...}
//
// A snapshot: later changes of the context do not show in it. Absent members are left out of the
// JSON, never written as null.
#pragma once

#include <optional>
#include <string>

#include "platform/Json.hpp"

namespace zanthe {

class ZantheSDKContext;

struct QuillonInfo {
  static constexpr const char* kSdkVersionKey = "sdkVersion";
  static constexpr const char* kSdkBuildKey = "sdkBuild";
  static constexpr const char* kSdkTypeKey = "sdkType";
  static constexpr const char* kApplicationIdKey = "applicationId";
  static constexpr const char* kTestInstanceIdKey = "testInstanceId";

  std::optional<std::string> sdkVersion;
  std::optional<std::string> sdkBuild;
  std::string sdkType;
  std::optional<std::string> applicationId;
  std::optional<std::string> testInstanceId;

  // Reads the shared context.
  QuillonInfo();
  explicit QuillonInfo(const ZantheSDKContext& context);

  json::Value encode() const;

  bool operator==(const QuillonInfo&) const = default;
};

}  // namespace zanthe
