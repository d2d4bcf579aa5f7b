#include "platform/BackgroundTasks.hpp"

#include <atomic>

#include "platform/internal/SharedSlot.hpp"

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

std::shared_ptr<BackgroundTaskService> makeDefaultService() {
  return std::make_shared<ProcessBackgroundTaskService>();
}

internal::SharedSlot<BackgroundTaskService>& sharedSlot() {
  return internal::SharedSlot<BackgroundTaskService>::leaked<&makeDefaultService>();
}

}  // namespace

std::shared_ptr<BackgroundTaskService> BackgroundTaskService::shared() {
  return sharedSlot().get();
}

void BackgroundTaskService::setShared(std::shared_ptr<BackgroundTaskService> service) {
  sharedSlot().set(std::move(service));
}

}  // namespace zanthe
