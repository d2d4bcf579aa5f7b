/*
 * Compares two attribute values in two stages: numbers first, across integer and double, then
 * other values only when both hold the same alternative.
 */
#include "platform/objectstore/ManagedObject.hpp"

#include <type_traits>

namespace zanthe {
namespace {

// A bool is not a number here, so comparing true with the integer 1 gives nothing.
std::optional<double> numberOf(const AttributeValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return std::nullopt;
}

}  // namespace

std::optional<std::partial_ordering> compareAttributeValues(const AttributeValue& a,
                                                            const AttributeValue& b) {
  const auto na = numberOf(a);
  const auto nb = numberOf(b);
  if (na && nb) {
    // Two integers compare exactly, beyond what a double holds.
    if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b)) {
      // As doubles, 9007199254740993 and 9007199254740992 would come out equal.
      return std::get<std::int64_t>(a) <=> std::get<std::int64_t>(b);
    }
    const auto o = *na <=> *nb;
    // Only a NaN on either side leads here.
    if (o == std::partial_ordering::unordered) return std::nullopt;
    return o;
  }
  if (a.index() != b.index()) return std::nullopt;
  return std::visit(
      [&](const auto& left) -> std::optional<std::partial_ordering> {
        using T = std::decay_t<decltype(left)>;
        // Cannot throw, because the index check above ensured that `b` holds the same alternative.
        const T& right = std::get<T>(b);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return std::partial_ordering::equivalent;
        } else if constexpr (std::is_same_v<T, Date>) {
          // A date is compared by its seconds, so a NaN there also gives nothing.
          const auto o = left.secondsSinceReferenceDate <=> right.secondsSinceReferenceDate;
          if (o == std::partial_ordering::unordered) return std::nullopt;
          return o;
        } else {
          return left <=> right;
        }
      },
      a);
}

}  // namespace zanthe
