// SqliteObjectContext: an ObjectContext over the SQLite store. Fetches read the store and merge
// this context's unsaved inserts (which they see) and deletions (which they hide); `save` writes
// every insert, change and deletion in one transaction, so a record graph inserted and another
// deleted in the same context are stored together or not at all.
//
//   container.performBackgroundTask([](std::shared_ptr<ObjectContext> context) {
//     auto row = context->insertNewObject("DisabledZone"); ... context->save();
//   });
//
// A row fetched twice in one context is the same object. Objects reachable from an inserted or
// changed object through its relationships are inserted with it. Rows of a pending event or a
// notification get their creation date (the clock's now) when first saved without one.
//
// The context's queue is the store's serial queue, the owner of the connection; every call but
// `perform` is made there.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "persistence/store/SqliteStore.hpp"
#include "persistence/store/StoredObject.hpp"
#include "platform/Clock.hpp"
#include "platform/objectstore/ObjectContext.hpp"

namespace zanthe {

// The store a container opened, or why it could not; replaced when the store moves.
// Guarded by the store's serial queue.
struct StoreSlot {
  std::unique_ptr<SqliteStore> store;
  std::optional<Error> loadError;
};

class SqliteObjectContext final : public ObjectContext {
 public:
  SqliteObjectContext(std::shared_ptr<StoreSlot> slot, std::shared_ptr<Executor> queue,
                      const Clock& clock);

  void perform(Task block) override { queue_->async(std::move(block)); }
  std::expected<std::vector<std::shared_ptr<ManagedObject>>, Error> execute(
      const FetchRequest& request) override;
  std::expected<std::shared_ptr<ManagedObject>, Error> insertNewObject(
      std::string_view entityName) override;
  void insert(std::shared_ptr<ManagedObject> object) override;
  void deleteObject(const std::shared_ptr<ManagedObject>& object) override;
  bool hasChanges() const override;
  std::expected<void, Error> save() override;

  // Runs `work` in one write transaction (or in the one open already): fetches and saves inside
  // it share it, and it commits only when `work` succeeds; a failure rolls all of it back.
  std::expected<void, Error> performTransaction(
      const std::function<std::expected<void, Error>()>& work);
  // Deletes at once the stored rows that `request` selects (its predicate only), with their
  // delete rules. Objects of this context are not consulted.
  std::expected<void, Error> deleteMatching(const FetchRequest& request);

 private:
  struct LoadedRow;
  std::expected<SqliteStore*, Error> store() const;
  std::expected<std::vector<std::shared_ptr<StoredObject>>, Error> loadRows(
      SqliteStore& store, const EntityDescription& table, const std::string& sql,
      const std::vector<AttributeValue>& parameters);
  std::expected<std::shared_ptr<StoredObject>, Error> loadByKey(SqliteStore& store,
                                                                std::string_view entityName,
                                                                std::int64_t key);
  std::expected<void, Error> writeChanges(SqliteStore& store,
                                          const std::vector<std::shared_ptr<StoredObject>>& fresh);

  std::shared_ptr<StoreSlot> slot_;
  std::shared_ptr<Executor> queue_;
  const Clock& clock_;
  std::map<std::pair<std::string_view, std::int64_t>, std::shared_ptr<StoredObject>> registered_;
  std::vector<std::shared_ptr<StoredObject>> inserted_;
  std::vector<std::shared_ptr<StoredObject>> deleted_;
};

}  // namespace zanthe
