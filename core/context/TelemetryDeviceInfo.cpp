#include "core/context/TelemetryDeviceInfo.hpp"

#include "core/context/ZantheSDKContext.hpp"
#include "platform/Device.hpp"

namespace zanthe {

TelemetryDeviceInfo::TelemetryDeviceInfo() : TelemetryDeviceInfo(*ZantheSDKContext::shared()) {}

TelemetryDeviceInfo::TelemetryDeviceInfo(const ZantheSDKContext& context)
    : id(context.installRef()),
      model(Device::shared()->modelCode()),
      manufacturer(kManufacturer),
      name(Device::shared()->name()) {}

json::Value TelemetryDeviceInfo::encode() const {
  json::KeyedEncoder out;
  out.encode(kIdKey, id)
      .encode(kModelKey, model)
      .encode(kManufacturerKey, manufacturer)
      .encode(kNameKey, name);
  return std::move(out).value();
}

}  // namespace zanthe
