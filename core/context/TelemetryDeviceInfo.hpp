// TelemetryDeviceInfo: which installation reports and on what hardware: the installation
// reference, the device's model code, the manufacturer text and the device's name.
//
//   TelemetryDeviceInfo device;              // installRef of the shared context, Device::shared()
//   device.encode();                         // {"id":"6B29FC40-...","model":"x86_64",...}
//
// "manufacturer" is the fixed text "apple" on every platform: the backend keys its device
// families on it. The model is the raw machine identifier, never a product name.
#pragma once

#include <string>

#include "platform/Json.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class ZantheSDKContext;

struct TelemetryDeviceInfo {
  static constexpr const char* kIdKey = "id";
  static constexpr const char* kModelKey = "model";
  static constexpr const char* kManufacturerKey = "manufacturer";
  static constexpr const char* kNameKey = "name";
  static constexpr const char* kManufacturer = "apple";

  Uuid id;
  std::string model;
  std::string manufacturer;
  std::string name;

  // Reads the shared context and Device::shared().
  TelemetryDeviceInfo();
  explicit TelemetryDeviceInfo(const ZantheSDKContext& context);

  // "id" in upper-case standard text form.
  json::Value encode() const;

  bool operator==(const TelemetryDeviceInfo&) const = default;
};

}  // namespace zanthe
