// QLSensorRequirementManager: finds the requirement accessor of a sensor (its QLRequirement,
// QLAccuracyRequirement or QLFrequencyRequirement), so that code holding only a sensor can take
// and release requirement tokens on it.
//
//   QLSensorRequirementManager::instance().setAccessor(sensor, accessorOf(sensor));
//   if (auto access = QLSensorRequirementManager::instance().accessorForSensor(sensor)) {
//     auto token = access->requireEnablement();
//   }
//
// `sensorAccessors` holds both sides weakly: an entry whose sensor or accessor has gone is
// dropped, so the table never keeps a sensor alive. `mutex_` guards the table.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "interfaces/QLPRequisitionable.hpp"

namespace zanthe {

class QLSensorRequirementManager {
 public:
  // The process-wide table, made once and never destroyed.
  static QLSensorRequirementManager& instance();

  QLSensorRequirementManager() = default;
  QLSensorRequirementManager(const QLSensorRequirementManager&) = delete;
  QLSensorRequirementManager& operator=(const QLSensorRequirementManager&) = delete;

  // Replaces any accessor the sensor had; a null accessor removes the entry.
  void setAccessor(const std::shared_ptr<const void>& sensor,
                   const std::shared_ptr<QLPRequisitionable>& accessor);
  // nullptr when the sensor has none (or it has gone).
  std::shared_ptr<QLPRequisitionable> accessorForSensor(
      const std::shared_ptr<const void>& sensor) const;
  // The number of live entries.
  std::size_t accessorCount() const;

 private:
  void pruneLocked() const;

  mutable std::mutex mutex_;
  mutable std::map<std::weak_ptr<const void>, std::weak_ptr<QLPRequisitionable>,
                   std::owner_less<std::weak_ptr<const void>>>
      sensorAccessors_;
};

}  // namespace zanthe
