// MOBeaconDetected: a row of the entity "BeaconDetected". A beacon check-in.
//
//   auto rows = context.execute(MOBeaconDetected::fetchRequest());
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

class MOBeaconDetected : public MOTriggerEventAbstract {
 public:
  static constexpr const char* kEntityName = "BeaconDetected";

  explicit MOBeaconDetected(const EntityDescription& entity) : MOTriggerEventAbstract(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<std::string> proximityString() const { return stringValue("proximityString"); }
  void setProximityString(std::optional<std::string> value) {
    setString("proximityString", std::move(value));
  }
};

}  // namespace zanthe
