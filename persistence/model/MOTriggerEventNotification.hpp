// MOTriggerEventNotification: a row of the entity "TriggerEventNotification". An entry or exit
// notification awaiting delivery, keyed by its trigger chain id together with its type (an entry
// and its exit are two rows). Its application, device and zone records go with it; its events go
// with their last owner. `creationDate` is set when the row is first saved.
//
//   auto rows = context.execute(MOTriggerEventNotification::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/model/MOAppInfo.hpp"
#include "persistence/model/MODeviceInfo.hpp"
#include "persistence/model/MOTriggerEventAbstract.hpp"
#include "persistence/model/MOZoneInfo.hpp"
#include "persistence/store/StoredObject.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class MOTriggerEventNotification : public StoredObject {
 public:
  static constexpr const char* kEntityName = "TriggerEventNotification";

  explicit MOTriggerEventNotification(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<std::string> notificationTypeString() const {
    return stringValue("notificationTypeString");
  }
  void setNotificationTypeString(std::optional<std::string> value) {
    setString("notificationTypeString", std::move(value));
  }
  std::int16_t retryCount() const { return static_cast<std::int16_t>(integerValue("retryCount")); }
  void setRetryCount(std::int16_t value) { setInteger("retryCount", value); }
  std::optional<std::string> triggerChainIdString() const {
    return stringValue("triggerChainIdString");
  }
  void setTriggerChainIdString(std::optional<std::string> value) {
    setString("triggerChainIdString", std::move(value));
  }
  std::optional<Date> creationDate() const { return dateValue("creationDate"); }
  void setCreationDate(std::optional<Date> value) { setDate("creationDate", value); }
  std::shared_ptr<MOAppInfo> appInfo() const {
    return std::dynamic_pointer_cast<MOAppInfo>(toOne("appInfo"));
  }
  void setAppInfo(std::shared_ptr<MOAppInfo> value) { setToOne("appInfo", std::move(value)); }
  std::shared_ptr<MODeviceInfo> deviceInfo() const {
    return std::dynamic_pointer_cast<MODeviceInfo>(toOne("deviceInfo"));
  }
  void setDeviceInfo(std::shared_ptr<MODeviceInfo> value) {
    setToOne("deviceInfo", std::move(value));
  }
  std::shared_ptr<MOZoneInfo> zoneInfo() const {
    return std::dynamic_pointer_cast<MOZoneInfo>(toOne("zoneInfo"));
  }
  void setZoneInfo(std::shared_ptr<MOZoneInfo> value) { setToOne("zoneInfo", std::move(value)); }
  // In the order they were added.
  std::vector<std::shared_ptr<MOTriggerEventAbstract>> triggerEvents() const {
    return toManyAs<MOTriggerEventAbstract>("triggerEvents");
  }
  // Appends in order; a member already present keeps its place.
  void addTriggerEvents(const std::vector<std::shared_ptr<MOTriggerEventAbstract>>& add) {
    addToMany("triggerEvents", {add.begin(), add.end()});
  }
};

}  // namespace zanthe
