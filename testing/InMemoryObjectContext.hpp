// InMemoryObjectContext: an ObjectContext over objects held in memory, with fetch and save
// failures on request; TestManagedObject: a row whose attributes are a plain map.
//
//   auto context = std::make_shared<InMemoryObjectContext>(std::make_shared<ManualExecutor>());
//   context->addStored(std::make_shared<TestManagedObject>("ZoneInfo", attributes));
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/objectstore/ObjectContext.hpp"

namespace zanthe {

class TestManagedObject : public ManagedObject {
 public:
  TestManagedObject(std::string entityName, std::map<std::string, AttributeValue> attributes = {})
      : entityName_(std::move(entityName)), attributes_(attributes.begin(), attributes.end()) {}

  std::string_view entityName() const override { return entityName_; }
  AttributeValue attributeValue(std::string_view key) const override;

 private:
  std::string entityName_;
  std::map<std::string, AttributeValue, std::less<>> attributes_;
};

// Thread-safe: one mutex guards the objects and the settings, so tests may look from their own
// thread; `perform` posts to the executor given at construction.
class InMemoryObjectContext final : public ObjectContext {
 public:
  explicit InMemoryObjectContext(std::shared_ptr<Executor> queue) : queue_(std::move(queue)) {}

  void perform(Task block) override { queue_->async(std::move(block)); }
  std::expected<std::vector<std::shared_ptr<ManagedObject>>, Error> execute(
      const FetchRequest& request) override;
  void insert(std::shared_ptr<ManagedObject> object) override;
  void deleteObject(const std::shared_ptr<ManagedObject>& object) override;
  bool hasChanges() const override;
  std::expected<void, Error> save() override;

  // An object as though saved earlier.
  void addStored(std::shared_ptr<ManagedObject> object);
  // Fetches of `entityName` (every entity when absent) fail with `error`; nullopt heals.
  void failFetches(std::optional<Error> error, std::optional<std::string> entityName = {});
  void failSaves(std::optional<Error> error);

  std::vector<std::shared_ptr<ManagedObject>> storedObjects() const;
  std::vector<std::shared_ptr<ManagedObject>> insertedObjects() const;
  std::size_t executeCount() const;

 private:
  std::shared_ptr<Executor> queue_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<ManagedObject>> stored_;
  std::vector<std::shared_ptr<ManagedObject>> inserted_;
  std::vector<std::shared_ptr<ManagedObject>> deleted_;
  std::optional<Error> fetchFailure_;
  std::optional<std::string> failingEntity_;
  std::optional<Error> saveFailure_;
  std::size_t executeCount_ = 0;
};

}  // namespace zanthe
