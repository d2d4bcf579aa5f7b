// ZoneJustTriggered: a row of the entity "ZoneJustTriggered", a zone that triggered recently and
// counts as just triggered until its expiry date, filled from the older layer's record
// QLZoneJustTriggered.
//
//   QLZoneJustTriggered recent{.zoneId = id.toString(), .expiryDate = now.adding(600)};
//   row->generate(recent);
//
// `zoneId` is kept in the canonical (upper-case) UUID text when it is a UUID, so rows compare by
// identifier whatever letter case the caller used. Belongs to its context.
#pragma once

#include <optional>
#include <string>

#include "interfaces/QLZoneJustTriggered.hpp"
#include "persistence/store/StoredObject.hpp"
#include "platform/Date.hpp"
#include "platform/Uuid.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class ZoneJustTriggered : public StoredObject {
 public:
  static constexpr const char* kEntityName = "ZoneJustTriggered";

  explicit ZoneJustTriggered(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row, in no fixed order.
  static FetchRequest getAllZonesJustTriggered() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<std::string> zoneId() const { return stringValue("zoneId"); }
  void setZoneId(std::optional<std::string> value) { setString("zoneId", std::move(value)); }
  std::optional<Date> expiryDate() const { return dateValue("expiryDate"); }
  void setExpiryDate(std::optional<Date> value) { setDate("expiryDate", value); }

  // Fills a new row from the record. Does not save.
  void generate(const QLZoneJustTriggered& record) {
    const auto id = Uuid::fromString(record.zoneId);
    setZoneId(id ? id->toString() : record.zoneId);
    setExpiryDate(record.expiryDate);
  }
};

}  // namespace zanthe
