// The store queries of DataController: disabled zones, zones just triggered, the SDK
// configuration and stale rows.

// GCC 12 at -O3 takes the inactive member of a std::expected passed through these completions
// for uninitialized (a false positive of its flow analysis).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/objectstore/FetchHelpers.hpp"
#include "core/logging/QLLogMsg.hpp"
#include "persistence/DataController.hpp"
#include "persistence/DataControllerError.hpp"

namespace zanthe {
namespace {

// Passed by both the getter and the remover of stale pending events, so a missing template is
// logged with the same text from either path.
constexpr const char* kStalePendingEventsRequestFailed =
    "Failed to create 'getStalePendingEvents' fetch request";
constexpr const char* kStaleNotificationsRequestFailed =
    "Failed to create 'getStaleNotifications' fetch request";

template <class T>
std::shared_ptr<T> firstOf(const std::vector<std::shared_ptr<T>>& rows) {
  // An empty list gives a null pointer, which the single-row getters pass on as success with no
  // row, distinct from an error.
  return rows.empty() ? nullptr : rows.front();
}

// The rows whose `zoneId` reads as the UUID `zoneId` (any letter case), in zoneId order. A row
// without an id, or with text that is no UUID, belongs to no zone.
template <class T>
std::vector<std::shared_ptr<T>> rowsOfZone(const std::vector<std::shared_ptr<T>>& rows,
                                           const Uuid& zoneId) {
  std::vector<std::shared_ptr<T>> matching;
  for (const auto& row : rows) {
    if (auto id = Uuid::fromString(row->zoneId().value_or("")); id && *id == zoneId) {
      matching.push_back(row);
    }
  }
  // Sorting makes firstOf give the same row each time when a zone has several. The order is that
  // of the stored text, not of the UUID value, so an id starting with "A" comes before one
  // starting with "a".
  std::ranges::sort(matching, {}, [](const auto& row) { return row->zoneId().value_or(""); });
  return matching;
}

// The steps below run inline inside one background task, so that no other operation's task can
// come between a check for a row and the write that depends on it.

// The rows of `request` as T, read now. A failed fetch is logged as the queued fetch logs it.
template <class T>
std::expected<std::vector<std::shared_ptr<T>>, Error> fetchNow(ObjectContext& context,
                                                              const FetchRequest& request) {
  auto objects = context.execute(request);
  if (!objects) {
    managedObjectLogger().critical(std::string(kFailedToFetchMessage), objects.error());
    return std::unexpected(std::move(objects.error()));
  }
  // When castAll gives no value the result is an empty list, not an error, so the callers go on as
  // if the store held no such rows.
  return internal::castAll<T>(*objects).value_or(std::vector<std::shared_ptr<T>>{});
}

// Saves now when there is something to save; a failure is logged with `failureMessage`.
std::expected<void, Error> saveNow(ObjectContext& context, std::string_view failureMessage) {
  // No pending change counts as success. This is how a removal that matched no row completes
  // without a save.
  if (!context.hasChanges()) return {};
  auto saved = context.save();
  if (!saved) managedObjectLogger().critical(std::string(failureMessage), saved.error());
  return saved;
}

// Marks every row first and saves once, so the deletions share one save and one result. An empty
// list adds no change to the context.
template <class T>
std::expected<void, Error> deleteNow(ObjectContext& context,
                                     const std::vector<std::shared_ptr<T>>& rows) {
  for (const auto& row : rows) context.deleteObject(row);
  return saveNow(context, kFailedToDeleteMessage);
}

// A new row of T filled from `source`, saved now.
template <class T, class Source>
requires ManagedObjectGenerator<T, Source>
std::expected<void, Error> insertNow(ObjectContext& context, const Source& source) {
  // The new object comes back as the general row type, hence the cast to T below. The row must be
  // filled before saveNow, which writes whatever the context holds at that moment.
  auto object = context.insertNewObject(T::kEntityName);
  if (!object) {
    managedObjectLogger().critical(std::string(kFailedToSaveMessage), object.error());
    return std::unexpected(std::move(object.error()));
  }
  if (auto row = std::dynamic_pointer_cast<T>(*object)) row->generate(source);
  return saveNow(context, kFailedToSaveMessage);
}

}  // namespace

std::string_view toString(SDKConfigurationReadStatus status) {
  switch (status) {
    case SDKConfigurationReadStatus::stored:
      return "stored";
    case SDKConfigurationReadStatus::absent:
      return "absent";
    case SDKConfigurationReadStatus::timedOut:
      return "timedOut";
    case SDKConfigurationReadStatus::failed:
      return "failed";
  }
  return "failed";
}

// This template is defined here and not in the header, which works because its uses are all in
// this source file. A use from another source file would not link without an explicit
// instantiation.
template <class T>
void DataController::fetchAll(std::shared_ptr<ObjectContext> context, FetchRequest request,
                              Completion<std::vector<std::shared_ptr<T>>> completion) {
  performFetchRequests<T>(std::move(context), {std::move(request)}, std::move(completion));
}

std::expected<FetchRequest, Error> DataController::getFetchRequest(std::string_view name,
                                                                   const std::string& key,
                                                                   const Uuid& id) const {
  // The same key serves twice: as the name of the template variable that receives the id, and
  // below as the attribute to sort by.
  auto request = ObjectModel::shared().fetchRequestFromTemplate(name, {{key, id}});
  if (!request) return request;
  request->sortDescriptors = {SortDescriptor{.key = key, .ascending = true}};
  return request;
}

// Disabled zones.

void DataController::insertDisabledZone(const Uuid& zoneId, Completion<void> completion) {
  // The check and the insert share one task, so two calls for the same zone leave one row: the
  // second finds the row of the first and completes with success.
  persistentContainer()->performBackgroundTask(
      [this, zoneId, completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        auto rows = fetchNow<DisabledZone>(*context, DisabledZone::getAllDisabledZones());
        if (!rows) return completion(std::unexpected(rows.error()));
        if (!rowsOfZone(*rows, zoneId).empty()) return completion({});  // disabled already
        completion(insertNow<DisabledZone>(*context, zoneId));
      });
}

void DataController::getAllDisabledZones(
    Completion<std::vector<std::shared_ptr<DisabledZone>>> completion) {
  // Moves to a background task and then calls the overload that takes a context. The completion is
  // passed as a copy, since the captures of a non-mutable lambda are const.
  persistentContainer()->performBackgroundTask(
      [this, completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        getAllDisabledZones(std::move(context), completion);
      });
}

void DataController::getAllDisabledZones(
    std::shared_ptr<ObjectContext> context,
    Completion<std::vector<std::shared_ptr<DisabledZone>>> completion) {
  fetchAll<DisabledZone>(std::move(context), DisabledZone::getAllDisabledZones(),
                         std::move(completion));
}

void DataController::getDisabledZone(const Uuid& zoneId, std::shared_ptr<ObjectContext> context,
                                     Completion<std::shared_ptr<DisabledZone>> completion) {
  fetchAll<DisabledZone>(std::move(context), DisabledZone::getAllDisabledZones(),
                         [zoneId, completion = std::move(completion)](auto rows) {
                           if (!rows) return completion(std::unexpected(rows.error()));
                           // Gives null when the zone is not disabled, and the first row in text
                           // order when it has several.
                           completion(firstOf(rowsOfZone(*rows, zoneId)));
                         });
}

void DataController::removeDisabledZone(const Uuid& zoneId, Completion<void> completion) {
  persistentContainer()->performBackgroundTask(
      [zoneId, completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        auto rows = fetchNow<DisabledZone>(*context, DisabledZone::getAllDisabledZones());
        if (!rows) return completion(std::unexpected(rows.error()));
        // Deletes every matching row, including those whose ids differ only in letter case. If
        // none matches, deleteNow has nothing to save and the completion gets success.
        completion(deleteNow(*context, rowsOfZone(*rows, zoneId)));
      });
}

// The answer describes the store at the time of this read. Another task may change it before the
// caller acts, so insertDisabledZone makes its own check and does not rely on this one.
void DataController::containsDisabledZone(const Uuid& zoneId, Completion<bool> completion) {
  getAllDisabledZones([zoneId, completion = std::move(completion)](auto rows) {
    if (!rows) return completion(std::unexpected(rows.error()));
    completion(!rowsOfZone(*rows, zoneId).empty());
  });
}

// SDK configuration.

void DataController::getSDKConfigurationIn(
    std::shared_ptr<ObjectContext> context,
    Completion<std::shared_ptr<SDKConfigurationObject>> completion) {
  fetchAll<SDKConfigurationObject>(std::move(context), SDKConfigurationObject::fetchRequest(),
                                   [completion = std::move(completion)](auto rows) {
                                     if (!rows) return completion(std::unexpected(rows.error()));
                                     completion(firstOf(*rows));
                                   });
}

void DataController::getSDKConfiguration(Completion<ZantheSDKConfiguration> completion) {
  persistentContainer()->performBackgroundTask(
      [this, completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        getSDKConfigurationIn(std::move(context), [completion](auto row) {
          if (!row) return completion(std::unexpected(row.error()));
          // The record is read from the row inside the task, so the caller receives a plain
          // configuration and no managed object. A missing row is passed on as nullopt and ends as
          // a configuration, not as an error.
          completion(ZantheSDKConfiguration::fromManagedObject(
              *row ? std::optional<SDKConfiguration>((*row)->record()) : std::nullopt));
        });
      });
}

// Keeps the table at one row at most: the first row is overwritten if there is one, and a row is
// inserted only into an empty table. Both happen in the task that did the look-up, so two saves
// cannot both find the table empty and insert.
void DataController::save(const ZantheSDKConfiguration& configuration,
                          Completion<void> completion) {
  persistentContainer()->performBackgroundTask(
      [this, configuration,
       completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        auto rows =
            fetchNow<SDKConfigurationObject>(*context, SDKConfigurationObject::fetchRequest());
        if (!rows) return completion(std::unexpected(rows.error()));
        if (rows->empty()) {
          return completion(insertNow<SDKConfigurationObject>(*context, configuration));
        }
        rows->front()->generate(configuration);
        if (auto saved = saveNow(*context, kFailedToSaveMessage); !saved) return completion(saved);
        // The completion follows a read of what was saved.
        getSDKConfiguration([completion](auto) { completion({}); });
      });
}

void DataController::removeSDKConfiguration(Completion<void> completion) {
  persistentContainer()->performBackgroundTask(
      [completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        auto rows =
            fetchNow<SDKConfigurationObject>(*context, SDKConfigurationObject::fetchRequest());
        if (!rows) return completion(std::unexpected(rows.error()));
        if (rows->empty()) return completion({});
        // Deleting the first row is enough because save() never adds a second one.
        completion(deleteNow(*context, std::vector{rows->front()}));
      });
}

SDKConfigurationRead DataController::getSDKConfigurationSync() {
  // Three outcomes are nested in the answer: an empty outer optional means nothing has arrived
  // yet, an error means the read failed, and an empty inner optional means the read worked but
  // found no row.
  struct Slot {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<std::expected<std::optional<SDKConfiguration>, Error>> answer;
  };
  // Shared ownership is needed because the caller may time out and return while the task is still
  // queued. The late task then writes into a slot it keeps alive, not into a stack frame that is
  // gone.
  auto slot = std::make_shared<Slot>();
  const auto deliver = [slot](std::expected<std::shared_ptr<SDKConfigurationObject>, Error> row) {
    std::lock_guard lock(slot->mutex);
    if (!row) {
      slot->answer = std::unexpected(std::move(row.error()));
    } else {
      // The record is taken out here, in the code that runs with the row's context, so the waiting
      // thread never touches a managed object.
      slot->answer = *row ? std::optional<SDKConfiguration>((*row)->record()) : std::nullopt;
    }
    slot->arrived.notify_all();
  };
  auto container = persistentContainer();
  // The queue is serial, so a task queued from its own thread could not start until this function
  // returned, and the wait would always run to its timeout.
  if (container->queue()->isCurrent()) {
    // Already on the store's queue: read inline instead of waiting for ourselves.
    auto context = container->newBackgroundContext();
    auto rows = context->execute(SDKConfigurationObject::fetchRequest());
    if (!rows) {
      deliver(std::unexpected(rows.error()));
    } else {
      deliver(rows->empty() ? nullptr
                            : std::dynamic_pointer_cast<SDKConfigurationObject>(rows->front()));
    }
  } else {
    // The task uses this and may run after the wait below has given up, so the controller must
    // still exist then.
    container->performBackgroundTask([this, deliver](std::shared_ptr<ObjectContext> context) {
      getSDKConfigurationIn(std::move(context), deliver);
    });
  }

  std::optional<std::expected<std::optional<SDKConfiguration>, Error>> answer;
  {
    std::unique_lock lock(slot->mutex);
    // The predicate is tested before the first wait, so an answer that is already there, as on the
    // inline path, returns at once. It also guards against wake-ups without an answer.
    slot->arrived.wait_for(lock, std::chrono::duration<double>(options_.syncReadTimeoutSeconds),
                           [&] { return slot->answer.has_value(); });
    answer = slot->answer;  // a later answer is dropped
  }
  if (auto log = QLLogMsg::sharedLogMsg()) {
    // The text tells only whether an answer came in time; the returned status separates a failed
    // read from a value.
    log->output(0, kSyncReadFunction, kSyncReadLine,
                std::string(kSyncReadMessage) + (answer ? "success" : "timedOut"));
  }
  // The order of these checks matters: the answer may be dereferenced only once it is known to
  // exist, and its value read only once it is known not to be an error. A timeout and a failure
  // both return the default configuration with the ql engine.
  if (!answer) {
    return {ZantheSDKConfiguration(TriggerEngine::ql), SDKConfigurationReadStatus::timedOut, {}};
  }
  if (!*answer) {
    return {ZantheSDKConfiguration(TriggerEngine::ql), SDKConfigurationReadStatus::failed,
            answer->error()};
  }
  const bool stored = answer->value().has_value();
  return {ZantheSDKConfiguration::fromManagedObject(answer->value()),
          stored ? SDKConfigurationReadStatus::stored : SDKConfigurationReadStatus::absent,
          {}};
}

// Zones just triggered.

void DataController::getAllZonesJustTriggered(
    Completion<std::vector<std::shared_ptr<ZoneJustTriggered>>> completion) {
  persistentContainer()->performBackgroundTask(
      [this, completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        fetchAll<ZoneJustTriggered>(std::move(context),
                                    ZoneJustTriggered::getAllZonesJustTriggered(), completion);
      });
}

// No check for an existing row is made, unlike for disabled zones, so a zone triggered twice has
// two rows. That is why removal by id deletes all matches.
void DataController::insert(const QLZoneJustTriggered& zoneJustTriggered,
                            Completion<void> completion) {
  persistentContainer()->performBackgroundTask(
      [zoneJustTriggered,
       completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        completion(insertNow<ZoneJustTriggered>(*context, zoneJustTriggered));
      });
}

void DataController::clearAllZonesJustTriggered(Completion<void> completion) {
  persistentContainer()->performBackgroundTask(
      [completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        auto rows =
            fetchNow<ZoneJustTriggered>(*context, ZoneJustTriggered::getAllZonesJustTriggered());
        if (!rows) return completion(std::unexpected(rows.error()));
        completion(deleteNow(*context, *rows));
      });
}

void DataController::getZoneJustTriggered(
    const Uuid& zoneId, std::shared_ptr<ObjectContext> context,
    Completion<std::shared_ptr<ZoneJustTriggered>> completion) {
  fetchAll<ZoneJustTriggered>(std::move(context), ZoneJustTriggered::getAllZonesJustTriggered(),
                              [zoneId, completion = std::move(completion)](auto rows) {
                                if (!rows) return completion(std::unexpected(rows.error()));
                                // With several rows for the zone, the first in text order is
                                // given, which need not be the latest one inserted.
                                completion(firstOf(rowsOfZone(*rows, zoneId)));
                              });
}

void DataController::removeZoneJustTriggered(const Uuid& zoneId, Completion<void> completion) {
  persistentContainer()->performBackgroundTask(
      [zoneId, completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        auto rows =
            fetchNow<ZoneJustTriggered>(*context, ZoneJustTriggered::getAllZonesJustTriggered());
        if (!rows) return completion(std::unexpected(rows.error()));
        completion(deleteNow(*context, rowsOfZone(*rows, zoneId)));
      });
}

// Stale rows.

Date DataController::staleDate() const {
  // The clock is read once, so both return paths below start from the same instant.
  const Date now = options_.clock->now();
  const double unix = now.unixTime();
  // mktime works in whole seconds, so the fraction is set aside and added back at the end: 1000.75
  // splits into 1000 and 0.75.
  const auto whole = static_cast<std::time_t>(unix);
  const double fraction = unix - static_cast<double>(whole);
  std::tm local{};
  localtime_r(&whole, &local);
  // The day may fall to zero or below, and mktime normalizes it: with 7 days, 3 March becomes day
  // -4 of March, which is 24 February in a year that is not a leap year.
  local.tm_mday -= ZantheSDKConstants::defaultDaysToRetentNotification();
  local.tm_isdst = -1;  // let the calendar decide: same wall-clock time across a DST change
  const std::time_t moved = std::mktime(&local);
  // mktime returns -1 when it cannot represent the time. The fallback subtracts days of fixed
  // length, 7 * 86400 = 604800 seconds, and so ignores DST changes.
  if (moved == static_cast<std::time_t>(-1)) {
    return now.adding(-86400.0 * ZantheSDKConstants::defaultDaysToRetentNotification());
  }
  return Date::fromUnixTime(static_cast<double>(moved) + fraction);
}

// The cutoff is computed anew for each request. A missing template is logged here, so the callers
// just pass the error on.
std::expected<FetchRequest, Error> DataController::staleRowsRequest(
    std::string_view templateName, const char* failureMessage) const {
  auto request =
      ObjectModel::shared().fetchRequestFromTemplate(templateName, {{"staleDate", staleDate()}});
  if (!request) logger_->error(failureMessage);
  return request;
}

void DataController::getStalePendingEvents(
    std::shared_ptr<ObjectContext> context,
    Completion<std::vector<std::shared_ptr<MOPendingEvent>>> completion) {
  auto request =
      staleRowsRequest(kGetStalePendingEventsTemplate, kStalePendingEventsRequestFailed);
  // Without a request nothing is fetched, and the completion is called with the error before this
  // function returns.
  if (!request) return completion(std::unexpected(request.error()));
  fetchAll<MOPendingEvent>(std::move(context), std::move(*request), std::move(completion));
}

void DataController::getStaleNotifications(
    std::shared_ptr<ObjectContext> context,
    Completion<std::vector<std::shared_ptr<MOTriggerEventNotification>>> completion) {
  auto request =
      staleRowsRequest(kGetStaleNotificationsTemplate, kStaleNotificationsRequestFailed);
  if (!request) return completion(std::unexpected(request.error()));
  fetchAll<MOTriggerEventNotification>(std::move(context), std::move(*request),
                                       std::move(completion));
}

template <class T>
void DataController::removeStaleRows(std::string_view templateName, const char* failureMessage,
                                     Completion<void> completion) {
  // The task keeps templateName as a view and failureMessage as a pointer, not as copies, so both
  // must refer to text that outlives the task. The callers below pass constants.
  persistentContainer()->performBackgroundTask(
      [this, templateName, failureMessage,
       completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        // Built inside the task, so the cutoff is counted from when the task runs, not from when
        // the removal was requested.
        auto request = staleRowsRequest(templateName, failureMessage);
        if (!request) return completion(std::unexpected(request.error()));
        auto rows = fetchNow<T>(*context, *request);
        if (!rows) return completion(std::unexpected(rows.error()));
        completion(deleteNow(*context, *rows));
      });
}

// The row class and the template must belong together, because fetchNow casts the fetched rows to
// that class. Using the getter's template means that the rows removed are chosen by the same rule
// as the rows listed.
void DataController::removeStalePendingEvents(Completion<void> completion) {
  removeStaleRows<MOPendingEvent>(kGetStalePendingEventsTemplate,
                                  kStalePendingEventsRequestFailed, std::move(completion));
}

void DataController::removeStaleNotifications(Completion<void> completion) {
  removeStaleRows<MOTriggerEventNotification>(kGetStaleNotificationsTemplate,
                                              kStaleNotificationsRequestFailed,
                                              std::move(completion));
}

}  // namespace zanthe
