/*
 * Stores, deletes and fetches records by handing tasks to the persistent container, which is built
 * on first use and then cached under the mutex. The insert, remove and replace methods reduce to
 * two lists, one to insert and one to delete, and meet in one shared task that runs a single
 * transaction, logs the outcome and then calls the completion. Fetching takes a shorter path: one
 * query, whose rows are wrapped as fetched items. A failed load is still cached as a container, so
 * later operations go through the same path and no second load is tried.
 */
#include "persistence/DataController.hpp"

#include "core/context/ZantheSDKContext.hpp"
#include "core/objectstore/FetchHelpers.hpp"
#include "core/logging/LogFactory.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "persistence/DataControllerError.hpp"
#include "persistence/store/SqliteObjectContext.hpp"
#include "persistence/store/StoreLocation.hpp"

namespace zanthe {
namespace {

// Null entries appear as "nil", since the record task skips them but still logs the list: a record
// with summary a followed by a null gives "[a, nil]", and an empty list gives "[]".
std::string render(const RecordList& records) {
  std::string text = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) text += ", ";
    text += records[i] ? records[i]->summary() : std::string("nil");
  }
  return text + "]";
}

}  // namespace

DataController& DataController::instance() {
  // Allocated and never deleted, so tasks still running while the process exits don't meet a
  // destroyed controller. The language runs this initialization once even when several threads
  // call at the same time.
  static DataController* const shared = new DataController();  // never destroyed
  return *shared;
}

DataController::DataController() : DataController(Options{}) {}

// The handler starts as a function that does nothing, because persistentContainer() calls it
// without testing for an empty one.
DataController::DataController(Options options)
    : options_(options),
      logger_(LogFactory::create(kLogScope)),
      errorHandler_([](const Error&) {}) {}

void DataController::setErrorHandler(ErrorHandler handler) {
  std::lock_guard lock(mutex_);
  // An empty std::function throws when called, so an empty handler is replaced by one that does
  // nothing.
  errorHandler_ = handler ? std::move(handler) : ErrorHandler([](const Error&) {});
}

std::shared_ptr<PersistentContainer> DataController::persistentContainer() {
  // These copies outlive the lock below. Logging and the handler run after it is released, because
  // the mutex is not recursive and a handler that called back into this controller would deadlock.
  ErrorHandler handler;
  std::optional<Error> failure;
  std::shared_ptr<PersistentContainer> container;
  {
    std::lock_guard lock(mutex_);
    // Later readers leave here, so a failed load is logged and handed to the handler once, by the
    // call that built the container.
    if (container_) return container_;
    const SqliteURL location =
        storeExist(SqliteURL::documents) ? SqliteURL::documents : SqliteURL::applicationSupport;
    auto folder = folderOf(location, location == SqliteURL::applicationSupport);
    container_ =
        folder ? PersistentContainer::load(kContainerName, storeFile(*folder), *options_.clock)
               : PersistentContainer::failed(kContainerName, folder.error(), *options_.clock);
    container = container_;
    failure = container_->loadError();
    handler = errorHandler_;
  }
  if (failure) {
    logger_->error(kLoadFailedMessage, *failure);
    handler(*failure);
  }
  return container;
}

void DataController::setPersistentContainer(std::shared_ptr<PersistentContainer> container) {
  std::lock_guard lock(mutex_);
  // Setting null makes the next persistentContainer() call load the store again.
  container_ = std::move(container);
}

// An insert of an empty list logs "==> SDK_DataController_insertSucceed, []"; the session log gets
// the same text without the prefix, and only while SDK logging is enabled.
void DataController::logOutcome(Logger& logger, const char* tag, const std::string& detail) {
  logger.info(std::string(kLoggerPrefix) + tag + detail);
  if (!QLSessionLogger::isSDKLoggingEnabled()) return;
  QLSessionLogger::logData(std::string(tag) + detail, QLSessionLogger::kSDKLogSuffix,
                           ZantheSDKContext::shared()->installRef().toString(), true);
}

