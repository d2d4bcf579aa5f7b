// MOAppState: a row of the entity "AppState". The application state snapshot of one trigger event;
// several events may share one row.
//
//   auto rows = context.execute(MOAppState::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/store/StoredObject.hpp"
#include "persistence/store/Transformable.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class MOAppState : public StoredObject {
 public:
  static constexpr const char* kEntityName = "AppState";

  explicit MOAppState(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<double> batteryLevel() const { return optionalNumberValue("batteryLevel"); }
  void setBatteryLevel(std::optional<double> value) { setNumber("batteryLevel", value); }
  std::optional<Date> lastRuleDownload() const { return dateValue("lastRuleDownload"); }
  void setLastRuleDownload(std::optional<Date> value) { setDate("lastRuleDownload", value); }
  std::optional<std::string> locationPermission() const {
    return stringValue("locationPermission");
  }
  void setLocationPermission(std::optional<std::string> value) {
    setString("locationPermission", std::move(value));
  }
  std::expected<std::optional<std::vector<std::string>>, Error> osRestrictions() const {
    return readStringArray(*this, "osRestrictions");
  }
  void setOsRestrictions(const std::optional<std::vector<std::string>>& value) {
    writeStringArray(*this, "osRestrictions", value);
  }
  std::optional<std::string> uniqueIdString() const { return stringValue("uniqueIdString"); }
  void setUniqueIdString(std::optional<std::string> value) {
    setString("uniqueIdString", std::move(value));
  }
  std::optional<std::string> viewState() const { return stringValue("viewState"); }
  void setViewState(std::optional<std::string> value) { setString("viewState", std::move(value)); }
};

}  // namespace zanthe
