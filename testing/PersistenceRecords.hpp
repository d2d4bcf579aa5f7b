// PersistenceRecords: small Persistable records for tests and benchmarks of the store: a zone
// record and a pending event with a number of fence check-ins sharing one application state.
// Each finds its stored row by key before it makes one, as the framework's records do.
//
//   auto pending = std::make_shared<TestPendingEventRecord>(Uuid::random(), 3);
//   controller.insert(pending, completion);
#pragma once

#include <memory>
#include <string>

#include "core/objectstore/FetchHelpers.hpp"
#include "core/objectstore/Persistable.hpp"
#include "persistence/model/MOAppState.hpp"
#include "persistence/model/MOFenceEntered.hpp"
#include "persistence/model/MOPendingEvent.hpp"
#include "persistence/model/MOZoneInfo.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

// Turns small test records into rows of an object context. Both records work alike:
// getManagedObject fetches by storedKey and returns the first match untouched, and only when
// nothing matches does it insert a row and fill it in. The fields it writes must therefore agree
// with the key, or the next lookup would miss the row and insert another.
class TestZoneRecord final : public Persistable {
 public:
  TestZoneRecord(Uuid zoneId, std::string name, Uuid uniqueId = Uuid::random())
      : zoneId_(zoneId), uniqueId_(uniqueId), name_(std::move(name)) {}

  std::string entityName() const override { return MOZoneInfo::kEntityName; }
  // Both ids must match. As uniqueId is random by default, two records built for one zone without
  // passing it have different keys and get separate rows.
  std::optional<Predicate> storedKey() const override {
    return Predicate::equal("zoneInfoIdString", zoneId_.toString()) &&
           Predicate::equal("uniqueIdString", uniqueId_.toString());
  }
  std::string summary() const override { return "ZoneInfo(" + zoneId_.toString() + ")"; }

  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override {
    auto found = fetchObject<MOZoneInfo>(*this, context, storedKey());
    // The stored row wins: a different name_ in this record is not written to it.
    if (!found.empty()) return found.front();
    auto made = context.insertNewObject(entityName());
    // A failed insert is reported as null here, while the pending event's make throws.
    if (!made) return nullptr;
    auto row = std::dynamic_pointer_cast<MOZoneInfo>(*made);
    row->setZoneInfoIdString(zoneId_.toString());
    row->setUniqueIdString(uniqueId_.toString());
    row->setName(name_);
    row->setCustomData(std::map<std::string, std::string>{{"floor", "2"}});
    return row;
  }

 private:
  Uuid zoneId_;
  Uuid uniqueId_;
  std::string name_;
};

// Keyed by the chain id alone. The event count is no part of the key, so a second record with the
// same chain but another count gets the first row back with its original check-ins.
class TestPendingEventRecord final : public Persistable {
 public:
  TestPendingEventRecord(Uuid chainId, int events) : chainId_(chainId), events_(events) {}

  const Uuid& chainId() const { return chainId_; }
  std::string entityName() const override { return MOPendingEvent::kEntityName; }
  std::optional<Predicate> storedKey() const override {
    return Predicate::equal("triggerChainIdString", chainId_.toString());
  }
  std::string summary() const override {
    return "PendingEvent(" + chainId_.toString() + ", events: " + std::to_string(events_) + ")";
  }

  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override {
    auto found = fetchObject<MOPendingEvent>(*this, context, storedKey());
    if (!found.empty()) return found.front();
    auto pending = make<MOPendingEvent>(context);
    // Must be the same text that storedKey compares with, so that a repeated call finds this row.
    pending->setTriggerChainIdString(chainId_.toString());
    (void)pending->setSpatialObject(json::Value{{"type", "fence"}, {"id", "F-1"}});
    // The zone is inserted anew under random ids without looking for a stored one, so pending
    // events never share a zone row.
    auto zone = make<MOZoneInfo>(context);
    zone->setZoneInfoIdString(Uuid::random().toString());
    zone->setUniqueIdString(Uuid::random().toString());
    pending->setZoneInfo(zone);
    // Stays null when events_ is zero or negative; the loop below then adds nothing either, and no
    // state row is left without an event.
    std::shared_ptr<MOAppState> state;
    if (events_ > 0) {
      state = make<MOAppState>(context);
      state->setUniqueIdString(Uuid::random().toString());
      state->setBatteryLevel(0.5);
    }
    std::vector<std::shared_ptr<MOTriggerEventAbstract>> events;
    for (int i = 0; i < events_; ++i) {
      auto event = make<MOFenceEntered>(context);
      event->setUniqueIdString(Uuid::random().toString());
      event->setSpatialObjectIdString(Uuid::random().toString());
      // The index serves as the time, so events_ = 3 gives three distinct, rising times 0, 1 and
      // 2, all on the one state row.
      event->setEventTime(Date{static_cast<double>(i)});
      event->setAppState(state);
      events.push_back(std::move(event));
    }
    pending->addTriggerEvents(events);
    return pending;
  }

 private:
  // Throws through value() if the insert fails, and gives null if the inserted object is not a T,
  // so T must be the class registered for its kEntityName.
  template <class T>
  static std::shared_ptr<T> make(ObjectContext& context) {
    return std::dynamic_pointer_cast<T>(context.insertNewObject(T::kEntityName).value());
  }

  Uuid chainId_;
  int events_;
};

}  // namespace zanthe
