// MOPendingEvent: a row of the entity "PendingEvent". A check-in waiting for its check-out.
// "spatialObject" holds the fence or beacon information as a JSON object tagged "type": "fence" or
// "beacon". `creationDate` is set when the row is first saved.
//
//   auto rows = context.execute(MOPendingEvent::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/model/MOTriggerEventAbstract.hpp"
#include "persistence/model/MOZoneInfo.hpp"
#include "persistence/store/StoredObject.hpp"
#include "persistence/store/Transformable.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class MOPendingEvent : public StoredObject {
 public:
  static constexpr const char* kEntityName = "PendingEvent";

  explicit MOPendingEvent(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::expected<std::optional<json::Value>, Error> spatialObject() const {
    return readTransformable(*this, "spatialObject");
  }
  std::expected<void, Error> setSpatialObject(const std::optional<json::Value>& value) {
    return writeTransformable(*this, "spatialObject", value);
  }
  std::optional<std::string> triggerChainIdString() const {
    return stringValue("triggerChainIdString");
  }
  void setTriggerChainIdString(std::optional<std::string> value) {
    setString("triggerChainIdString", std::move(value));
  }
  std::optional<Date> creationDate() const { return dateValue("creationDate"); }
  void setCreationDate(std::optional<Date> value) { setDate("creationDate", value); }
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
