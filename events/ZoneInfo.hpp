// ZoneInfo: the summary of the zone a notification or pending event is about: its identifier,
// name and custom data, plus the record's own identity in the store.
//
//   ZoneInfo zone(zoneId, "Hall", {{"floor", "2"}}, Uuid::random());
//   auto body = zone.encode();                       // "id", "name", "customData"
//   auto row = zone.createManagedObject(context);    // always a new row
//
// Immutable after construction.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>

#include "core/objectstore/Persistable.hpp"
#include "persistence/model/MOZoneInfo.hpp"
#include "platform/Json.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class ZoneInfo final : public Persistable {
 public:
  static constexpr const char* kEntityName = "ZoneInfo";

  ZoneInfo(Uuid zoneInfoId, std::string name, std::map<std::string, std::string> customData,
           Uuid uniqueId);
  // The same zone under a new identity.
  explicit ZoneInfo(const ZoneInfo& zone);
  ZoneInfo& operator=(const ZoneInfo&) = delete;

  static std::expected<std::shared_ptr<ZoneInfo>, Error> fromManagedObject(const MOZoneInfo& row);

  std::shared_ptr<ZoneInfo> copy() const { return std::make_shared<ZoneInfo>(*this); }

  json::Value encode() const;

  std::string entityName() const override { return kEntityName; }
  // The row found by zone and unique id, else a new one.
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;
  // A new row without looking for one; each notification and pending event gets its own.
  std::shared_ptr<MOZoneInfo> createManagedObject(ObjectContext& context) const;
  std::optional<Predicate> storedKey() const override;
  std::string summary() const override { return "ZoneInfo(" + zoneInfoId_.toString() + ")"; }

  const Uuid& zoneInfoId() const { return zoneInfoId_; }
  const std::string& name() const { return name_; }
  const std::map<std::string, std::string>& customData() const { return customData_; }
  const Uuid& uniqueId() const { return uniqueId_; }

 private:
  const Uuid zoneInfoId_;
  const std::string name_;
  const std::map<std::string, std::string> customData_;
  const Uuid uniqueId_;
};

}  // namespace zanthe
