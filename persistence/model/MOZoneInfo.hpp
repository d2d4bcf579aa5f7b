// MOZoneInfo: a row of the entity "ZoneInfo". A zone's identity, name and custom data.
//
//   auto rows = context.execute(MOZoneInfo::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/store/StoredObject.hpp"
#include "persistence/store/Transformable.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class MOZoneInfo : public StoredObject {
 public:
  static constexpr const char* kEntityName = "ZoneInfo";

  explicit MOZoneInfo(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::expected<std::optional<std::map<std::string, std::string>>, Error> customData() const {
    return readStringDictionary(*this, "customData");
  }
  void setCustomData(const std::optional<std::map<std::string, std::string>>& value) {
    writeStringDictionary(*this, "customData", value);
  }
  std::optional<std::string> name() const { return stringValue("name"); }
  void setName(std::optional<std::string> value) { setString("name", std::move(value)); }
  std::optional<std::string> uniqueIdString() const { return stringValue("uniqueIdString"); }
  void setUniqueIdString(std::optional<std::string> value) {
    setString("uniqueIdString", std::move(value));
  }
  std::optional<std::string> zoneInfoIdString() const { return stringValue("zoneInfoIdString"); }
  void setZoneInfoIdString(std::optional<std::string> value) {
    setString("zoneInfoIdString", std::move(value));
  }
};

}  // namespace zanthe
