// FetchRequest: which objects of one entity a context should fetch, in which order and how many.
//
//   FetchRequest request{.entityName = "ZoneInfo", .predicate = Predicate::equal("zoneId", id)};
//   auto objects = context.execute(request);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/objectstore/Predicate.hpp"

namespace zanthe {

struct SortDescriptor {
  std::string key;
  bool ascending = true;
};

struct FetchRequest {
  std::string entityName;
  // Absent: every object of the entity.
  std::optional<Predicate> predicate;
  // Empty: the store's own order.
  std::vector<SortDescriptor> sortDescriptors;
  // Absent: no limit.
  std::optional<std::size_t> fetchLimit;
  // A hint: whether attribute values may be loaded lazily. Results are the same either way.
  bool returnsObjectsAsFaults = true;
};

}  // namespace zanthe
