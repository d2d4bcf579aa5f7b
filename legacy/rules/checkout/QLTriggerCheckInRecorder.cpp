/*
 * Turns check-ins and check-outs of the older layer into trigger events, rows and notifications.
 * Fence and beacon calls run through the same private templates, where overloads of archiveOf and
 * entryFor choose the form for each kind. A check-in's entry event is cached under its check-in
 * id, reused by storing and posting, and dropped at check-out. After a restart, reading the stored
 * rows fills that cache again, so it should come before the check-outs of restored check-ins.
 * Storing and reading block the calling thread until the store answers.
 */
#include "legacy/rules/checkout/QLTriggerCheckInRecorder.hpp"

#include <cstdint>
#include <future>

#include "core/logging/QLLogMsg.hpp"
#include "events/BeaconDetected.hpp"
#include "events/BeaconLost.hpp"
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

constexpr const char* kBeaconType = "beacon";

// What a restart needs to rebuild the check-in of the older layer. Fence records are of type
// "fence" (or, written before beacons were stored, of none); beacon records of type "beacon".
json::Value archiveOf(const QLPendingCheckIn& pending) {
  // The keys written here are read back by checkInFrom, so a renamed key would lose its value for
  // rows already stored. The zone's name is not among them; it comes back from the event's zone
  // info.
  json::Value archive{{"type", "fence"},
                      {"id", pending.fenceId()},
                      {"name", pending.fenceName()},
                      {"zoneId", pending.zoneId}};
  if (!pending.fence) return archive;
  archive["accuracy"] = pending.fence->accuracy();
  // Only a circle is archived. A fence with another geometry, or none, is stored without the key
  // and comes back with a null geometry.
  if (const auto* circle = dynamic_cast<const QLCircle*>(pending.fence->geometry().get())) {
    archive["circle"] = {{"latitude", circle->center().latitude()},
                         {"longitude", circle->center().longitude()},
                         {"radius", circle->radius()}};
  }
  return archive;
}

json::Value archiveOf(const QLPendingBeaconCheckIn& pending) {
  // The proximity is kept as its raw number, so beaconCheckInFrom gets back the same value without
  // a mapping.
  json::Value archive{{"type", kBeaconType},
                      {"id", pending.beaconId()},
                      {"name", pending.beaconName()},
                      {"zoneId", pending.zoneId},
                      {"proximity", pending.proximity}};
  if (!pending.beacon) return archive;
  archive["uuid"] = pending.beacon->uuid();
  archive["major"] = pending.beacon->major();
  archive["minor"] = pending.beacon->minor();
  return archive;
}

// Gives nothing when the archive is no object, the key is absent or its value is not a string.
// Callers decide whether that is an error, as for "id", or an empty text, as for "name".
std::optional<std::string> textOf(const json::Value& archive, const char* key) {
  if (!archive.is_object() || !archive.contains(key) || !archive[key].is_string()) {
    return std::nullopt;
  }
  return archive[key].get<std::string>();
}

// Reads 0 for a missing or non-integer value, so a damaged major, minor or proximity does not stop
// a beacon from being restored.
std::int64_t integerOf(const json::Value& archive, const char* key) {
  return archive.is_object() && archive.contains(key) && archive[key].is_number_integer()
             ? archive[key].get<std::int64_t>()
             : 0;
}

// A record with no type compares unequal and so counts as a fence, which keeps the older untyped
// rows readable.
bool isBeaconRecord(const PendingEvent& event) {
  return textOf(event.spatialObject(), "type") == kBeaconType;
}

// Takes the last location of the last trigger event. An event list that is empty, ends in a null
// pointer or ends in an event without locations gives nothing.
std::optional<Location> lastLocationOf(const PendingEvent& event) {
  if (event.triggerEvents().empty() || !event.triggerEvents().back() ||
      event.triggerEvents().back()->locations().empty()) {
    return std::nullopt;
  }
  return event.triggerEvents().back()->locations().back();
}

// Only a missing id is an error; other absent fields fall back to empty text or 0. The check-in id
// is the text of the row's chain id, the reverse of pendingEventFor, which parses the check-in id
// into the chain.
std::expected<QLPendingBeaconCheckIn, Error> beaconCheckInFrom(const PendingEvent& event) {
  const json::Value& archive = event.spatialObject();
  const auto id = textOf(archive, "id");
  if (!id) {
    return std::unexpected(recorderError(QLTriggerCheckInRecorder::unreadableSpatialObject,
                                         "the pending event names no beacon"));
  }
  return QLPendingBeaconCheckIn{
      .checkInId = event.triggerChainId().toString(),
      .beacon = std::make_shared<QLBeacon>(
          *id, textOf(archive, "name").value_or(""), textOf(archive, "uuid").value_or(""),
          integerOf(archive, "major"), integerOf(archive, "minor")),
      .zoneId = textOf(archive, "zoneId").value_or(""),
      .zoneName = event.zoneInfo() ? event.zoneInfo()->name() : std::string(),
      .entryTimestamp = event.entryTimestamp(),
      .proximity = integerOf(archive, "proximity"),
      .lastLocation = lastLocationOf(event)};
}

