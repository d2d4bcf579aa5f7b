// MOTriggerEventAbstract: a row of the entity "TriggerEventAbstract". What all trigger events
// share. Rows are always of one of the four kinds (MOFenceEntered, MOFenceExited, MOBeaconDetected,
// MOBeaconLost), which read back as their own class; "locations" holds an array of location
// objects.
//
//   auto rows = context.execute(MOTriggerEventAbstract::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/model/MOAppState.hpp"
#include "persistence/store/StoredObject.hpp"
#include "persistence/store/Transformable.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class MOTriggerEventAbstract : public StoredObject {
 public:
  static constexpr const char* kEntityName = "TriggerEventAbstract";

  explicit MOTriggerEventAbstract(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row of the entity (of all four kinds).
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<Date> eventTime() const { return dateValue("eventTime"); }
  void setEventTime(std::optional<Date> value) { setDate("eventTime", value); }
  std::expected<std::optional<json::Value>, Error> locations() const {
    return readTransformable(*this, "locations");
  }
  std::expected<void, Error> setLocations(const std::optional<json::Value>& value) {
    return writeTransformable(*this, "locations", value);
  }
  std::optional<std::string> name() const { return stringValue("name"); }
  void setName(std::optional<std::string> value) { setString("name", std::move(value)); }
  std::optional<std::string> spatialObjectIdString() const {
    return stringValue("spatialObjectIdString");
  }
  void setSpatialObjectIdString(std::optional<std::string> value) {
    setString("spatialObjectIdString", std::move(value));
  }
  std::optional<std::string> triggerEngine() const { return stringValue("triggerEngine"); }
  void setTriggerEngine(std::optional<std::string> value) {
    setString("triggerEngine", std::move(value));
  }
  std::optional<std::string> uniqueIdString() const { return stringValue("uniqueIdString"); }
  void setUniqueIdString(std::optional<std::string> value) {
    setString("uniqueIdString", std::move(value));
  }
  std::shared_ptr<MOAppState> appState() const {
    return std::dynamic_pointer_cast<MOAppState>(toOne("appState"));
  }
  void setAppState(std::shared_ptr<MOAppState> value) { setToOne("appState", std::move(value)); }
};

}  // namespace zanthe
