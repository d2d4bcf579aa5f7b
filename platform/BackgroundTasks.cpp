#include "platform/BackgroundTasks.hpp"

#include <atomic>
#include <mutex>

namespace zanthe {
namespace {

// Grants every request; nothing ever runs out, so handlers are dropped at once.
class ProcessBackgroundTaskService final : public BackgroundTaskService {
 public:
  BackgroundTaskIdentifier beginBackgroundTask(std::function<void()>) override {
    return next_.fetch_add(1) + 1;
  }
  void endBackgroundTask(BackgroundTaskIdentifier) override {}

 private:
  std::atomic<BackgroundTaskIdentifier> next_{0};
};

struct SharedSlot {
  std::mutex mutex;
  std::shared_ptr<BackgroundTaskService> service;
};

SharedSlot& sharedSlot() {
  static SharedSlot* const slot = new SharedSlot();  // never destroyed: used from exit handlers
  return *slot;
}

}  // namespace

std::shared_ptr<BackgroundTaskService> BackgroundTaskService::shared() {
  SharedSlot& slot = sharedSlot();
  std::lock_guard lock(slot.mutex);
  if (!slot.service) slot.service = std::make_shared<ProcessBackgroundTaskService>();
  return slot.service;
}

void BackgroundTaskService::setShared(std::shared_ptr<BackgroundTaskService> service) {
  SharedSlot& slot = sharedSlot();
  std::lock_guard lock(slot.mutex);
  slot.service = std::move(service);
}

}  // namespace zanthe