std::expected<QLPendingCheckIn, Error> checkInFrom(const PendingEvent& event) {
  const json::Value& archive = event.spatialObject();
  const auto text = [&](const char* key) { return textOf(archive, key); };
  const auto id = text("id");
  if (!id) {
    return std::unexpected(recorderError(QLTriggerCheckInRecorder::unreadableSpatialObject,
                                         "the pending event names no fence"));
  }
  // The archive is known to be an object here, because textOf found an id in it.
  const int accuracy = archive.contains("accuracy") && archive["accuracy"].is_number_integer()
                           ? archive["accuracy"].get<int>()
                           : 0;
  std::shared_ptr<const QLGeometry> geometry;
  if (archive.contains("circle") && archive["circle"].is_object()) {
    const auto& circle = archive["circle"];
    const auto number = [&](const char* key) {
      return circle.contains(key) && circle[key].is_number() ? circle[key].get<double>() : 0.0;
    };
    // The point takes longitude first, although the archive lists latitude first; swapping them
    // would move the fence. A coordinate or radius that is missing or not a number becomes 0.0.
    geometry = std::make_shared<QLCircle>(QLPoint(number("longitude"), number("latitude")),
                                          number("radius"));
  }
  QLPendingCheckIn pending{.checkInId = event.triggerChainId().toString(),
                           .fence = std::make_shared<QLRuleFence>(*id, text("name").value_or(""),
                                                                  accuracy, std::move(geometry)),
                           .zoneId = text("zoneId").value_or(""),
                           .zoneName = event.zoneInfo() ? event.zoneInfo()->name() : std::string(),
                           .entryTimestamp = event.entryTimestamp(),
                           .lastLocation = lastLocationOf(event)};
  return pending;
}

// FNV-1a: each byte is mixed in by exclusive-or before the multiplication, which wraps modulo
// 2^64. Reading the text as unsigned char keeps bytes from 0x80 up from being sign-extended, so
// the result does not depend on the platform's char. An empty text returns the seed itself.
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
  // The second hash is seeded from the first, so the two halves differ though they cover the same
  // text. These constants fix the UUID of every non-UUID identifier; changing one would break the
  // match with rows and events already stored.
  const std::uint64_t high = fnv1a(id, 0xcbf29ce484222325ULL);
  const std::uint64_t low = fnv1a(id, high ^ 0x9e3779b97f4a7c15ULL);
  Uuid::Bytes bytes{};
  for (int i = 0; i < 8; ++i) {
    // Writes the highest byte first: i = 0 shifts by 56 and i = 7 by 0, so the order does not
    // depend on the machine's endianness.
    bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  }
  // Keeps the low four bits and sets the high four to 8, so 0xAB becomes 0x8B. In byte 8 the low
  // six bits stay, so 0xFF becomes 0xBF. Six bits of the hash are lost in all.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x80);  // version 8: made by us
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // the standard variant
  return Uuid(bytes);
}

