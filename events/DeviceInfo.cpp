#include "events/DeviceInfo.hpp"

#include "core/objectstore/FetchHelpers.hpp"
#include "persistence/model/MODeviceInfo.hpp"

namespace zanthe {

DeviceInfo::DeviceInfo(Uuid id, OperatingSystemInfo osInfo, TelemetryDeviceInfo deviceInfo)
    : deviceInfo_(std::move(deviceInfo)), osInfo_(std::move(osInfo)), uniqueId_(id) {}

json::Value DeviceInfo::encode() const {
  json::Value out = json::Value::object();
  out["deviceType"] = deviceInfo_.model;
  out["os"] = osInfo_.name;
  out["osVersion"] = osInfo_.version;
  return out;
}

std::optional<Predicate> DeviceInfo::storedKey() const {
  return Predicate::equal("uniqueIdString", uniqueId_.toString());
}

std::shared_ptr<ManagedObject> DeviceInfo::getManagedObject(ObjectContext& context) const {
  auto found = fetchObject<MODeviceInfo>(*this, context, storedKey());
  if (!found.empty()) return found.front();
  auto made = MODeviceInfo::insert(context, osInfo_.name, osInfo_.version, uniqueId_);
  if (!made) return nullptr;
  return *made;
}

}  // namespace zanthe
