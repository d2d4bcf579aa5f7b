#include "events/AppStateSources.hpp"

#include <mutex>

namespace zanthe {
namespace {

std::mutex& managerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const QLPLocationManagerSource>& managerSlot() {
  static std::shared_ptr<const QLPLocationManagerSource> manager;
  return manager;
}

}  // namespace

AppStateSources AppStateSources::current() {
  std::shared_ptr<const QLPLocationManagerSource> manager;
  {
    std::lock_guard lock(managerMutex());
    manager = managerSlot();
  }
  return AppStateSources{Battery::shared(), std::move(manager), ZantheSDKContext::shared()};
}

void AppStateSources::setLocationManager(std::shared_ptr<const QLPLocationManagerSource> manager) {
  std::lock_guard lock(managerMutex());
  managerSlot() = std::move(manager);
}

}  // namespace zanthe
