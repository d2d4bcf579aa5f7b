// DataController: the persistence service. It owns the persistent container over the one store
// file "QLSQLiteCoreData.sqlite" (in the SDK's "Documents" folder when a store exists there, else
// in its "Application Support" folder; see StoreLocation.hpp), stores and deletes records in
// background contexts, and answers the older layer's store queries (disabled zones, zones just
// triggered, the stored SDK configuration, stale rows).
//
//   DataController& store = DataController::instance();
//   store.insert(pendingEvent, [](std::expected<void, Error> saved) { ... });
//   store.containsDisabledZone(zoneId, [](std::expected<bool, Error> answer) { ... });
//
// Completions run on the store's serial queue (the owner of the connection), never on the
// caller's thread; they must not block on other store work. Every completion is called exactly
// once, with the value or with the error; nothing is reported as a value after a failure.
// The container is built once, on the thread of its first reader (guarded by a mutex). A store
// that fails to load is logged at error level, handed to the error handler, and every later
// operation completes with that error.
// REQUIRES: a controller outlives the operations started on it (the shared one lives for ever).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/context/ZantheSDKConfiguration.hpp"
#include "core/logging/Logger.hpp"
#include "persistence/DataControllerCRUD.hpp"
#include "persistence/model/DisabledZone.hpp"
#include "persistence/model/MOPendingEvent.hpp"
#include "persistence/model/MOTriggerEventNotification.hpp"
#include "persistence/model/SDKConfigurationObject.hpp"
#include "persistence/model/ZoneJustTriggered.hpp"
#include "persistence/store/PersistentContainer.hpp"
#include "platform/Clock.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

// How `getSDKConfigurationSync` came by its answer.
enum class SDKConfigurationReadStatus { stored, absent, timedOut, failed };
std::string_view toString(SDKConfigurationReadStatus status);

struct SDKConfigurationRead {
  // Never absent: the stored one, else the default one (trigger engine ql, default endpoint).
  ZantheSDKConfiguration configuration;
  SDKConfigurationReadStatus status;
  std::optional<Error> error;  // with `failed`
};

class DataController final : public DataControllerCRUD {
 public:
  static constexpr const char* kContainerName = "QLDataModel";
  static constexpr const char* kLogScope = "DataController";
  static constexpr const char* kInsertSucceed = "SDK_DataController_insertSucceed, ";
  static constexpr const char* kInsertFailed = "SDK_DataController_insertFailed, ";
  static constexpr const char* kDeleteSucceed = "SDK_DataController_deleteSucceed, ";
  static constexpr const char* kDeleteFailed = "SDK_DataController_deleteFailed, ";
  static constexpr const char* kLoggerPrefix = "==> ";
  static constexpr const char* kLoadFailedMessage = "Failed to load the persistent store";
  static constexpr const char* kSyncReadFunction = "getSDKConfigurationSync()";
  static constexpr int kSyncReadLine = 102;
  static constexpr const char* kSyncReadMessage = "Finished querying sdkConfiguration with ";
  static constexpr double kSyncReadTimeoutSeconds = 3.0;

  using ErrorHandler = std::function<void(const Error&)>;
  template <class T>
  using Completion = std::function<void(std::expected<T, Error>)>;

  struct Options {
    const Clock* clock = &Clock::system();
    // The bound of the synchronous configuration read.
    double syncReadTimeoutSeconds = kSyncReadTimeoutSeconds;
  };

  // The shared controller, made on first use and kept for the life of the process.
  static DataController& instance();

  DataController();
  explicit DataController(Options options);

  // Called with the error of a failed store load (after it was logged).
  void setErrorHandler(ErrorHandler handler);
  // Built on first read: loads the store from its folder.
  std::shared_ptr<PersistentContainer> persistentContainer();
  // Replaces the container (no load runs).
  void setPersistentContainer(std::shared_ptr<PersistentContainer> container);

