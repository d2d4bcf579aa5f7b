// SDKConfiguration: the stored form of `ZantheSDKConfiguration`, one object of the entity
// "SDKConfiguration" in the framework's object store, with two attributes.
//
//   SDKConfiguration stored;
//   stored.generate(sdkConfiguration);  // the caller inserts and saves it
//
// A plain record; the object store maps it to and from its rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zanthe {

class ZantheSDKConfiguration;

struct SDKConfiguration {
  static constexpr const char* kEntityName = "SDKConfiguration";
  static constexpr const char* kEndpointUrlAttribute = "endpointUrl";
  static constexpr const char* kSdkModeAttribute = "sdkMode";

  std::optional<std::string> endpointUrl;  // absolute text of the endpoint URL
  std::int16_t sdkMode = 0;                // raw value of the trigger engine

  // Writes the configuration's endpoint text and engine raw value into this object.
  void generate(const ZantheSDKConfiguration& configuration);

  // "SDKConfiguration(endpointUrl: <text or nil>, sdkMode: <n>)".
  std::string description() const;

  bool operator==(const SDKConfiguration&) const = default;
};

}  // namespace zanthe
