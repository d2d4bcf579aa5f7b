// QLObject and QLAny: the values an older-layer object graph is made of, as the notation
// serializer walks them. A model class derives from QLObject and registers itself once in a
// QLTypeRegistry (notation name, base, properties); the serializer knows no other way to find,
// create or read a class.
//
//   struct QLRuleSet : QLObject { std::string name; std::shared_ptr<QLRule> firstRule; };
//   QLAny value = std::static_pointer_cast<QLObject>(std::make_shared<QLRuleSet>());
//
// A QLAny is nil, a boolean, a signed 64-bit integer, a double, a text or an object. Collections
// (QLArray, QLDictionary, the index-path collections) are objects, so they can be shared like any
// other object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace zanthe {

class QLObject {
 public:
  virtual ~QLObject() = default;

 protected:
  QLObject() = default;
  QLObject(const QLObject&) = default;
  QLObject& operator=(const QLObject&) = default;
};

using QLObjectPtr = std::shared_ptr<QLObject>;

using QLAny = std::variant<std::monostate, bool, std::int64_t, double, std::string, QLObjectPtr>;

inline bool isNil(const QLAny& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  const auto* object = std::get_if<QLObjectPtr>(&value);
  return object != nullptr && *object == nullptr;
}

inline QLObjectPtr objectOf(const QLAny& value) {
  const auto* object = std::get_if<QLObjectPtr>(&value);
  return object != nullptr ? *object : nullptr;
}

}  // namespace zanthe
