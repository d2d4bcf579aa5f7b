#include "events/FenceExited.hpp"

#include "events/internal/RecordFields.hpp"

namespace zanthe {

FenceExited::FenceExited(Uuid spatialObjectId, std::string name, Date eventTime,
                         std::vector<Location> locations, double dwellTime, float distanceAtExit,
                         float distanceRequired, TriggerEngine triggerEngine,
                         std::shared_ptr<AppState> appState, Uuid uniqueId)
    : TriggerEvent(Common{spatialObjectId, std::move(name), eventTime, std::move(locations),
                          triggerEngine, std::move(appState), uniqueId}),
      dwellTime_(dwellTime),
      distanceAtExit_(distanceAtExit),
      distanceRequired_(distanceRequired) {}

std::shared_ptr<FenceExited> FenceExited::make(Uuid spatialObjectId, std::string name,
                                               std::vector<Location> locations, double dwellTime,
                                               float distanceAtExit, float distanceRequired,
                                               std::shared_ptr<AppState> appState,
                                               const Clock& clock,
                                               const ZantheSDKContext& context) {
  return std::make_shared<FenceExited>(
      spatialObjectId, std::move(name), clock.now(), std::move(locations), dwellTime,
      distanceAtExit, distanceRequired, context.triggerEngine(), std::move(appState));
}

std::expected<std::shared_ptr<FenceExited>, Error> FenceExited::fromManagedObject(
    const MOFenceExited& row) {
  auto common = readStored(row);
  if (!common) return std::unexpected(common.error());
  for (const char* attribute : {"dwellTime", "distanceAtExit", "distanceRequired"}) {
    if (!row.optionalNumberValue(attribute)) {
      return std::unexpected(toError(EventsError::missingAttribute, attribute));
    }
  }
  return std::make_shared<FenceExited>(
      common->spatialObjectId, std::move(common->name), common->eventTime,
      std::move(common->locations), row.dwellTime(), row.distanceAtExit(), row.distanceRequired(),
      common->triggerEngine, std::move(common->appState), common->uniqueId);
}

std::shared_ptr<TriggerEvent> FenceExited::copyEvent(const Clock& clock,
                                                     const ZantheSDKContext& context) const {
  return make(spatialObjectId(), name(), locations(), dwellTime_, distanceAtExit_,
              distanceRequired_, appState() ? appState()->copy() : nullptr, clock, context);
}

std::expected<json::Value, Error> FenceExited::encode() const {
  auto out = baseContainer();
  if (!out) return out;
  (*out)["fenceId"] = spatialObjectId().toString();
  (*out)["fenceName"] = name();
  for (auto [member, value] :
       {std::pair{"distance", static_cast<double>(distanceAtExit_)},
        std::pair{"distanceRequired", static_cast<double>(distanceRequired_)},
        std::pair{"dwellTime", dwellTime_ * 1000.0}}) {
    auto number = internal::finiteNumber(member, value);
    if (!number) return std::unexpected(number.error());
    (*out)[member] = std::move(*number);
  }
  return out;
}

std::shared_ptr<ManagedObject> FenceExited::getManagedObject(ObjectContext& context) const {
  return findOrInsert<MOFenceExited>(context, [this](MOFenceExited& row) {
    row.setDwellTime(dwellTime_);
    row.setDistanceAtExit(distanceAtExit_);
    row.setDistanceRequired(distanceRequired_);
  });
}

}  // namespace zanthe
