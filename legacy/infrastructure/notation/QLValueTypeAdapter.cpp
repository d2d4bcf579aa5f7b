/*
 * Converts single scalars between JSON and QLAny and tells a caller which declared types it can
 * serve. Both conversions go by the kind of the value they are handed and ignore the declared
 * type, so nothing here narrows a result to fit a property. A value that cannot be converted comes
 * back as a `typeMismatch` error.
 */
#include "legacy/infrastructure/notation/QLValueTypeAdapter.hpp"

#include <cmath>
#include <limits>

namespace zanthe {

std::int64_t QLValueTypeAdapter::rankingToAdaptType(const QLTypeDescriptor* type) const {
  if (type == nullptr) return -1;
  if (dynamic_cast<const QLPrimitiveTypeDescriptor*>(type) != nullptr) return 0;
  const QLRuntimeClass* cls = type->describedClass();
  // Classes are matched by address against the registry's own two, so another class object that
  // merely bears the same name ranks -1.
  if (cls == &registry_->stringClass() || cls == &registry_->numberClass()) return 0;
  return -1;
}

std::expected<QLAny, Error> QLValueTypeAdapter::objectForNotation(const json::Value& notation,
                                                                  const QLTypeDescriptor*) {
  switch (notation.type()) {
    case json::Value::value_t::boolean:
      return QLAny{notation.get<bool>()};
    case json::Value::value_t::number_integer:
      return QLAny{notation.get<std::int64_t>()};
    case json::Value::value_t::number_unsigned: {
      auto value = notation.get<std::uint64_t>();
      // Compared while still unsigned: 9223372036854775807 passes and 9223372036854775808 fails,
      // where casting first would turn the latter into a negative number.
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected(makeNotationError(
            QLNotationErrorCode::typeMismatch,
            "The integer " + std::to_string(value) + " is outside the 64-bit range"));
      }
      return QLAny{static_cast<std::int64_t>(value)};
    }
    case json::Value::value_t::number_float:
      return QLAny{notation.get<double>()};
    case json::Value::value_t::string:
      return QLAny{notation.get<std::string>()};
    default:
      // Null ends here along with arrays and objects, so this method by itself does not produce
      // nil.
      return std::unexpected(makeNotationError(
          QLNotationErrorCode::typeMismatch,
          "A value of kind " + std::string(notation.type_name()) + " is not a scalar"));
  }
}

std::expected<json::Value, Error> QLValueTypeAdapter::notationForObject(const QLAny& object,
                                                                        const QLTypeDescriptor*) {
  if (const auto* v = std::get_if<bool>(&object)) return json::Value(*v);
  if (const auto* v = std::get_if<std::int64_t>(&object)) return json::Value(*v);
  if (const auto* v = std::get_if<double>(&object)) {
    return std::isfinite(*v) ? json::Value(*v) : json::Value(nullptr);
  }
  if (const auto* v = std::get_if<std::string>(&object)) return json::Value(*v);
  if (isNil(object)) return json::Value(nullptr);
  return std::unexpected(
      makeNotationError(QLNotationErrorCode::typeMismatch, "An object is not a scalar value"));
}

}  // namespace zanthe
