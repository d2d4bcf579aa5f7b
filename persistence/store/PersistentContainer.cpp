#include "persistence/store/PersistentContainer.hpp"

#include "persistence/DataControllerError.hpp"
#include "persistence/store/StoreLocation.hpp"

namespace zanthe {

PersistentContainer::PersistentContainer(std::string name, const Clock& clock)
    : name_(std::move(name)),
      clock_(clock),
      queue_(SerialQueue::create("QLZantheSDK Persistence")),
      slot_(std::make_shared<StoreSlot>()) {}

std::shared_ptr<PersistentContainer> PersistentContainer::load(
    std::string name, std::optional<std::filesystem::path> file, const Clock& clock) {
  std::shared_ptr<PersistentContainer> container(new PersistentContainer(std::move(name), clock));
  container->queue_->sync([&] {
    auto store = file ? SqliteStore::open(*file) : SqliteStore::openInMemory();
    if (store) {
      container->slot_->store = std::move(*store);
    } else {
      container->slot_->loadError = store.error();
    }
  });
  return container;
}

std::shared_ptr<PersistentContainer> PersistentContainer::failed(std::string name, Error error,
                                                                 const Clock& clock) {
  std::shared_ptr<PersistentContainer> container(new PersistentContainer(std::move(name), clock));
  container->queue_->sync([&] { container->slot_->loadError = std::move(error); });
  return container;
}

std::optional<Error> PersistentContainer::loadError() const {
  std::optional<Error> error;
  queue_->sync([&] { error = slot_->loadError; });
  return error;
}

std::optional<std::filesystem::path> PersistentContainer::storeFile() const {
  std::optional<std::filesystem::path> file;
  queue_->sync([&] {
    if (slot_->store) file = slot_->store->file();
  });
  return file;
}

std::shared_ptr<ObjectContext> PersistentContainer::newBackgroundContext() const {
  return std::make_shared<SqliteObjectContext>(slot_, queue_, clock_);
}

void PersistentContainer::performBackgroundTask(
    std::function<void(std::shared_ptr<ObjectContext>)> task) const {
  auto context = newBackgroundContext();
  queue_->async([context = std::move(context), task = std::move(task)] { task(context); });
}

std::expected<void, Error> PersistentContainer::moveStore(const std::filesystem::path& target) {
  std::expected<void, Error> result;
  queue_->sync([&] {
    if (!slot_->store) {
      result = std::unexpected(slot_->loadError.value_or(
          makeError(DataControllerError::storeNotLoaded, "the store is not open")));
      return;
    }
    std::error_code ignored;
    if (std::filesystem::exists(target, ignored)) {
      result = std::unexpected(makeError(DataControllerError::readOnly,
                                         target.string() + " exists already; not overwritten"));
      return;
    }
    const auto removePartial = [&] {
      for (SqliteExtension extension : kAllSqliteExtensions) {
        deleteFile(target.parent_path(), target.stem().string(), toString(extension));
      }
    };
    if (auto copied = slot_->store->copyTo(target); !copied) {
      removePartial();
      result = std::unexpected(copied.error());
      return;
    }
    auto reopened = SqliteStore::open(target);
    if (!reopened) {
      removePartial();
      result = std::unexpected(reopened.error());
      return;
    }
    slot_->store = std::move(*reopened);
  });
  return result;
}

}  // namespace zanthe
