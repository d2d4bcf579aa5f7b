// TriggerEvent: one check-in to or check-out from a fence or beacon of a zone, read without
// knowing its kind. The kinds are a closed set: FenceEntered, FenceExited, BeaconDetected and
// BeaconLost; the check-out kinds also implement Checkout.
//
//   auto body = encodeAnyTriggerEvent(*event);   // that kind's own JSON object
//   auto copy = event->copy();                   // now, a new id, the engine in force
//
// Every kind's JSON object begins with the five shared members "eventType", "locations",
// "applicationState", "eventTime" and "triggerEngine", in that order. Its row is found by
// spatial object and unique id before one is made.
//
// An event is not synchronized: it belongs to the thread that made it, and is handed to another
// (the store's queue, a post) only whole.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "core/context/TriggerEngine.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/objectstore/Persistable.hpp"
#include "events/AppState.hpp"
#include "events/EventType.hpp"
#include "persistence/model/MOTriggerEventAbstract.hpp"
#include "platform/Clock.hpp"
#include "platform/Date.hpp"
#include "platform/Json.hpp"
#include "platform/Location.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class TriggerEvent : public Persistable {
 public:
  virtual EventType eventType() const = 0;
  // A new event of the same kind carrying this one's place, name, locations and kind values
  // and a copy of its application state, with the time of the copy, a new unique id and the
  // trigger engine in force then.
  virtual std::shared_ptr<TriggerEvent> copyEvent(const Clock& clock,
                                                  const ZantheSDKContext& context) const = 0;
  // copyEvent now, under the shared context's engine.
  std::shared_ptr<TriggerEvent> copy() const {
    return copyEvent(Clock::system(), *ZantheSDKContext::shared());
  }
  // Fails on a number without a JSON form.
  virtual std::expected<json::Value, Error> encode() const = 0;

  std::optional<Predicate> storedKey() const override;
  std::string summary() const override;

  Date eventTime() const { return eventTime_; }
  void setEventTime(Date value) { eventTime_ = value; }
  const std::vector<Location>& locations() const { return locations_; }
  void setLocations(std::vector<Location> value) { locations_ = std::move(value); }
  const Uuid& spatialObjectId() const { return spatialObjectId_; }
  void setSpatialObjectId(Uuid value) { spatialObjectId_ = value; }
  const std::string& name() const { return name_; }
  void setName(std::string value) { name_ = std::move(value); }
  TriggerEngine triggerEngine() const { return triggerEngine_; }
  void setTriggerEngine(TriggerEngine value) { triggerEngine_ = value; }
  const Uuid& uniqueId() const { return uniqueId_; }
  void setUniqueId(Uuid value) { uniqueId_ = value; }
  const std::shared_ptr<AppState>& appState() const { return appState_; }
  void setAppState(std::shared_ptr<AppState> value) { appState_ = std::move(value); }

 protected:
  // The values every kind keeps; read from a row by `readStored`.
  struct Common {
    Uuid spatialObjectId;
    std::string name;
    Date eventTime;
    std::vector<Location> locations;
    TriggerEngine triggerEngine = TriggerEngine::ql;
    std::shared_ptr<AppState> appState;
    Uuid uniqueId;
  };

  explicit TriggerEvent(Common common);

  static std::expected<Common, Error> readStored(const MOTriggerEventAbstract& row);

  // The five shared members, in writing order.
  std::expected<json::Value, Error> baseContainer() const;

  // The row of this event: the first found by key, else a new one filled with the shared
  // attributes, to which the kind then adds its own. Nothing when the context cannot make one.
  template <class Row>
  std::shared_ptr<ManagedObject> findOrInsert(ObjectContext& context,
                                              const std::function<void(Row&)>& fillKind) const;

 private:
  std::vector<std::shared_ptr<ManagedObject>> findStored(ObjectContext& context) const;
  std::shared_ptr<MOTriggerEventAbstract> insertRow(ObjectContext& context) const;

  Uuid spatialObjectId_;
  std::string name_;
  Date eventTime_;
  std::vector<Location> locations_;
  TriggerEngine triggerEngine_;
  std::shared_ptr<AppState> appState_;
  Uuid uniqueId_;
};

// The check-out kinds: how long the device stayed checked in, in seconds.
class Checkout {
 public:
  virtual ~Checkout() = default;
  virtual double dwellTime() const = 0;
};

// Whether `event` is one of the two check-in kinds (FenceEntered, BeaconDetected) or one of the
// two check-out kinds (FenceExited, BeaconLost); a kind outside the four is neither.
bool isCheckIn(const TriggerEvent& event);
bool isCheckOut(const TriggerEvent& event);

// The rows of the events that `keep` accepts, found or inserted by each event, in order and each
// row once (two events answering the same row keep the position of the first).
std::vector<std::shared_ptr<MOTriggerEventAbstract>> storedEventRows(
    ObjectContext& context, const std::vector<std::shared_ptr<TriggerEvent>>& events,
    const std::function<bool(const TriggerEvent&)>& keep);

// Writes `event` as its own kind writes itself; an event of a kind outside the four fails with
// EncodingError::unexpectedObject.
std::expected<json::Value, Error> encodeAnyTriggerEvent(const TriggerEvent& event);

template <class Row>
std::shared_ptr<ManagedObject> TriggerEvent::findOrInsert(
    ObjectContext& context, const std::function<void(Row&)>& fillKind) const {
  for (const auto& found : findStored(context)) {
    if (std::dynamic_pointer_cast<Row>(found)) return found;
  }
  auto row = std::dynamic_pointer_cast<Row>(insertRow(context));
  if (!row) return nullptr;
  fillKind(*row);
  return row;
}

}  // namespace zanthe
