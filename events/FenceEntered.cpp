#include "events/FenceEntered.hpp"

namespace zanthe {

FenceEntered::FenceEntered(Uuid spatialObjectId, std::string name, Date eventTime,
                           std::vector<Location> locations, TriggerEngine triggerEngine,
                           std::shared_ptr<AppState> appState, Uuid uniqueId)
    : TriggerEvent(Common{spatialObjectId, std::move(name), eventTime, std::move(locations),
                          triggerEngine, std::move(appState), uniqueId}) {}

std::shared_ptr<FenceEntered> FenceEntered::make(Uuid spatialObjectId, std::string name,
                                                 std::vector<Location> locations,
                                                 std::shared_ptr<AppState> appState,
                                                 const Clock& clock,
                                                 const ZantheSDKContext& context) {
  return std::make_shared<FenceEntered>(spatialObjectId, std::move(name), clock.now(),
                                        std::move(locations), context.triggerEngine(),
                                        std::move(appState));
}

std::expected<std::shared_ptr<FenceEntered>, Error> FenceEntered::fromManagedObject(
    const MOFenceEntered& row) {
  auto common = readStored(row);
  if (!common) return std::unexpected(common.error());
  return std::shared_ptr<FenceEntered>(new FenceEntered(std::move(*common)));
}

std::shared_ptr<TriggerEvent> FenceEntered::copyEvent(const Clock& clock,
                                                      const ZantheSDKContext& context) const {
  return make(spatialObjectId(), name(), locations(), appState() ? appState()->copy() : nullptr,
              clock, context);
}

std::expected<json::Value, Error> FenceEntered::encode() const {
  auto out = baseContainer();
  if (!out) return out;
  (*out)["fenceId"] = spatialObjectId().toString();
  (*out)["fenceName"] = name();
  return out;
}

std::shared_ptr<ManagedObject> FenceEntered::getManagedObject(ObjectContext& context) const {
  return findOrInsert<MOFenceEntered>(context, [](MOFenceEntered&) {});
}

}  // namespace zanthe
