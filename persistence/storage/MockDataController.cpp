#include "persistence/storage/MockDataController.hpp"

#include <algorithm>

#include "persistence/DataControllerError.hpp"

namespace zanthe {

void MockDataController::insert(std::shared_ptr<const Persistable> object,
                                RecordCompletion completion) {
  if (std::ranges::find(testStorage, object) != testStorage.end()) return completion({});
  insert(RecordList{std::move(object)}, std::move(completion));
}

void MockDataController::insert(RecordList objects, RecordCompletion completion) {
  testStorage.insert(testStorage.end(), objects.begin(), objects.end());
  completion({});
}

void MockDataController::fetchItems(std::string, std::optional<Predicate>,
                                    FetchItemsCompletion completion) {
  completion(FetchedItems(testStorage.begin(), testStorage.end()));
}

void MockDataController::remove(std::shared_ptr<const Persistable> object, RecordCompletion) {
  std::erase(testStorage, object);
  executionCompletionHandler();
}

void MockDataController::remove(RecordList, RecordCompletion completion) {
  completion(std::unexpected(
      makeError(DataControllerError::notImplemented, "deleting a list of records is not offered")));
}

std::expected<std::shared_ptr<PersistentContainer>, Error>
MockDataController::getPersistentContainer() {
  auto container = PersistentContainer::load(kContainerName, std::nullopt, Clock::system());
  if (auto failure = container->loadError()) {
    return std::unexpected(Error{failure->domain, failure->code,
                                 std::string(kInMemoryFailure) + failure->localizedDescription});
  }
  return container;
}

std::expected<std::shared_ptr<PersistentContainer>, Error>
MockDataController::persistentContainer() {
  if (!container_) {
    auto built = getPersistentContainer();
    if (!built) return built;
    container_ = std::move(*built);
  }
  return container_;
}

}  // namespace zanthe
