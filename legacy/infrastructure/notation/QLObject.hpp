// QLObject: the root of the older layer's dynamic objects — the model objects (rules, filters,
// ranges, actions, shapes), the plain values and collections they hold (QLValues.hpp), and
// whatever an object graph in notation is made of. A class a notation may name registers itself
// once in a QLTypeRegistry (notation name, base, properties); the serializer knows no other way
// to find, create or read a class.
//
//   class QLMyFilter final : public QLClass<QLMyFilter, QLFilter> {
//    public:
//     static constexpr std::string_view kClassName = "QLMyFilter";
//   };
//   QLAny value = std::static_pointer_cast<QLObject>(std::make_shared<QLMyFilter>());
//
// Deriving through QLClass gives a class its name and its place in the class hierarchy, which
// deep comparison asks ("is this an instance of that object's class or of a class derived from
// it?"). A class that derives from QLObject directly accepts only objects of its own dynamic type.
//
// A QLAny is nil, a boolean, a signed 64-bit integer, a double, a text or an object; it is how
// the notation serializer hands one value around. Collections hold objects, so inside them
// numbers and texts are QLNumber and QLString objects (QLValues.hpp converts between the two).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>

namespace zanthe {

class QLObject {
 public:
  virtual ~QLObject() = default;

  virtual std::string_view className() const { return "QLObject"; }
  // Whether `object` is an instance of the receiver's class or of a class derived from it.
  virtual bool classAccepts(const QLObject& object) const {
    return typeid(object) == typeid(*this);
  }
  // Plain equality; identity unless a class says otherwise.
  virtual bool isEqual(const QLObject& other) const { return this == &other; }

 protected:
  QLObject() = default;
  QLObject(const QLObject&) = default;
  QLObject& operator=(const QLObject&) = default;
};

using QLObjectPtr = std::shared_ptr<QLObject>;

template <class Self, class Base = QLObject>
class QLClass : public Base {
 public:
  using Base::Base;

  std::string_view className() const override { return Self::kClassName; }
  bool classAccepts(const QLObject& object) const override {
    return dynamic_cast<const Self*>(&object) != nullptr;
  }
};

// Declared by the classes that compare by value (`QLDeepComparison` asks them).
class QLPDeepComparison {
 public:
  virtual ~QLPDeepComparison() = default;
  virtual bool isDeepEqual(const QLObject& other) const = 0;
};

// Declared by the classes that can tell whether they are usable.
class QLPValidatable {
 public:
  virtual ~QLPValidatable() = default;
  virtual bool valid() const = 0;
};

// Values that ranges span: numbers, dates, times of day, calendar dates.
class QLPComparableValue {
 public:
  virtual ~QLPComparableValue() = default;
  // -1, 0 or 1 as the receiver orders before, with or after `other`.
  // REQUIRES: `other` is a value of the same kind.
  virtual int compare(const QLPComparableValue& other) const = 0;
  // The value as a plain number: itself for a number, seconds for dates and times of day, days
  // for calendar dates.
  virtual double doubleValue() const = 0;
};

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
