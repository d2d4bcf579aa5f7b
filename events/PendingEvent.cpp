#include "events/PendingEvent.hpp"

#include "core/objectstore/FetchHelpers.hpp"
#include "events/BeaconDetected.hpp"
#include "events/EventsError.hpp"
#include "events/FenceEntered.hpp"

namespace zanthe {

std::expected<std::shared_ptr<PendingEvent>, Error> PendingEvent::make(
    Uuid triggerChainId, std::vector<std::shared_ptr<TriggerEvent>> triggerEvents,
    json::Value spatialObject, std::shared_ptr<ZoneInfo> zoneInfo) {
  if (triggerEvents.empty() || !triggerEvents.back()) {
    return std::unexpected(toError(NotificationErrors::noTriggerEvents));
  }
  const auto& last = *triggerEvents.back();
  if (last.locations().empty()) return std::unexpected(toError(NotificationErrors::noLocations));
  auto pending = std::shared_ptr<PendingEvent>(new PendingEvent());
  pending->name_ = last.name();
  pending->id_ = last.spatialObjectId();
  pending->entryTimestamp_ = last.locations().back().timestamp;
  pending->triggerEvents_ = std::move(triggerEvents);
  pending->triggerChainId_ = triggerChainId;
  pending->spatialObject_ = std::move(spatialObject);
  pending->zoneInfo_ = std::move(zoneInfo);
  return pending;
}

std::expected<std::shared_ptr<PendingEvent>, Error> PendingEvent::fromManagedObject(
    const MOPendingEvent& row) {
  std::vector<std::shared_ptr<TriggerEvent>> events;
  for (const auto& eventRow : row.triggerEvents()) {
    if (auto beacon = std::dynamic_pointer_cast<MOBeaconDetected>(eventRow)) {
      auto event = BeaconDetected::fromManagedObject(*beacon);
      if (!event) return std::unexpected(event.error());
      events.push_back(std::move(*event));
    } else if (auto fence = std::dynamic_pointer_cast<MOFenceEntered>(eventRow)) {
      auto event = FenceEntered::fromManagedObject(*fence);
      if (!event) return std::unexpected(event.error());
      events.push_back(std::move(*event));
    }
  }
  const auto chainText = row.triggerChainIdString();
  const auto chain = chainText ? Uuid::fromString(*chainText) : std::nullopt;
  if (!chain) return std::unexpected(toError(NotificationErrors::noTriggerChainId));
  auto spatialObject = row.spatialObject();
  if (!spatialObject) return std::unexpected(spatialObject.error());
  if (!*spatialObject) {
    return std::unexpected(toError(EventsError::missingAttribute, "spatialObject"));
  }
  auto zoneRow = row.zoneInfo();
  if (!zoneRow) return std::unexpected(toError(EventsError::missingAttribute, "zoneInfo"));
  auto zone = ZoneInfo::fromManagedObject(*zoneRow);
  if (!zone) return std::unexpected(zone.error());
  return make(*chain, std::move(events), std::move(**spatialObject), std::move(*zone));
}

std::optional<Predicate> PendingEvent::storedKey() const {
  return Predicate::equal("triggerChainIdString", triggerChainId_.toString());
}

std::string PendingEvent::summary() const {
  return "PendingEvent(" + triggerChainId_.toString() +
         ", events: " + std::to_string(triggerEvents_.size()) + ")";
}

std::shared_ptr<ManagedObject> PendingEvent::getManagedObject(ObjectContext& context) const {
  auto found = fetchObject<MOPendingEvent>(*this, context, storedKey());
  if (!found.empty()) return found.front();
  auto made = context.insertNewObject(kEntityName);
  if (!made) return nullptr;
  auto row = std::dynamic_pointer_cast<MOPendingEvent>(*made);
  if (!row) return nullptr;
  // The archive's shape is checked first, so a refused one leaves no rows behind.
  if (!row->setSpatialObject(spatialObject_)) {
    context.deleteObject(row);
    return nullptr;
  }
  row->setTriggerChainIdString(triggerChainId_.toString());
  const auto rows = storedEventRows(context, triggerEvents_,
                                    [](const TriggerEvent& event) { return isCheckIn(event); });
  row->addTriggerEvents(rows);
  if (zoneInfo_) row->setZoneInfo(zoneInfo_->createManagedObject(context));
  return row;
}

}  // namespace zanthe
