// MOFenceExited: a row of the entity "FenceExited". A fence check-out.
//
//   auto rows = context.execute(MOFenceExited::fetchRequest());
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

class MOFenceExited : public MOTriggerEventAbstract {
 public:
  static constexpr const char* kEntityName = "FenceExited";

  explicit MOFenceExited(const EntityDescription& entity) : MOTriggerEventAbstract(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  float distanceAtExit() const { return static_cast<float>(numberValue("distanceAtExit")); }
  void setDistanceAtExit(float value) { setNumber("distanceAtExit", static_cast<double>(value)); }
  float distanceRequired() const { return static_cast<float>(numberValue("distanceRequired")); }
  void setDistanceRequired(float value) {
    setNumber("distanceRequired", static_cast<double>(value));
  }
  double dwellTime() const { return static_cast<double>(numberValue("dwellTime")); }
  void setDwellTime(double value) { setNumber("dwellTime", static_cast<double>(value)); }
};

}  // namespace zanthe
