// PersistentContainer: the loaded store and the serial queue that owns its connection. Work on
// the store runs in background tasks, each with a fresh context on that queue.
//
//   auto container = PersistentContainer::load("QLDataModel", storeFile(folder), Clock::system());
//   container->performBackgroundTask([](std::shared_ptr<ObjectContext> context) { ... });
//
// Loading never fails as a call: a store that cannot be opened leaves the container without one,
// `loadError()` says why, and every context's fetch and save fails with that error.
// Thread-safe: the store slot is touched only on the queue; name and queue are immutable.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "persistence/store/SqliteObjectContext.hpp"
#include "platform/Clock.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {

class PersistentContainer {
 public:
  // Opens (creating when missing) the store file, or a store in memory when `file` is absent.
  // Runs the load on the calling thread.
  static std::shared_ptr<PersistentContainer> load(std::string name,
                                                   std::optional<std::filesystem::path> file,
                                                   const Clock& clock);
  // A container over a store that failed to load with `error`.
  static std::shared_ptr<PersistentContainer> failed(std::string name, Error error,
                                                     const Clock& clock);

  const std::string& name() const { return name_; }
  const std::shared_ptr<SerialQueue>& queue() const { return queue_; }
  std::optional<Error> loadError() const;
  // The file of the open store; nothing for a store in memory or one that did not load.
  std::optional<std::filesystem::path> storeFile() const;

  std::shared_ptr<ObjectContext> newBackgroundContext() const;
  // Runs `task` on the queue with a new context; returns at once.
  void performBackgroundTask(std::function<void(std::shared_ptr<ObjectContext>)> task) const;

  // Copies the open store to `target` and continues on the copy; the old file stays. On failure
  // the partial copy is removed and the container keeps using the old file.
  std::expected<void, Error> moveStore(const std::filesystem::path& target);

 private:
  PersistentContainer(std::string name, const Clock& clock);

  std::string name_;
  const Clock& clock_;
  std::shared_ptr<SerialQueue> queue_;
  std::shared_ptr<StoreSlot> slot_;  // guarded by queue_
};

}  // namespace zanthe
