// ManagedObject: one stored row of an entity as an object store hands it out, and the values its
// attributes hold. Record types of the framework derive their row classes from it; a store makes
// objects of those classes, so a caller can ask for "objects of class T" with a cast.
//
//   AttributeValue id = object.attributeValue("zoneInfoIdString");
//   if (auto* text = std::get_if<std::string>(&id)) use(*text);
//
// An object belongs to the context that made or fetched it and is touched only on that context's
// queue.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Date.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

// monostate stands for "no value" (a null attribute).
using AttributeValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, Date,
                                    Uuid, std::vector<std::uint8_t>>;

// The order of two attribute values: numbers (integers, doubles) by value, other values only with
// their own kind, two nulls equivalent. Nothing when the two cannot be compared (different kinds,
// a NaN).
std::optional<std::partial_ordering> compareAttributeValues(const AttributeValue& a,
                                                            const AttributeValue& b);

class ManagedObject {
 public:
  virtual ~ManagedObject() = default;

  // The name of the entity this object is a row of.
  virtual std::string_view entityName() const = 0;
  // The attribute's value; monostate for a null or unknown attribute.
  virtual AttributeValue attributeValue(std::string_view key) const = 0;
};

}  // namespace zanthe
