// FenceExited: a check-out from a fence of a zone, with the distance at the check-out, the
// distance it required and how long the device stayed checked in (seconds; milliseconds in
// JSON).
//
//   auto event = FenceExited::make(fenceId, "Entrance", samples, 12.5, 55.5f, 50.f, state);
#pragma once

#include "events/TriggerEvent.hpp"
#include "persistence/model/MOFenceExited.hpp"

namespace zanthe {

class FenceExited final : public TriggerEvent, public Checkout {
 public:
  static constexpr const char* kEntityName = "FenceExited";

  FenceExited(Uuid spatialObjectId, std::string name, Date eventTime,
              std::vector<Location> locations, double dwellTime, float distanceAtExit,
              float distanceRequired, TriggerEngine triggerEngine,
              std::shared_ptr<AppState> appState, Uuid uniqueId = Uuid::random());

  static std::shared_ptr<FenceExited> make(
      Uuid spatialObjectId, std::string name, std::vector<Location> locations, double dwellTime,
      float distanceAtExit, float distanceRequired, std::shared_ptr<AppState> appState,
      const Clock& clock = Clock::system(),
      const ZantheSDKContext& context = *ZantheSDKContext::shared());
  static std::expected<std::shared_ptr<FenceExited>, Error> fromManagedObject(
      const MOFenceExited& row);

  EventType eventType() const override { return EventType::fenceExited; }
  std::shared_ptr<TriggerEvent> copyEvent(const Clock& clock,
                                          const ZantheSDKContext& context) const override;
  std::expected<json::Value, Error> encode() const override;

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;

  double dwellTime() const override { return dwellTime_; }
  void setDwellTime(double value) { dwellTime_ = value; }
  float distanceAtExit() const { return distanceAtExit_; }
  void setDistanceAtExit(float value) { distanceAtExit_ = value; }
  float distanceRequired() const { return distanceRequired_; }
  void setDistanceRequired(float value) { distanceRequired_ = value; }

 private:
  double dwellTime_;
  float distanceAtExit_;
  float distanceRequired_;
};

}  // namespace zanthe