void DataController::runRecordTask(RecordList insertObjects, RecordList removeObjects,
                                   RecordCompletion completion) {
  persistentContainer()->performBackgroundTask(
      [logger = logger_, insertObjects = std::move(insertObjects),
       removeObjects = std::move(removeObjects),
       completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        // With both lists empty the task counts as an insert, so each run logs at least one
        // outcome.
        const bool inserts = !insertObjects.empty() || removeObjects.empty();
        const bool deletes = !removeObjects.empty();
        // A failed replace logs both an insert and a delete failure, then completes once with the
        // error.
        const auto fail = [&](Error error) {
          if (inserts) logOutcome(*logger, kInsertFailed, error.localizedDescription);
          if (deletes) logOutcome(*logger, kDeleteFailed, error.localizedDescription);
          completion(std::unexpected(std::move(error)));
        };
        // performTransaction and deleteMatching are called on the SQLite context, so a null
        // context or one of another type ends here.
        auto* store = dynamic_cast<SqliteObjectContext*>(context.get());
        if (!store) {
          return fail(makeError(DataControllerError::storeNotLoaded,
                                "the container gave a context of another store"));
        }
        // One write transaction for the whole operation: the records' looks for their rows, the
        // inserts and the deletes see one state of the store and commit together or not at all.
        auto done = store->performTransaction([&]() -> std::expected<void, Error> {
          for (const auto& record : insertObjects) {
            if (!record) continue;
            auto object = record->getManagedObject(*context);
            if (!object) {
              return std::unexpected(makeError(
                  DataControllerError::noRow, record->entityName() + " record gave no row to store"));
            }
            context->insert(std::move(object));
          }
          if (context->hasChanges()) {
            if (auto saved = context->save(); !saved) return saved;
          }
          // After the inserts, so that a row the inserted records share with a deleted one
          // (a zone record, an event) is kept by its delete rule.
          for (const auto& record : removeObjects) {
            if (!record) continue;
            // One record without a key fails the whole operation, including the inserts already
            // saved above.
            auto key = record->storedKey();
            if (!key) {
              return std::unexpected(
                  makeError(DataControllerError::unknownName,
                            record->entityName() + " records have no key to be found by"));
            }
            if (auto removed = store->deleteMatching(
                    FetchRequest{.entityName = record->entityName(), .predicate = std::move(*key)});
                !removed) {
              return removed;
            }
          }
          return {};
        });
        if (!done) return fail(done.error());
        if (inserts) logOutcome(*logger, kInsertSucceed, render(insertObjects));
        if (deletes) logOutcome(*logger, kDeleteSucceed, render(removeObjects));
        completion({});
      });
}

void DataController::insert(std::shared_ptr<const Persistable> object,
                            RecordCompletion completion) {
  // A null object becomes a list of one null, which is skipped: the operation succeeds and logs
  // "[nil]".
  insert(RecordList{std::move(object)}, std::move(completion));
}

void DataController::insert(RecordList objects, RecordCompletion completion) {
  runRecordTask(std::move(objects), {}, std::move(completion));
}

void DataController::remove(std::shared_ptr<const Persistable> object,
                            RecordCompletion completion) {
  remove(RecordList{std::move(object)}, std::move(completion));
}

void DataController::remove(RecordList objects, RecordCompletion completion) {
  runRecordTask({}, std::move(objects), std::move(completion));
}

void DataController::replace(RecordList insertObjects, RecordList removeObjects,
                             RecordCompletion completion) {
  runRecordTask(std::move(insertObjects), std::move(removeObjects), std::move(completion));
}

void DataController::fetchItems(std::string entityName, std::optional<Predicate> predicate,
                                FetchItemsCompletion completion) {
  persistentContainer()->performBackgroundTask(
      [entityName = std::move(entityName), predicate = std::move(predicate),
       completion = std::move(completion)](std::shared_ptr<ObjectContext> context) {
        auto rows =
            context->execute(FetchRequest{.entityName = entityName, .predicate = predicate});
        if (!rows) return completion(std::unexpected(std::move(rows.error())));
        FetchedItems items(rows->begin(), rows->end());
        completion(std::move(items));
      });
}

}  // namespace zanthe
