// QLObject: the root of the older layer's dynamic objects — rule-model objects (rules, filters,
// ranges, actions) and the plain values and collections they hold (QLValues.hpp) — together with
// the three abilities a class may declare: deep comparison, validity, and ordering of values.
//
//   class QLMyFilter final : public QLClass<QLMyFilter, QLFilter> {
//    public:
//     static constexpr std::string_view kClassName = "QLMyFilter";
//   };
//
// Deriving through QLClass gives a class its name and its place in the class hierarchy, which
// deep comparison asks ("is this an instance of that object's class or of a class derived from
// it?"). Each model class lists the properties the object-graph notation reads and writes in its
// `kProperties`.
#pragma once

#include <memory>
#include <string_view>

namespace zanthe {

class QLObject {
 public:
  virtual ~QLObject() = default;

  virtual std::string_view className() const = 0;
  // Whether `object` is an instance of the receiver's class or of a class derived from it.
  virtual bool classAccepts(const QLObject& object) const = 0;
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

}  // namespace zanthe
