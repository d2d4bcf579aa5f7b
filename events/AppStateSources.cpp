#include "events/AppStateSources.hpp"

#include <mutex>

namespace zanthe {
namespace {

// The process's slot; built once and never destroyed, since engine threads may still read it
// while a host that returned from main runs its exit handlers.
struct ManagerSlot {
  std::mutex mutex;  // guards `manager`
  std::shared_ptr<const QLPLocationManagerSource> manager;
};

ManagerSlot& managerSlot() {
  static auto* const slot = new ManagerSlot;
  return *slot;
}

}  // namespace

AppStateSources AppStateSources::current() {
  std::shared_ptr<const QLPLocationManagerSource> manager;
  {
    auto& slot = managerSlot();
    std::lock_guard lock(slot.mutex);
    manager = slot.manager;
  }
  return AppStateSources{Battery::shared(), std::move(manager), ZantheSDKContext::shared()};
}

void AppStateSources::setLocationManager(std::shared_ptr<const QLPLocationManagerSource> manager) {
  auto& slot = managerSlot();
  std::lock_guard lock(slot.mutex);
  slot.manager = std::move(manager);
}

}  // namespace zanthe
