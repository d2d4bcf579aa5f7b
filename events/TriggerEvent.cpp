#include "events/TriggerEvent.hpp"

#include <algorithm>

#include "core/context/LocationRecord.hpp"
#include "core/event_bus/EncodingError.hpp"
#include "core/objectstore/FetchHelpers.hpp"
#include "events/BeaconDetected.hpp"
#include "events/BeaconLost.hpp"
#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "events/StoredLocations.hpp"
#include "events/internal/RecordFields.hpp"

namespace zanthe {

TriggerEvent::TriggerEvent(Common common)
    : spatialObjectId_(common.spatialObjectId),
      name_(std::move(common.name)),
      eventTime_(common.eventTime),
      locations_(std::move(common.locations)),
      triggerEngine_(common.triggerEngine),
      appState_(std::move(common.appState)),
      uniqueId_(common.uniqueId) {}

std::optional<Predicate> TriggerEvent::storedKey() const {
  return Predicate::equal("spatialObjectIdString", spatialObjectId_.toString()) &&
         Predicate::equal("uniqueIdString", uniqueId_.toString());
}

std::string TriggerEvent::summary() const {
  return std::string(toString(eventType())) + "(" + spatialObjectId_.toString() + ")";
}

std::expected<json::Value, Error> TriggerEvent::baseContainer() const {
  json::Value out = json::Value::object();
  out["eventType"] = std::string(toString(eventType()));
  json::Value locations = json::Value::array();
  for (const auto& location : locations_) {
    for (double number : {location.coordinate.longitude, location.coordinate.latitude,
                          location.altitude, location.verticalAccuracy, location.horizontalAccuracy,
                          location.course, location.speed}) {
      if (!std::isfinite(number)) {
        return std::unexpected(toError(EventsError::invalidValue, "locations"));
      }
    }
    locations.push_back(encodeLocationRecord(location));
  }
  out["locations"] = std::move(locations);
  if (!appState_)
    return std::unexpected(toError(EventsError::missingAttribute, "applicationState"));
  auto state = appState_->encode();
  if (!state) return std::unexpected(state.error());
  out["applicationState"] = std::move(*state);
  out["eventTime"] = eventTime_.utcText();
  out["triggerEngine"] = std::string(toString(triggerEngine_));
  return out;
}

std::expected<TriggerEvent::Common, Error> TriggerEvent::readStored(
    const MOTriggerEventAbstract& row) {
  Common common;
  auto spatial = internal::requiredUuid(row.spatialObjectIdString(), "spatialObjectIdString");
  if (!spatial) return std::unexpected(spatial.error());
  common.spatialObjectId = *spatial;
  auto name = internal::required(row.name(), "name");
  if (!name) return std::unexpected(name.error());
  common.name = std::move(*name);
  auto time = internal::required(row.eventTime(), "eventTime");
  if (!time) return std::unexpected(time.error());
  common.eventTime = *time;
  auto stored = row.locations();
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return std::unexpected(toError(EventsError::missingAttribute, "locations"));
  auto locations = locationsFromStored(**stored);
  if (!locations) return std::unexpected(locations.error());
  common.locations = std::move(*locations);
  auto engine = internal::required(row.triggerEngine(), "triggerEngine");
  if (!engine) return std::unexpected(engine.error());
  common.triggerEngine = triggerEngineFromDescription(*engine);
  auto stateRow = row.appState();
  if (!stateRow) return std::unexpected(toError(EventsError::missingAttribute, "appState"));
  auto state = AppState::fromManagedObject(*stateRow);
  if (!state) return std::unexpected(state.error());
  common.appState = std::move(*state);
  auto id = internal::requiredUuid(row.uniqueIdString(), "uniqueIdString");
  if (!id) return std::unexpected(id.error());
  common.uniqueId = *id;
  return common;
}

std::vector<std::shared_ptr<ManagedObject>> TriggerEvent::findStored(ObjectContext& context) const {
  auto found = fetchObject<ManagedObject>(*this, context, storedKey());
  return found;
}

std::shared_ptr<MOTriggerEventAbstract> TriggerEvent::insertRow(ObjectContext& context) const {
  auto made = context.insertNewObject(entityName());
  if (!made) return nullptr;
  auto row = std::dynamic_pointer_cast<MOTriggerEventAbstract>(*made);
  if (!row) return nullptr;
  row->setSpatialObjectIdString(spatialObjectId_.toString());
  row->setName(name_);
  row->setEventTime(eventTime_);
  (void)row->setLocations(storedLocations(locations_));
  row->setTriggerEngine(std::string(toString(triggerEngine_)));
  row->setUniqueIdString(uniqueId_.toString());
  if (appState_) {
    row->setAppState(std::dynamic_pointer_cast<MOAppState>(appState_->getManagedObject(context)));
  }
  return row;
}

bool isCheckIn(const TriggerEvent& event) {
  return dynamic_cast<const BeaconDetected*>(&event) || dynamic_cast<const FenceEntered*>(&event);
}

bool isCheckOut(const TriggerEvent& event) {
  return dynamic_cast<const BeaconLost*>(&event) || dynamic_cast<const FenceExited*>(&event);
}

std::vector<std::shared_ptr<MOTriggerEventAbstract>> storedEventRows(
    ObjectContext& context, const std::vector<std::shared_ptr<TriggerEvent>>& events,
    const std::function<bool(const TriggerEvent&)>& keep) {
  std::vector<std::shared_ptr<MOTriggerEventAbstract>> rows;
  for (const auto& event : events) {
    if (!event || !keep(*event)) continue;
    auto row = std::dynamic_pointer_cast<MOTriggerEventAbstract>(event->getManagedObject(context));
    if (row && std::find(rows.begin(), rows.end(), row) == rows.end())
      rows.push_back(std::move(row));
  }
  return rows;
}

std::expected<json::Value, Error> encodeAnyTriggerEvent(const TriggerEvent& event) {
  if (auto* fence = dynamic_cast<const FenceEntered*>(&event)) return fence->encode();
  if (auto* fence = dynamic_cast<const FenceExited*>(&event)) return fence->encode();
  if (auto* beacon = dynamic_cast<const BeaconDetected*>(&event)) return beacon->encode();
  if (auto* beacon = dynamic_cast<const BeaconLost*>(&event)) return beacon->encode();
  return std::unexpected(toError(EncodingError::unexpectedObject));
}

}  // namespace zanthe
