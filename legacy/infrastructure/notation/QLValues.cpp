/*
 * Gives the value objects their equality and order, and moves values between the QLAny form and
 * the object form. Sets build their uniqueness on `isEqual`, and the way back to QLAny depends on
 * the kind a number recorded when it was made.
 */
#include "legacy/infrastructure/notation/QLValues.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

namespace zanthe {

namespace {
// NaN is neither less nor greater than anything, so it yields 0 against every number.
int order(double a, double b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

const std::shared_ptr<QLNull>& QLNull::null() {
  // The pointer is allocated once and never deleted, so the placeholder stays usable while other
  // static objects are being destroyed.
  static const auto* const instance = new std::shared_ptr<QLNull>(std::make_shared<QLNull>());
  return *instance;
}

bool QLNumber::isEqual(const QLObject& other) const {
  const auto* number = dynamic_cast<const QLNumber*>(&other);
  return number != nullptr && isEqualToNumber(*number);
}

int QLNumber::compare(const QLPComparableValue& other) const {
  // Any comparable value is accepted, so a number can be ordered against a date, while `isEqual`
  // demands the same class.
  return order(value_, other.doubleValue());
}

bool QLString::isEqual(const QLObject& other) const {
  const auto* string = dynamic_cast<const QLString*>(&other);
  return string != nullptr && isEqualToString(*string);
}

bool QLDate::isEqualToDateWithSecondAccuracy(const QLDate& other) const {
  // Seconds 10.2 and 10.9 match, but -0.5 and 0.5 do not: they floor to -1 and 0.
  return std::floor(value_.secondsSinceReferenceDate) ==
         std::floor(other.value_.secondsSinceReferenceDate);
}

bool QLDate::isEqual(const QLObject& other) const {
  const auto* date = dynamic_cast<const QLDate*>(&other);
  return date != nullptr && value_ == date->value_;
}

int QLDate::compare(const QLPComparableValue& other) const {
  return order(doubleValue(), other.doubleValue());
}

std::shared_ptr<QLNumber> QLNumber::makeInteger(std::int64_t value) {
  auto number = make(static_cast<double>(value));
  number->kind_ = Kind::integer;
  // The double rounds beyond 2^53: 9007199254740993 is held there as 9007199254740992, and this
  // field keeps the exact integer.
  number->integer_ = value;
  return number;
}

std::shared_ptr<QLNumber> QLNumber::makeBoolean(bool value) {
  // True equals the integer 1 under `isEqual`, so a set holding one refuses the other.
  auto number = make(value ? 1 : 0);
  number->kind_ = Kind::boolean;
  return number;
}

QLSetBase::QLSetBase(const std::vector<QLObjectPtr>& members) {
  for (const QLObjectPtr& m : members) add(m);
}

bool QLSetBase::contains(const QLObject& member) const {
  // The address test comes first so that a member unequal to itself, such as a NaN number, is
  // still found.
  return std::ranges::any_of(
      members_, [&](const QLObjectPtr& m) { return m.get() == &member || m->isEqual(member); });
}

bool QLSetBase::add(QLObjectPtr member) {
  if (!member || contains(*member)) return false;
  members_.push_back(std::move(member));
  return true;
}

void QLSetBase::remove(const QLObject& member) {
  std::erase_if(members_,
                [&](const QLObjectPtr& m) { return m.get() == &member || m->isEqual(member); });
}

const QLObject* QLDictionary::objectForKey(const std::string& key) const {
  const auto it = entries_.find(key);
  // A missing key and a key holding a null pointer look the same to the caller.
  return it == entries_.end() ? nullptr : it->second.get();
}

QLObjectPtr QLObjectFromAny(QLAny value) {
  return std::visit(
      [](auto&& v) -> QLObjectPtr {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<V, bool>) {
          return QLNumber::makeBoolean(v);
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          return QLNumber::makeInteger(v);
        } else if constexpr (std::is_same_v<V, double>) {
          return QLNumber::make(v);
        } else if constexpr (std::is_same_v<V, std::string>) {
          return QLString::make(std::move(v));
        } else {
          return std::move(v);
        }
      },
      std::move(value));
}

QLObjectPtr QLElementFromAny(QLAny value) {
  QLObjectPtr object = QLObjectFromAny(std::move(value));
  // The placeholder keeps the element's position in a list, and gives sets, which refuse null
  // pointers, something to hold.
  return object != nullptr ? object : QLNull::null();
}

QLAny QLAnyFromObject(const QLObjectPtr& object) {
  if (object == nullptr || dynamic_cast<const QLNull*>(object.get()) != nullptr) return {};
  if (const auto* n = dynamic_cast<const QLNumber*>(object.get())) {
    // Restores the alternative the number came from: `makeBoolean(true)` gives back true, not 1.0.
    switch (n->kind()) {
      case QLNumber::Kind::boolean:
        return n->value() != 0;
      case QLNumber::Kind::integer:
        return n->integerValue();
      case QLNumber::Kind::floating:
        break;
    }
    return n->value();
  }
  if (const auto* s = dynamic_cast<const QLString*>(object.get())) return s->value();
  return object;
}

}  // namespace zanthe
