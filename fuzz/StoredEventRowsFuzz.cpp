// Stored trigger-event rows as the store hands them back after a restart: a graph of rows
// (notification, application, zone and device records, events with their application states,
// pending events) whose every attribute holds what the input says, texts that should be JSON or
// UUIDs included, saved to a store on disk and fetched in a fresh context. Property: every row
// rebuilds into its record or fails with an error; nothing escapes, and a rebuilt notification
// describes itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "events/BeaconDetected.hpp"
#include "events/BeaconLost.hpp"
#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "events/PendingEvent.hpp"
#include "events/TriggerEventNotification.hpp"
#include "persistence/model/MOPendingEvent.hpp"
#include "persistence/model/MOTriggerEventNotification.hpp"
#include "persistence/store/SqliteObjectContext.hpp"
#include "persistence/store/SqliteStore.hpp"
#include "platform/Clock.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace {

using namespace zanthe;

// Parents after the rows they point to, so that a relation can name a row made before it.
const char* const kEntities[] = {"AppInfo",     "ZoneInfo",   "DeviceInfo",    "AppState",
                                 "FenceEntered", "FenceExited", "BeaconDetected", "BeaconLost",
                                 "TriggerEventNotification",    "PendingEvent"};

struct Store {
  Store() { slot->store = SqliteStore::open(directory.path() / "rows.sqlite").value(); }
  std::unique_ptr<SqliteObjectContext> context() const {
    return std::make_unique<SqliteObjectContext>(slot, queue, Clock::system());
  }
  TemporaryDirectory directory;
  std::shared_ptr<StoreSlot> slot = std::make_shared<StoreSlot>();
  std::shared_ptr<Executor> queue = std::make_shared<ImmediateExecutor>();
};

AttributeValue valueFor(AttributeKind kind, FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return AttributeValue{};
  switch (kind) {
    case AttributeKind::string:
    case AttributeKind::transformable:
      return input.ConsumeRandomLengthString(200);
    case AttributeKind::date:
      return Date{input.ConsumeFloatingPoint<double>()};
    case AttributeKind::integer16:
      return static_cast<std::int64_t>(input.ConsumeIntegral<std::int16_t>());
    case AttributeKind::decimal:
    case AttributeKind::floatingPoint:
    case AttributeKind::doublePrecision:
      return input.ConsumeFloatingPoint<double>();
  }
  return AttributeValue{};
}

void fill(ObjectContext& context, FuzzedDataProvider& input) {
  std::map<std::string, std::vector<std::shared_ptr<StoredObject>>, std::less<>> made;
  for (const char* entity : kEntities) {
    const int count = input.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < count; ++i) {
      auto inserted = context.insertNewObject(entity);
      if (!inserted) continue;
      auto row = std::static_pointer_cast<StoredObject>(*inserted);
      for (const auto& attribute : row->entity().attributes) {
        row->setAttributeValue(attribute.name, valueFor(attribute.kind, input));
      }
      for (const auto& relation : row->entity().toOne) {
        const auto& targets = made[std::string(relation.target)];
        if (!targets.empty() && input.ConsumeBool()) {
          row->setToOne(relation.name,
                        targets[input.ConsumeIntegralInRange<std::size_t>(0, targets.size() - 1)]);
        }
      }
      for (const auto& relation : row->entity().toMany) {
        std::vector<std::shared_ptr<StoredObject>> events;
        for (const char* kind : {"FenceEntered", "FenceExited", "BeaconDetected", "BeaconLost"}) {
          for (const auto& event : made[kind]) {
            if (input.ConsumeBool()) events.push_back(event);
          }
        }
        if (!events.empty()) row->addToMany(relation.name, events);
      }
      made[entity].push_back(row);
    }
  }
}

template <class Record, class Row>
void rebuildAll(ObjectContext& context, const char* entity) {
  auto rows = context.execute(FetchRequest{.entityName = entity});
  if (!rows) return;
  for (const auto& object : *rows) {
    if (const auto row = std::dynamic_pointer_cast<Row>(object)) {
      auto record = Record::fromManagedObject(*row);
      if (record) (void)(*record)->summary();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Store store;
  FuzzedDataProvider input(data, size);
  {
    auto context = store.context();
    fill(*context, input);
    if (!context->save()) return 0;
  }
  auto context = store.context();
  rebuildAll<TriggerEventNotification, MOTriggerEventNotification>(*context,
                                                                   "TriggerEventNotification");
  rebuildAll<PendingEvent, MOPendingEvent>(*context, "PendingEvent");
  rebuildAll<FenceEntered, MOFenceEntered>(*context, "FenceEntered");
  rebuildAll<FenceExited, MOFenceExited>(*context, "FenceExited");
  rebuildAll<BeaconDetected, MOBeaconDetected>(*context, "BeaconDetected");
  rebuildAll<BeaconLost, MOBeaconLost>(*context, "BeaconLost");
  // Empty the store for the next input.
  for (const char* entity : kEntities) {
    if (auto rows = context->execute(FetchRequest{.entityName = entity})) {
      for (const auto& row : *rows) context->deleteObject(row);
    }
  }
  (void)context->save();
  return 0;
}