std::shared_ptr<TriggerEvent> QLTriggerCheckInRecorder::entryFor(const QLPendingCheckIn& pending) {
  std::scoped_lock lock(mutex_);
  // Creates an empty slot for a new id, filled below under the same lock, so two threads asking
  // for one check-in get the same event. The appState callback runs with the mutex held and must
  // not call back into this recorder in a way that takes it again.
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

std::shared_ptr<TriggerEvent> QLTriggerCheckInRecorder::entryFor(
    const QLPendingBeaconCheckIn& pending) {
  std::scoped_lock lock(mutex_);
  // Beacons share this map with fences, so a check-in id must be unique across both kinds; a
  // reused id would return the other kind's event.
  auto& entry = entries_[pending.checkInId];
  if (!entry) {
    std::vector<Location> locations;
    if (pending.lastLocation) locations.push_back(*pending.lastLocation);
    entry = std::make_shared<BeaconDetected>(
        uuidForIdentifier(pending.beaconId()), pending.beaconName(), pending.entryTimestamp,
        std::move(locations), static_cast<Proximity>(pending.proximity), TriggerEngine::ql,
        settings_.appState());
  }
  return entry;
}

std::shared_ptr<ZoneInfo> QLTriggerCheckInRecorder::zoneFor(const std::string& zoneId,
                                                            const std::string& zoneName) {
  // The zone's UUID is stable for its identifier, but the last argument is new on each call, so
  // two calls for one zone do not give identical objects.
  return std::make_shared<ZoneInfo>(uuidForIdentifier(zoneId), zoneName,
                                    std::map<std::string, std::string>{}, Uuid::random());
}

template <class Pending>
std::expected<std::shared_ptr<PendingEvent>, Error> QLTriggerCheckInRecorder::pendingEventFor(
    const Pending& pending) {
  // Parsed before entryFor is called, so a malformed id leaves no entry behind in the cache.
  const auto chain = Uuid::fromString(pending.checkInId);
  if (!chain) {
    return std::unexpected(
        recorderError(malformedCheckInId, "the check-in id is not a UUID: " + pending.checkInId));
  }
  return PendingEvent::make(*chain, {entryFor(pending)}, archiveOf(pending),
                            zoneFor(pending.zoneId, pending.zoneName));
}

template <class Pending>
std::expected<void, Error> QLTriggerCheckInRecorder::store(
    const Pending& pending, std::shared_ptr<const TriggerEventNotification> entry) {
  auto event = pendingEventFor(pending);
  if (!event) return std::unexpected(event.error());
  RecordList records{*event};
  if (entry) records.push_back(std::move(entry));
  std::promise<std::expected<void, Error>> saved;
  // The callback refers to a local promise, which works because this thread waits for the result
  // before leaving. Both records go in one insert, so the pending row and its entry notification
  // are saved together.
  store_.insert(std::move(records),
                [&saved](std::expected<void, Error> done) { saved.set_value(done); });
  return saved.get_future().get();
}

// Returns one result per matching row, so good check-ins and errors can stand side by side. A
// failed fetch gives a single error, and an empty store an empty list.
template <class Pending, class Rebuild>
std::vector<std::expected<Pending, Error>> QLTriggerCheckInRecorder::stored(bool beacons,
                                                                            Rebuild rebuild) {
  std::promise<std::vector<std::expected<Pending, Error>>> found;
  // Filled inside the callback and read here only after the future is ready, so it needs no lock.
  std::map<std::string, std::shared_ptr<TriggerEvent>> restored;
  // The rows are read on the store's queue, where they live.
  store_.fetchItems(PendingEvent::kEntityName, std::nullopt, [&](auto items) {
    std::vector<std::expected<Pending, Error>> records;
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
        // The kind of an undecodable row is unknown, so its error is reported to the fence side
        // and the beacon side alike.
        records.emplace_back(std::unexpected(event.error()));
        continue;
      }
      // Fence and beacon records are kept apart: each manager restores only its own.
      if (isBeaconRecord(**event) != beacons) continue;
      auto checkIn = rebuild(**event);
      if (checkIn && !(*event)->triggerEvents().empty()) {
        restored[checkIn->checkInId] = (*event)->triggerEvents().front();
      }
      records.push_back(std::move(checkIn));
    }
    found.set_value(std::move(records));
  });
  auto records = found.get_future().get();
  // A restored check-in keeps its stored entry event for its check-out.
  std::scoped_lock lock(mutex_);
  // Merging does not replace an existing key: a check-in already active in this process keeps its
  // own entry event.
  entries_.merge(restored);
  return records;
}

std::map<std::string, std::string> QLTriggerCheckInRecorder::metadata() const {
  // The function wins whenever it is set, even if it returns an empty map.
  return settings_.currentMetadata ? settings_.currentMetadata() : settings_.metadata;
}

namespace {

// The check-in action's own account of its entry post, in the older layer's log.
void logPostOutcome(const std::string& posted, const std::expected<void, Error>& result) {
  const auto log = QLLogMsg::sharedLogMsg();
  if (!log) return;
  constexpr std::string_view kFunction =
      "-[QLZoneCheckInOutAction(Fire) firedByRuleEvaluator:fromRules:]_block_invoke";
  if (result) {
    log->output(0, kFunction, 179,
                "TriggerEventNotification has been posted successfuly.\n" + posted);
  } else {
    log->output(
        2, kFunction, 181,
        "Could not post TriggerEventNotification " + result.error().localizedDescription + ".");
  }
}

}  // namespace

// Returns null for a check-in id that is not a UUID. It shares the entry event with
// pendingEventFor through entryFor, so the notification and the pending row describe the same
// entry.
template <class Pending>
std::shared_ptr<const TriggerEventNotification> QLTriggerCheckInRecorder::entryNotificationFor(
    const Pending& pending) {
  const auto chain = Uuid::fromString(pending.checkInId);
  if (!chain) return nullptr;
  return TriggerEventNotification::make(zoneFor(pending.zoneId, pending.zoneName),
                                        {entryFor(pending)}, NotificationType::entry, *chain,
                                        metadata(), clock_);
}

