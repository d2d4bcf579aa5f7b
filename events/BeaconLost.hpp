// BeaconLost: a check-out from a beacon of a zone, with how long the device stayed checked in
// (seconds; milliseconds in JSON).
//
//   auto event = BeaconLost::make(beaconId, "Desk", samples, 12.5, state);
#pragma once

#include "events/TriggerEvent.hpp"
#include "persistence/model/MOBeaconLost.hpp"

namespace zanthe {

class BeaconLost final : public TriggerEvent, public Checkout {
 public:
  static constexpr const char* kEntityName = "BeaconLost";

  BeaconLost(Uuid spatialObjectId, std::string name, Date eventTime,
             std::vector<Location> locations, double dwellTime, TriggerEngine triggerEngine,
             std::shared_ptr<AppState> appState, Uuid uniqueId = Uuid::random());

  static std::shared_ptr<BeaconLost> make(
      Uuid spatialObjectId, std::string name, std::vector<Location> locations, double dwellTime,
      std::shared_ptr<AppState> appState, const Clock& clock = Clock::system(),
      const ZantheSDKContext& context = *ZantheSDKContext::shared());
  static std::expected<std::shared_ptr<BeaconLost>, Error> fromManagedObject(
      const MOBeaconLost& row);

  EventType eventType() const override { return EventType::beaconLost; }
  std::shared_ptr<TriggerEvent> copyEvent(const Clock& clock,
                                          const ZantheSDKContext& context) const override;
  std::expected<json::Value, Error> encode() const override;

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;

  double dwellTime() const override { return dwellTime_; }
  void setDwellTime(double value) { dwellTime_ = value; }

 private:
  double dwellTime_;
};

}  // namespace zanthe
