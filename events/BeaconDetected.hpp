// BeaconDetected: a check-in to a beacon of a zone, at a proximity.
//
//   auto event = BeaconDetected::make(beaconId, "Desk", samples, Proximity::near, state);
//   auto body = event->encode();   // the five shared members, "beaconId", "beaconName",
//   "proximity"
//
// A proximity raw value outside 0 to 3 is written and stored as "unknown".
#pragma once

#include "events/TriggerEvent.hpp"
#include "persistence/model/MOBeaconDetected.hpp"

namespace zanthe {

class BeaconDetected final : public TriggerEvent {
 public:
  static constexpr const char* kEntityName = "BeaconDetected";

  BeaconDetected(Uuid spatialObjectId, std::string name, Date eventTime,
                 std::vector<Location> locations, Proximity proximity, TriggerEngine triggerEngine,
                 std::shared_ptr<AppState> appState, Uuid uniqueId = Uuid::random());

  static std::shared_ptr<BeaconDetected> make(
      Uuid spatialObjectId, std::string name, std::vector<Location> locations, Proximity proximity,
      std::shared_ptr<AppState> appState, const Clock& clock = Clock::system(),
      const ZantheSDKContext& context = *ZantheSDKContext::shared());
  static std::expected<std::shared_ptr<BeaconDetected>, Error> fromManagedObject(
      const MOBeaconDetected& row);

  EventType eventType() const override { return EventType::beaconDetected; }
  std::shared_ptr<TriggerEvent> copyEvent(const Clock& clock,
                                          const ZantheSDKContext& context) const override;
  std::expected<json::Value, Error> encode() const override;

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;

  Proximity proximity() const { return proximity_; }
  void setProximity(Proximity value) { proximity_ = value; }

 private:
  Proximity proximity_;
};

}  // namespace zanthe
