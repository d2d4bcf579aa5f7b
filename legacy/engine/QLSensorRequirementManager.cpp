/*
 * Keeps a locked table from a sensor to its accessor, held weakly on both sides. Writes and counts
 * sweep out dead entries first, while a lookup only tries to lock the accessor it finds.
 */
#include "legacy/engine/QLSensorRequirementManager.hpp"

#include <iterator>

namespace zanthe {

QLSensorRequirementManager& QLSensorRequirementManager::instance() {
  static auto* manager = new QLSensorRequirementManager;
  return *manager;
}

void QLSensorRequirementManager::pruneLocked() const {
  std::erase_if(sensorAccessors_,
                [](const auto& entry) { return entry.first.expired() || entry.second.expired(); });
}

void QLSensorRequirementManager::setAccessor(const std::shared_ptr<const void>& sensor,
                                             const std::shared_ptr<QLPRequisitionable>& accessor) {
  if (!sensor) return;
  std::lock_guard lock(mutex_);
  // Expired keys keep their place in the map, because owner order survives expiry, so each write
  // sweeps them out.
  pruneLocked();
  if (accessor) {
    sensorAccessors_[sensor] = accessor;
  } else {
    sensorAccessors_.erase(sensor);
  }
}

std::shared_ptr<QLPRequisitionable> QLSensorRequirementManager::accessorForSensor(
    const std::shared_ptr<const void>& sensor) const {
  if (!sensor) return nullptr;
  std::lock_guard lock(mutex_);
  const auto found = sensorAccessors_.find(sensor);
  if (found == sensorAccessors_.end()) return nullptr;
  // An accessor that has gone but is not yet pruned gives a null pointer here, the same answer as
  // no entry.
  return found->second.lock();
}

std::size_t QLSensorRequirementManager::accessorCount() const {
  std::lock_guard lock(mutex_);
  pruneLocked();
  return sensorAccessors_.size();
}

}  // namespace zanthe
