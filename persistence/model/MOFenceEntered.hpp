// MOFenceEntered: a row of the entity "FenceEntered". A fence check-in; it has no attribute of its
// own.
//
//   auto rows = context.execute(MOFenceEntered::fetchRequest());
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

class MOFenceEntered : public MOTriggerEventAbstract {
 public:
  static constexpr const char* kEntityName = "FenceEntered";

  explicit MOFenceEntered(const EntityDescription& entity) : MOTriggerEventAbstract(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }
};

}  // namespace zanthe
