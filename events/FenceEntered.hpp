// FenceEntered: a check-in to a fence of a zone.
//
//   auto event = FenceEntered::make(fenceId, "Entrance", samples, AppState::snapshot(date, {}));
//   auto body = event->encode();   // the five shared members, "fenceId", "fenceName"
#pragma once

#include "events/TriggerEvent.hpp"
#include "persistence/model/MOFenceEntered.hpp"

namespace zanthe {

class FenceEntered final : public TriggerEvent {
 public:
  static constexpr const char* kEntityName = "FenceEntered";

  FenceEntered(Uuid spatialObjectId, std::string name, Date eventTime,
               std::vector<Location> locations, TriggerEngine triggerEngine,
               std::shared_ptr<AppState> appState, Uuid uniqueId = Uuid::random());

  // Now, under the engine in force and a new unique id.
  static std::shared_ptr<FenceEntered> make(
      Uuid spatialObjectId, std::string name, std::vector<Location> locations,
      std::shared_ptr<AppState> appState, const Clock& clock = Clock::system(),
      const ZantheSDKContext& context = *ZantheSDKContext::shared());
  static std::expected<std::shared_ptr<FenceEntered>, Error> fromManagedObject(
      const MOFenceEntered& row);

  EventType eventType() const override { return EventType::fenceEntered; }
  std::shared_ptr<TriggerEvent> copyEvent(const Clock& clock,
                                          const ZantheSDKContext& context) const override;
  std::expected<json::Value, Error> encode() const override;

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;

 private:
  explicit FenceEntered(Common common) : TriggerEvent(std::move(common)) {}
};

}  // namespace zanthe