// Nothing is posted unless the store has committed. With a malformed check-in id the notification
// is null, but store then fails with malformedCheckInId, so the caller still learns of it.
template <class Pending>
std::expected<void, Error> QLTriggerCheckInRecorder::record(const Pending& pending) {
  auto notification = entryNotificationFor(pending);
  if (settings_.commitPoint) settings_.commitPoint(kBeforeCommit);
  auto saved = store(pending, notification);
  if (!saved) return saved;
  if (settings_.commitPoint) settings_.commitPoint(kAfterCommit);
  postStored(std::move(notification));
  return saved;
}

// Posts without storing. A malformed check-in id ends silently in postStored, as there is no
// result to return.
template <class Pending>
void QLTriggerCheckInRecorder::post(const Pending& pending) {
  postStored(entryNotificationFor(pending));
}

void QLTriggerCheckInRecorder::postStored(
    std::shared_ptr<const TriggerEventNotification> notification) {
  if (!notification) return;
  // The summary is taken before the notification is moved away. The callback holds its own copy of
  // the text and not this recorder, so it may run after the recorder is gone.
  const std::string posted = notification->summary();
  manager_->post(std::move(notification), [posted](const std::expected<void, Error>& result) {
    logPostOutcome(posted, result);
  });
}

template <class Pending>
void QLTriggerCheckInRecorder::complete(const Pending& pending,
                                        const std::shared_ptr<TriggerEvent>& exit) {
  // Must come before the erase: it picks up the cached entry event, and erasing first would make
  // entryFor build a new one that differs from the event already stored and posted.
  auto event = pendingEventFor(pending);
  {
    // The lock covers only the erase, so the notification manager is called without it. The entry
    // goes even when the id is malformed and no check-out follows.
    std::scoped_lock lock(mutex_);
    entries_.erase(pending.checkInId);
  }
  if (!event) return;
  manager_->checkout(*event, exit, metadata());
}

std::expected<void, Error> QLTriggerCheckInRecorder::storePendingEvent(
    const QLPendingCheckIn& pending) {
  return store(pending);
}

std::expected<void, Error> QLTriggerCheckInRecorder::storePendingBeaconEvent(
    const QLPendingBeaconCheckIn& pending) {
  return store(pending);
}

std::vector<std::expected<QLPendingCheckIn, Error>>
QLTriggerCheckInRecorder::storedPendingEvents() {
  // The flag selects the rows: false keeps fence records, true in the beacon counterpart keeps
  // beacon records.
  return stored<QLPendingCheckIn>(false, checkInFrom);
}

std::vector<std::expected<QLPendingBeaconCheckIn, Error>>
QLTriggerCheckInRecorder::storedPendingBeaconEvents() {
  return stored<QLPendingBeaconCheckIn>(true, beaconCheckInFrom);
}

void QLTriggerCheckInRecorder::postCheckIn(const QLPendingCheckIn& pending) {
  post(pending);
}

void QLTriggerCheckInRecorder::postBeaconCheckIn(const QLPendingBeaconCheckIn& pending) {
  post(pending);
}

std::expected<void, Error> QLTriggerCheckInRecorder::recordCheckIn(
    const QLPendingCheckIn& pending) {
  return record(pending);
}

std::expected<void, Error> QLTriggerCheckInRecorder::recordBeaconCheckIn(
    const QLPendingBeaconCheckIn& pending) {
  return record(pending);
}

void QLTriggerCheckInRecorder::checkOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) {
  // The exit is dated by the last location of the exit, not by the time of this call; the clock is
  // used only when there are no locations.
  const Date exitTime = exit.locations.empty() ? clock_.now() : exit.locations.back().timestamp;
  complete(pending, std::make_shared<FenceExited>(
                        uuidForIdentifier(exit.spatialObjectId), exit.name, exitTime,
                        exit.locations, exit.dwellTime, exit.distanceAtExit, exit.distanceRequired,
                        TriggerEngine::ql, settings_.appState()));
}

void QLTriggerCheckInRecorder::checkOut(const QLBeaconLost& lost,
                                        const QLPendingBeaconCheckIn& pending) {
  // Dated like a fence exit, but a lost beacon carries no distances.
  const Date exitTime = lost.locations.empty() ? clock_.now() : lost.locations.back().timestamp;
  complete(pending, std::make_shared<BeaconLost>(uuidForIdentifier(lost.spatialObjectId), lost.name,
                                                 exitTime, lost.locations, lost.dwellTime,
                                                 TriggerEngine::ql, settings_.appState()));
}

}  // namespace zanthe
