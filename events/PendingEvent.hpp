// PendingEvent: a check-in waiting for its check-out: the check-in events of one trigger chain,
// the fence or beacon entered (the older layer's archived information record) and the zone.
// Stored as one "PendingEvent" row keyed by the chain id; only check-in kinds are stored.
//
//   auto pending = PendingEvent::make(chainId, {entered}, fenceArchive, zone);  // or an error
//   pending->entryTimestamp();   // time of the last fix of the last event
//
// Not synchronized: it belongs to the thread that made it.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "core/objectstore/Persistable.hpp"
#include "events/NotificationErrors.hpp"
#include "events/TriggerEvent.hpp"
#include "events/ZoneInfo.hpp"
#include "persistence/model/MOPendingEvent.hpp"
#include "platform/Json.hpp"

namespace zanthe {

class PendingEvent final : public Persistable {
 public:
  static constexpr const char* kEntityName = "PendingEvent";

  // Fails with noTriggerEvents on an empty list, then noLocations when the last event has no
  // location.
  static std::expected<std::shared_ptr<PendingEvent>, Error> make(
      Uuid triggerChainId, std::vector<std::shared_ptr<TriggerEvent>> triggerEvents,
      json::Value spatialObject, std::shared_ptr<ZoneInfo> zoneInfo);
  // Fails with noTriggerChainId for a missing or malformed chain id, then as `make`; a row whose
  // zone or spatial object cannot be read fails with that error.
  static std::expected<std::shared_ptr<PendingEvent>, Error> fromManagedObject(
      const MOPendingEvent& row);

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;
  std::optional<Predicate> storedKey() const override;
  std::string summary() const override;

  const std::shared_ptr<ZoneInfo>& zoneInfo() const { return zoneInfo_; }
  void setZoneInfo(std::shared_ptr<ZoneInfo> value) { zoneInfo_ = std::move(value); }
  const std::vector<std::shared_ptr<TriggerEvent>>& triggerEvents() const { return triggerEvents_; }
  void setTriggerEvents(std::vector<std::shared_ptr<TriggerEvent>> value) {
    triggerEvents_ = std::move(value);
  }
  const Uuid& triggerChainId() const { return triggerChainId_; }
  void setTriggerChainId(Uuid value) { triggerChainId_ = value; }
  const json::Value& spatialObject() const { return spatialObject_; }
  void setSpatialObject(json::Value value) { spatialObject_ = std::move(value); }
  // Fixed from the last event when made.
  const std::string& name() const { return name_; }
  const Uuid& id() const { return id_; }
  Date entryTimestamp() const { return entryTimestamp_; }

 private:
  PendingEvent() = default;

  std::shared_ptr<ZoneInfo> zoneInfo_;
  std::vector<std::shared_ptr<TriggerEvent>> triggerEvents_;
  Uuid triggerChainId_;
  json::Value spatialObject_;
  std::string name_;
  Uuid id_;
  Date entryTimestamp_;
};

}  // namespace zanthe
