// DeviceInfo: the device as a notification names it: hardware model and operating system.
// Made anew for every notification; stored as a "DeviceInfo" row, never read back.
//
//   DeviceInfo device;            // a new identity, the running system
//   auto body = device.encode();  // "deviceType", "os", "osVersion"
//
// Immutable after construction.
#pragma once

#include <memory>
#include <string>

#include "core/context/OperatingSystemInfo.hpp"
#include "core/context/TelemetryDeviceInfo.hpp"
#include "core/objectstore/Persistable.hpp"
#include "platform/Json.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class DeviceInfo final : public Persistable {
 public:
  static constexpr const char* kEntityName = "DeviceInfo";

  explicit DeviceInfo(Uuid id = Uuid::random(), OperatingSystemInfo osInfo = OperatingSystemInfo(),
                      TelemetryDeviceInfo deviceInfo = TelemetryDeviceInfo());

  json::Value encode() const;

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;
  std::optional<Predicate> storedKey() const override;

  const TelemetryDeviceInfo& deviceInfo() const { return deviceInfo_; }
  const OperatingSystemInfo& osInfo() const { return osInfo_; }
  const Uuid& uniqueId() const { return uniqueId_; }

 private:
  const TelemetryDeviceInfo deviceInfo_;
  const OperatingSystemInfo osInfo_;
  const Uuid uniqueId_;
};

}  // namespace zanthe
