// MOBeaconLost: a row of the entity "BeaconLost". A beacon check-out.
//
//   auto rows = context.execute(MOBeaconLost::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/model/MOTriggerEventAbstract.hpp"
#include "persistence/store/StoredObject.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class MOBeaconLost : public MOTriggerEventAbstract {
 public:
  static constexpr const char* kEntityName = "BeaconLost";

  explicit MOBeaconLost(const EntityDescription& entity) : MOTriggerEventAbstract(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  double dwellTime() const { return static_cast<double>(numberValue("dwellTime")); }
  void setDwellTime(double value) { setNumber("dwellTime", static_cast<double>(value)); }
};

}  // namespace zanthe
