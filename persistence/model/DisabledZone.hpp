// DisabledZone: a row of the entity "DisabledZone", a zone the host application disabled.
//
//   auto row = performInsert<DisabledZone>(context, zoneId, completion);  // see FetchHelpers.hpp
//
// `zoneId` holds the zone identifier's canonical (upper-case) text. Belongs to its context.
#pragma once

#include <optional>
#include <string>

#include "persistence/store/StoredObject.hpp"
#include "platform/Uuid.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class DisabledZone : public StoredObject {
 public:
  static constexpr const char* kEntityName = "DisabledZone";

  explicit DisabledZone(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row, in no fixed order.
  static FetchRequest getAllDisabledZones() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<std::string> zoneId() const { return stringValue("zoneId"); }
  void setZoneId(std::optional<std::string> value) { setString("zoneId", std::move(value)); }

  // Fills a new row for the zone. Does not save.
  void generate(const Uuid& zoneId) { setZoneId(zoneId.toString()); }
};

}  // namespace zanthe
