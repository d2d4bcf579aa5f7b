#include "events/BeaconLost.hpp"

#include "events/internal/RecordFields.hpp"

namespace zanthe {

BeaconLost::BeaconLost(Uuid spatialObjectId, std::string name, Date eventTime,
                       std::vector<Location> locations, double dwellTime,
                       TriggerEngine triggerEngine, std::shared_ptr<AppState> appState,
                       Uuid uniqueId)
    : TriggerEvent(Common{spatialObjectId, std::move(name), eventTime, std::move(locations),
                          triggerEngine, std::move(appState), uniqueId}),
      dwellTime_(dwellTime) {}

std::shared_ptr<BeaconLost> BeaconLost::make(Uuid spatialObjectId, std::string name,
                                             std::vector<Location> locations, double dwellTime,
                                             std::shared_ptr<AppState> appState, const Clock& clock,
                                             const ZantheSDKContext& context) {
  return std::make_shared<BeaconLost>(spatialObjectId, std::move(name), clock.now(),
                                      std::move(locations), dwellTime, context.triggerEngine(),
                                      std::move(appState));
}

std::expected<std::shared_ptr<BeaconLost>, Error> BeaconLost::fromManagedObject(
    const MOBeaconLost& row) {
  auto common = readStored(row);
  if (!common) return std::unexpected(common.error());
  if (!row.optionalNumberValue("dwellTime")) {
    return std::unexpected(toError(EventsError::missingAttribute, "dwellTime"));
  }
  return std::make_shared<BeaconLost>(common->spatialObjectId, std::move(common->name),
                                      common->eventTime, std::move(common->locations),
                                      row.dwellTime(), common->triggerEngine,
                                      std::move(common->appState), common->uniqueId);
}

std::shared_ptr<TriggerEvent> BeaconLost::copyEvent(const Clock& clock,
                                                    const ZantheSDKContext& context) const {
  return make(spatialObjectId(), name(), locations(), dwellTime_,
              appState() ? appState()->copy() : nullptr, clock, context);
}

std::expected<json::Value, Error> BeaconLost::encode() const {
  auto out = baseContainer();
  if (!out) return out;
  (*out)["beaconId"] = spatialObjectId().toString();
  (*out)["beaconName"] = name();
  auto dwell = internal::finiteNumber("dwellTime", dwellTime_ * 1000.0);
  if (!dwell) return std::unexpected(dwell.error());
  (*out)["dwellTime"] = std::move(*dwell);
  return out;
}

std::shared_ptr<ManagedObject> BeaconLost::getManagedObject(ObjectContext& context) const {
  return findOrInsert<MOBeaconLost>(context,
                                    [this](MOBeaconLost& row) { row.setDwellTime(dwellTime_); });
}

}  // namespace zanthe
