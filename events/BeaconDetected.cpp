#include "events/BeaconDetected.hpp"

#include "core/event_bus/EventDictionary.hpp"
#include "events/internal/RecordFields.hpp"

namespace zanthe {

BeaconDetected::BeaconDetected(Uuid spatialObjectId, std::string name, Date eventTime,
                               std::vector<Location> locations, Proximity proximity,
                               TriggerEngine triggerEngine, std::shared_ptr<AppState> appState,
                               Uuid uniqueId)
    : TriggerEvent(Common{spatialObjectId, std::move(name), eventTime, std::move(locations),
                          triggerEngine, std::move(appState), uniqueId}),
      proximity_(proximity) {}

std::shared_ptr<BeaconDetected> BeaconDetected::make(
    Uuid spatialObjectId, std::string name, std::vector<Location> locations, Proximity proximity,
    std::shared_ptr<AppState> appState, const Clock& clock, const ZantheSDKContext& context) {
  return std::make_shared<BeaconDetected>(spatialObjectId, std::move(name), clock.now(),
                                          std::move(locations), proximity, context.triggerEngine(),
                                          std::move(appState));
}

std::expected<std::shared_ptr<BeaconDetected>, Error> BeaconDetected::fromManagedObject(
    const MOBeaconDetected& row) {
  auto common = readStored(row);
  if (!common) return std::unexpected(common.error());
  auto proximity = internal::required(row.proximityString(), "proximityString");
  if (!proximity) return std::unexpected(proximity.error());
  return std::make_shared<BeaconDetected>(
      common->spatialObjectId, std::move(common->name), common->eventTime,
      std::move(common->locations), proximityFromDescription(*proximity), common->triggerEngine,
      std::move(common->appState), common->uniqueId);
}

std::shared_ptr<TriggerEvent> BeaconDetected::copyEvent(const Clock& clock,
                                                        const ZantheSDKContext& context) const {
  return make(spatialObjectId(), name(), locations(), proximity_,
              appState() ? appState()->copy() : nullptr, clock, context);
}

std::expected<json::Value, Error> BeaconDetected::encode() const {
  auto out = baseContainer();
  if (!out) return out;
  (*out)["beaconId"] = spatialObjectId().toString();
  (*out)["beaconName"] = name();
  (*out)["proximity"] = std::string(toString(proximity_));
  return out;
}

std::shared_ptr<ManagedObject> BeaconDetected::getManagedObject(ObjectContext& context) const {
  return findOrInsert<MOBeaconDetected>(context, [this](MOBeaconDetected& row) {
    row.setProximityString(std::string(toString(proximity_)));
  });
}

}  // namespace zanthe
