// The plain values and collections of the older layer's object graphs: QLNull (the placeholder
// for "nothing" inside a collection), QLNumber, QLString, QLDate, QLArray, QLSet, QLOrderedSet and
// QLDictionary. The notation writes them as NSNull, NSNumber, NSString, NSDate, NSMutableArray,
// NSMutableSet, NSMutableOrderedSet and NSMutableDictionary.
//
//   auto list = std::make_shared<QLArray>(QLArray::Items{QLNumber::make(1), QLString::make("a")});
//   bool same = QLDeepComparison(list.get(), other.get());
//
// Collections hold shared objects and may hold themselves; a collection that does keeps itself
// alive until it is emptied (QLUnlinkObjectGraph empties a whole graph). Not safe for concurrent
// change: the owner of a rule set changes its collections before publishing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "legacy/infrastructure/notation/QLObject.hpp"
#include "platform/Date.hpp"

namespace zanthe {

class QLNull final : public QLClass<QLNull> {
 public:
  static constexpr std::string_view kClassName = "QLNull";
  // The one placeholder.
  static const std::shared_ptr<QLNull>& null();
};

// A number remembers whether it was made from a boolean, an integer or a double, so that the
// notation writes it back the way it came; it compares by its value as a double in any case.
class QLNumber final : public QLClass<QLNumber>, public QLPComparableValue {
 public:
  enum class Kind { boolean, integer, floating };
  static constexpr std::string_view kClassName = "QLNumber";
  explicit QLNumber(double value) : value_(value) {}
  static std::shared_ptr<QLNumber> make(double value) { return std::make_shared<QLNumber>(value); }
  static std::shared_ptr<QLNumber> makeInteger(std::int64_t value);
  static std::shared_ptr<QLNumber> makeBoolean(bool value);

  double value() const { return value_; }
  Kind kind() const { return kind_; }
  // The integer it was made from, exactly (a double for the other kinds, truncated).
  std::int64_t integerValue() const {
    return kind_ == Kind::integer ? integer_ : static_cast<std::int64_t>(value_);
  }
  bool isEqualToNumber(const QLNumber& other) const { return value_ == other.value_; }
  bool isEqual(const QLObject& other) const override;
  int compare(const QLPComparableValue& other) const override;
  double doubleValue() const override { return value_; }

 private:
  double value_;
  Kind kind_ = Kind::floating;
  std::int64_t integer_ = 0;
};

class QLString final : public QLClass<QLString> {
 public:
  static constexpr std::string_view kClassName = "QLString";
  explicit QLString(std::string value) : value_(std::move(value)) {}
  static std::shared_ptr<QLString> make(std::string value) {
    return std::make_shared<QLString>(std::move(value));
  }

  const std::string& value() const { return value_; }
  bool isEqualToString(const QLString& other) const { return value_ == other.value_; }
  bool isEqual(const QLObject& other) const override;

 private:
  std::string value_;
};

class QLDate final : public QLClass<QLDate>, public QLPComparableValue {
 public:
  static constexpr std::string_view kClassName = "QLDate";
  QLDate() = default;
  explicit QLDate(Date value) : value_(value) {}
  static std::shared_ptr<QLDate> make(Date value) { return std::make_shared<QLDate>(value); }

  Date value() const { return value_; }
  // The same whole second, both truncated towards the past.
  bool isEqualToDateWithSecondAccuracy(const QLDate& other) const;
  bool isEqual(const QLObject& other) const override;
  int compare(const QLPComparableValue& other) const override;
  double doubleValue() const override { return value_.secondsSinceReferenceDate; }

 private:
  Date value_{};
};

class QLArray final : public QLClass<QLArray> {
 public:
  static constexpr std::string_view kClassName = "QLArray";
  using Items = std::vector<QLObjectPtr>;
  QLArray() = default;
  explicit QLArray(Items items) : items_(std::move(items)) {}

  Items& items() { return items_; }
  const Items& items() const { return items_; }
  std::size_t count() const { return items_.size(); }

 private:
  Items items_;
};

// Members are unique by `isEqual` (numbers, texts and dates by value, other objects by identity);
// iteration follows insertion. QLSet makes no promise about its order; QLOrderedSet keeps it.
class QLSetBase : public QLObject {
 public:
  // Adds `member` unless it is null or an equal one is already in; false when not added.
  bool add(QLObjectPtr member);
  void remove(const QLObject& member);
  bool contains(const QLObject& member) const;
  const std::vector<QLObjectPtr>& members() const { return members_; }
  std::size_t count() const { return members_.size(); }
  void removeAll() { members_.clear(); }

 protected:
  QLSetBase() = default;
  explicit QLSetBase(const std::vector<QLObjectPtr>& members);

 private:
  std::vector<QLObjectPtr> members_;
};

class QLSet final : public QLClass<QLSet, QLSetBase> {
 public:
  static constexpr std::string_view kClassName = "QLSet";
  QLSet() = default;
  explicit QLSet(const std::vector<QLObjectPtr>& members) : QLClass(members) {}
};

class QLOrderedSet final : public QLClass<QLOrderedSet, QLSetBase> {
 public:
  static constexpr std::string_view kClassName = "QLOrderedSet";
  QLOrderedSet() = default;
  explicit QLOrderedSet(const std::vector<QLObjectPtr>& members) : QLClass(members) {}
};

class QLDictionary final : public QLClass<QLDictionary> {
 public:
  static constexpr std::string_view kClassName = "QLDictionary";
  using Entries = std::map<std::string, QLObjectPtr>;
  QLDictionary() = default;
  explicit QLDictionary(Entries entries) : entries_(std::move(entries)) {}

  Entries& entries() { return entries_; }
  const Entries& entries() const { return entries_; }
  std::size_t count() const { return entries_.size(); }
  // The value under `key`, or nullptr.
  const QLObject* objectForKey(const std::string& key) const;
  // Puts `value` under `key`, replacing what was there.
  void set(std::string key, QLObjectPtr value) { entries_[std::move(key)] = std::move(value); }

 private:
  Entries entries_;
};

// Between the two forms of a value: a number, text or nil inside a QLAny is a QLNumber, QLString
// or null object inside a collection.
QLObjectPtr QLObjectFromAny(QLAny value);
// The same for an element of a collection, where nil is the QLNull placeholder.
QLObjectPtr QLElementFromAny(QLAny value);
// The scalar form of a QLNumber or QLString (and nil for QLNull and null); other objects as they
// are.
QLAny QLAnyFromObject(const QLObjectPtr& object);

}  // namespace zanthe
