#include "events/ZoneInfo.hpp"

#include "core/objectstore/FetchHelpers.hpp"
#include "events/internal/RecordFields.hpp"

namespace zanthe {

ZoneInfo::ZoneInfo(Uuid zoneInfoId, std::string name, std::map<std::string, std::string> customData,
                   Uuid uniqueId)
    : zoneInfoId_(zoneInfoId),
      name_(std::move(name)),
      customData_(std::move(customData)),
      uniqueId_(uniqueId) {}

ZoneInfo::ZoneInfo(const ZoneInfo& zone)
    : ZoneInfo(zone.zoneInfoId_, zone.name_, zone.customData_, Uuid::random()) {}

std::expected<std::shared_ptr<ZoneInfo>, Error> ZoneInfo::fromManagedObject(const MOZoneInfo& row) {
  auto zoneId = internal::requiredUuid(row.zoneInfoIdString(), "zoneInfoIdString");
  if (!zoneId) return std::unexpected(zoneId.error());
  auto uniqueId = internal::requiredUuid(row.uniqueIdString(), "uniqueIdString");
  if (!uniqueId) return std::unexpected(uniqueId.error());
  auto name = internal::required(row.name(), "name");
  if (!name) return std::unexpected(name.error());
  auto customData = row.customData();
  if (!customData) return std::unexpected(customData.error());
  return std::make_shared<ZoneInfo>(*zoneId, std::move(*name),
                                    customData->value_or(std::map<std::string, std::string>{}),
                                    *uniqueId);
}

json::Value ZoneInfo::encode() const {
  json::Value out = json::Value::object();
  out["id"] = zoneInfoId_.toString();
  out["name"] = name_;
  out["customData"] = json::encode(customData_);
  return out;
}

std::optional<Predicate> ZoneInfo::storedKey() const {
  return Predicate::equal("zoneInfoIdString", zoneInfoId_.toString()) &&
         Predicate::equal("uniqueIdString", uniqueId_.toString());
}

std::shared_ptr<ManagedObject> ZoneInfo::getManagedObject(ObjectContext& context) const {
  auto found = fetchObject<MOZoneInfo>(*this, context, storedKey());
  if (!found.empty()) return found.front();
  return createManagedObject(context);
}

std::shared_ptr<MOZoneInfo> ZoneInfo::createManagedObject(ObjectContext& context) const {
  auto made = context.insertNewObject(kEntityName);
  if (!made) return nullptr;
  auto row = std::dynamic_pointer_cast<MOZoneInfo>(*made);
  if (!row) return nullptr;
  row->setZoneInfoIdString(zoneInfoId_.toString());
  row->setName(name_);
  row->setCustomData(customData_);
  row->setUniqueIdString(uniqueId_.toString());
  return row;
}

}  // namespace zanthe
