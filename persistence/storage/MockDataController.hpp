// MockDataController: a data controller that keeps records in an in-memory list instead of a
// store, for hosts and tests that need one without a file. Its record operations work on that
// list alone, ignore entity names and predicates, and complete on the caller's thread before
// they return.
//
//   MockDataController controller;
//   controller.insert(record, [](auto saved) { ... });  // called before insert returns
//
// Records are compared by identity: two distinct records with equal fields are two records.
// `remove(object)` calls `executionCompletionHandler` instead of its completion;
// `remove(objects)` is not offered and fails with notImplemented.
// Not thread-safe: one caller at a time.
#pragma once

#include <functional>
#include <memory>

#include "persistence/DataControllerCRUD.hpp"
#include "persistence/store/PersistentContainer.hpp"

namespace zanthe {

class MockDataController final : public DataControllerCRUD {
 public:
  static constexpr const char* kContainerName = "mockPersistantContainer";
  static constexpr const char* kInMemoryFailure = "Create an in-mem coordinator failed ";

  MockDataController() = default;

  void insert(std::shared_ptr<const Persistable> object, RecordCompletion completion) override;
  void insert(RecordList objects, RecordCompletion completion) override;
  // Every held record, in the order of insertion.
  void fetchItems(std::string entityName, std::optional<Predicate> predicate,
                  FetchItemsCompletion completion) override;
  void remove(std::shared_ptr<const Persistable> object, RecordCompletion completion) override;
  void remove(RecordList objects, RecordCompletion completion) override;

  // A container over a new, empty store in memory, built on first read. An error whose message
  // starts with "Create an in-mem coordinator failed " when it cannot be made.
  std::expected<std::shared_ptr<PersistentContainer>, Error> persistentContainer();
  void setPersistentContainer(std::shared_ptr<PersistentContainer> container) {
    container_ = std::move(container);
  }
  static std::expected<std::shared_ptr<PersistentContainer>, Error> getPersistentContainer();

  RecordList testStorage;
  std::function<void()> executionCompletionHandler = [] {};

 private:
  std::shared_ptr<PersistentContainer> container_;
};

}  // namespace zanthe
