#include "legacy/rules/checkout/QLTriggerCheckInRecorder.hpp"

#include <cstdint>
#include <future>

#include "events/FenceExited.hpp"
#include "events/PendingEvent.hpp"
#include "events/TriggerEventNotification.hpp"
#include "events/ZoneInfo.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"

namespace zanthe {
namespace {

Error recorderError(int code, std::string text) {
  return Error{QLTriggerCheckInRecorder::kDomain, code, std::move(text)};
}

// What a restart needs to rebuild the check-in of the older layer.
json::Value archiveOf(const QLPendingCheckIn& pending) {
  json::Value archive{{"type", "fence"},
                      {"id", pending.fenceId()},
                      {"name", pending.fenceName()},
                      {"zoneId", pending.zoneId}};
  if (!pending.fence) return archive;
  archive["accuracy"] = pending.fence->accuracy();
  if (const auto* circle = dynamic_cast<const QLCircle*>(pending.fence->geometry().get())) {
    archive["circle"] = {{"latitude", circle->center().latitude()},
                         {"longitude", circle->center().longitude()},
                         {"radius", circle->radius()}};
  }
  return archive;
}

std::expected<QLPendingCheckIn, Error> checkInFrom(const PendingEvent& event) {
  const json::Value& archive = event.spatialObject();
  const auto text = [&](const char* key) -> std::optional<std::string> {
    if (!archive.is_object() || !archive.contains(key) || !archive[key].is_string()) {
      return std::nullopt;
    }
    return archive[key].get<std::string>();
  };
  const auto id = text("id");
  if (!id) {
    return std::unexpected(recorderError(QLTriggerCheckInRecorder::unreadableSpatialObject,
                                         "the pending event names no fence"));
  }
  const int accuracy = archive.contains("accuracy") && archive["accuracy"].is_number_integer()
                           ? archive["accuracy"].get<int>()
                           : 0;
  std::shared_ptr<const QLGeometry> geometry;
  if (archive.contains("circle") && archive["circle"].is_object()) {
    const auto& circle = archive["circle"];
    const auto number = [&](const char* key) {
      return circle.contains(key) && circle[key].is_number() ? circle[key].get<double>() : 0.0;
    };
    geometry = std::make_shared<QLCircle>(QLPoint(number("longitude"), number("latitude")),
                                          number("radius"));
  }
  QLPendingCheckIn pending{.checkInId = event.triggerChainId().toString(),
                           .fence = std::make_shared<QLRuleFence>(*id, text("name").value_or(""),
                                                                  accuracy, std::move(geometry)),
                           .zoneId = text("zoneId").value_or(""),
                           .zoneName = event.zoneInfo() ? event.zoneInfo()->name() : std::string(),
                           .entryTimestamp = event.entryTimestamp(),
                           .lastLocation = std::nullopt};
  if (!event.triggerEvents().empty() && event.triggerEvents().back() &&
      !event.triggerEvents().back()->locations().empty()) {
    pending.lastLocation = event.triggerEvents().back()->locations().back();
  }
  return pending;
}

std::uint64_t fnv1a(const std::string& text, std::uint64_t seed) {
  std::uint64_t hash = seed;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

QLTriggerCheckInRecorder::QLTriggerCheckInRecorder(
    std::shared_ptr<TriggerNotificationManager> manager, DataController& store, const Clock& clock,
    Settings settings)
    : manager_(std::move(manager)), store_(store), clock_(clock), settings_(std::move(settings)) {}

QLTriggerCheckInRecorder::QLTriggerCheckInRecorder(
    std::shared_ptr<TriggerNotificationManager> manager, DataController& store, const Clock& clock)
    : QLTriggerCheckInRecorder(std::move(manager), store, clock, Settings{}) {}

Uuid QLTriggerCheckInRecorder::uuidForIdentifier(const std::string& id) {
  if (auto parsed = Uuid::fromString(id)) return *parsed;
  const std::uint64_t high = fnv1a(id, 0xcbf29ce484222325ULL);
  const std::uint64_t low = fnv1a(id, high ^ 0x9e3779b97f4a7c15ULL);
  Uuid::Bytes bytes{};
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x80);  // version 8: made by us
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // the standard variant
  return Uuid(bytes);
}

std::shared_ptr<FenceEntered> QLTriggerCheckInRecorder::entryFor(const QLPendingCheckIn& pending) {
  std::scoped_lock lock(mutex_);
  auto& entry = entries_[pending.checkInId];
  if (!entry) {
    std::vector<Location> locations;
    if (pending.lastLocation) locations.push_back(*pending.lastLocation);
    entry = std::make_shared<FenceEntered>(
        uuidForIdentifier(pending.fenceId()), pending.fenceName(), pending.entryTimestamp,
        std::move(locations), TriggerEngine::ql, settings_.appState());
  }
  return entry;
}

std::expected<std::shared_ptr<PendingEvent>, Error> QLTriggerCheckInRecorder::pendingEventFor(
    const QLPendingCheckIn& pending) {
  const auto chain = Uuid::fromString(pending.checkInId);
  if (!chain) {
    return std::unexpected(
        recorderError(malformedCheckInId, "the check-in id is not a UUID: " + pending.checkInId));
  }
  return PendingEvent::make(
      *chain, {entryFor(pending)}, archiveOf(pending),
      std::make_shared<ZoneInfo>(uuidForIdentifier(pending.zoneId), pending.zoneName,
                                 std::map<std::string, std::string>{}, Uuid::random()));
}

std::expected<void, Error> QLTriggerCheckInRecorder::storePendingEvent(
    const QLPendingCheckIn& pending) {
  auto event = pendingEventFor(pending);
  if (!event) return std::unexpected(event.error());
  std::promise<std::expected<void, Error>> saved;
  store_.insert(*event, [&saved](std::expected<void, Error> done) { saved.set_value(done); });
  return saved.get_future().get();
}

std::vector<std::expected<QLPendingCheckIn, Error>>
QLTriggerCheckInRecorder::storedPendingEvents() {
  std::promise<std::vector<std::expected<QLPendingCheckIn, Error>>> found;
  std::map<std::string, std::shared_ptr<FenceEntered>> restored;
  // The rows are read on the store's queue, where they live.
  store_.fetchItems(PendingEvent::kEntityName, std::nullopt, [&found, &restored](auto items) {
    std::vector<std::expected<QLPendingCheckIn, Error>> records;
    if (!items) {
      records.emplace_back(std::unexpected(items.error()));
      found.set_value(std::move(records));
      return;
    }
    for (const auto& item : *items) {
      const auto* row = std::get_if<std::shared_ptr<ManagedObject>>(&item);
      const auto* typed = row ? dynamic_cast<const MOPendingEvent*>(row->get()) : nullptr;
      if (!typed) continue;
      auto event = PendingEvent::fromManagedObject(*typed);
      if (!event) {
        records.emplace_back(std::unexpected(event.error()));
        continue;
      }
      auto checkIn = checkInFrom(**event);
      if (checkIn) {
        for (const auto& stored : (*event)->triggerEvents()) {
          if (auto entered = std::dynamic_pointer_cast<FenceEntered>(stored)) {
            restored[checkIn->checkInId] = entered;
          }
        }
      }
      records.push_back(std::move(checkIn));
    }
    found.set_value(std::move(records));
  });
  auto records = found.get_future().get();
  // A restored check-in keeps its stored entry event for its check-out.
  std::scoped_lock lock(mutex_);
  entries_.merge(restored);
  return records;
}

void QLTriggerCheckInRecorder::postCheckIn(const QLPendingCheckIn& pending) {
  const auto chain = Uuid::fromString(pending.checkInId);
  if (!chain) return;
  auto zone = std::make_shared<ZoneInfo>(uuidForIdentifier(pending.zoneId), pending.zoneName,
                                         std::map<std::string, std::string>{}, Uuid::random());
  manager_->post(TriggerEventNotification::make(std::move(zone), {entryFor(pending)},
                                                NotificationType::entry, *chain, settings_.metadata,
                                                clock_));
}

void QLTriggerCheckInRecorder::checkOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) {
  auto event = pendingEventFor(pending);
  {
    std::scoped_lock lock(mutex_);
    entries_.erase(pending.checkInId);
  }
  if (!event) return;
  const Date exitTime = exit.locations.empty() ? clock_.now() : exit.locations.back().timestamp;
  auto exited = std::make_shared<FenceExited>(
      uuidForIdentifier(exit.spatialObjectId), exit.name, exitTime, exit.locations, exit.dwellTime,
      exit.distanceAtExit, exit.distanceRequired, TriggerEngine::ql, settings_.appState());
  manager_->checkout(*event, exited, settings_.metadata);
}

}  // namespace zanthe