  // Record operations. Inserting stores each record's row (found by key, else made); deleting
  // removes the rows found by each record's key (none found is success with nothing saved). Each
  // operation is one write transaction: its look-ups, inserts and deletes commit together.
  void insert(std::shared_ptr<const Persistable> object, RecordCompletion completion) override;
  void insert(RecordList objects, RecordCompletion completion) override;
  void fetchItems(std::string entityName, std::optional<Predicate> predicate,
                  FetchItemsCompletion completion) override;
  void remove(std::shared_ptr<const Persistable> object, RecordCompletion completion) override;
  void remove(RecordList objects, RecordCompletion completion) override;
  // Inserts `insertObjects` and deletes the rows of `removeObjects` in one transaction: both
  // happen or neither does.
  void replace(RecordList insertObjects, RecordList removeObjects, RecordCompletion completion);

  // Disabled zones. Disabling is idempotent; removal removes every row of that zone; identifiers
  // compare as UUID values (any letter case).
  void insertDisabledZone(const Uuid& zoneId, Completion<void> completion);
  void getAllDisabledZones(Completion<std::vector<std::shared_ptr<DisabledZone>>> completion);
  void getAllDisabledZones(std::shared_ptr<ObjectContext> context,
                           Completion<std::vector<std::shared_ptr<DisabledZone>>> completion);
  void removeDisabledZone(const Uuid& zoneId, Completion<void> completion);
  void containsDisabledZone(const Uuid& zoneId, Completion<bool> completion);
  void getDisabledZone(const Uuid& zoneId, std::shared_ptr<ObjectContext> context,
                       Completion<std::shared_ptr<DisabledZone>> completion);

  // The SDK configuration (at most one row).
  void save(const ZantheSDKConfiguration& configuration, Completion<void> completion);
  void getSDKConfiguration(Completion<ZantheSDKConfiguration> completion);
  void getSDKConfigurationIn(std::shared_ptr<ObjectContext> context,
                             Completion<std::shared_ptr<SDKConfigurationObject>> completion);
  // Blocks at most the read bound (3 s); runs inline on the store's queue.
  SDKConfigurationRead getSDKConfigurationSync();
  void removeSDKConfiguration(Completion<void> completion);

  // Zones just triggered; removal by id removes every row of that zone (UUID comparison).
  void getAllZonesJustTriggered(
      Completion<std::vector<std::shared_ptr<ZoneJustTriggered>>> completion);
  void insert(const QLZoneJustTriggered& zoneJustTriggered, Completion<void> completion);
  void clearAllZonesJustTriggered(Completion<void> completion);
  void removeZoneJustTriggered(const Uuid& zoneId, Completion<void> completion);
  void getZoneJustTriggered(const Uuid& zoneId, std::shared_ptr<ObjectContext> context,
                            Completion<std::shared_ptr<ZoneJustTriggered>> completion);

  // Stale rows: pending events and notifications created more than 7 calendar days before now.
  void removeStaleNotifications(Completion<void> completion);
  void getStaleNotifications(
      std::shared_ptr<ObjectContext> context,
      Completion<std::vector<std::shared_ptr<MOTriggerEventNotification>>> completion);
  void removeStalePendingEvents(Completion<void> completion);
  void getStalePendingEvents(std::shared_ptr<ObjectContext> context,
                             Completion<std::vector<std::shared_ptr<MOPendingEvent>>> completion);
  // Now moved back 7 days in the local calendar: the same wall-clock time across a DST change.
  Date staleDate() const;

  // The template's request sorted by `key` ascending; an error for a template the model lacks.
  std::expected<FetchRequest, Error> getFetchRequest(std::string_view name, const std::string& key,
                                                     const Uuid& id) const;

 private:
  void runRecordTask(RecordList insertObjects, RecordList removeObjects,
                     RecordCompletion completion);
  static void logOutcome(Logger& logger, const char* tag, const std::string& detail);
  template <class T>
  void fetchAll(std::shared_ptr<ObjectContext> context, FetchRequest request,
                Completion<std::vector<std::shared_ptr<T>>> completion);
  // The stale-rows template's request for now; a template the model lacks is logged.
  std::expected<FetchRequest, Error> staleRowsRequest(std::string_view templateName,
                                                      const char* failureMessage) const;
  template <class T>
  void removeStaleRows(std::string_view templateName, const char* failureMessage,
                       Completion<void> completion);

  Options options_;
  std::shared_ptr<Logger> logger_;
  std::mutex mutex_;  // guards errorHandler_ and container_
  ErrorHandler errorHandler_;
  std::shared_ptr<PersistentContainer> container_;
};

}  // namespace zanthe
