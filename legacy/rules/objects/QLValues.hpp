// The plain values and collections that rule-model objects hold: QLNull (the placeholder for
// "nothing" inside a collection), QLNumber, QLString, QLDate, QLArray, QLSet and QLDictionary.
//
//   auto list = std::make_shared<QLArray>(QLArray::Items{QLNumber::make(1), QLString::make("a")});
//   bool same = QLDeepComparison(list.get(), other.get());
//
// Collections hold shared objects and may hold themselves; a collection that does keeps itself
// alive until it is emptied. Not safe for concurrent change: the owner of a rule set changes its
// collections before publishing it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "legacy/rules/objects/QLObject.hpp"
#include "platform/Date.hpp"

namespace zanthe {

class QLNull final : public QLClass<QLNull> {
 public:
  static constexpr std::string_view kClassName = "QLNull";
  // The one placeholder.
  static const std::shared_ptr<QLNull>& null();
};

class QLNumber final : public QLClass<QLNumber>, public QLPComparableValue {
 public:
  static constexpr std::string_view kClassName = "QLNumber";
  explicit QLNumber(double value) : value_(value) {}
  static std::shared_ptr<QLNumber> make(double value) { return std::make_shared<QLNumber>(value); }

  double value() const { return value_; }
  bool isEqualToNumber(const QLNumber& other) const { return value_ == other.value_; }
  bool isEqual(const QLObject& other) const override;
  int compare(const QLPComparableValue& other) const override;
  double doubleValue() const override { return value_; }

 private:
  double value_;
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
  explicit QLDate(Date value) : value_(value) {}
  static std::shared_ptr<QLDate> make(Date value) { return std::make_shared<QLDate>(value); }

  Date value() const { return value_; }
  // The same whole second, both truncated towards the past.
  bool isEqualToDateWithSecondAccuracy(const QLDate& other) const;
  bool isEqual(const QLObject& other) const override;
  int compare(const QLPComparableValue& other) const override;
  double doubleValue() const override { return value_.secondsSinceReferenceDate; }

 private:
  Date value_;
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

// Members are unique by `isEqual`; iteration follows insertion.
class QLSet final : public QLClass<QLSet> {
 public:
  static constexpr std::string_view kClassName = "QLSet";
  QLSet() = default;
  explicit QLSet(const std::vector<QLObjectPtr>& members);

  // Adds `member` unless an equal one is already in.
  void add(QLObjectPtr member);
  void remove(const QLObject& member);
  const std::vector<QLObjectPtr>& members() const { return members_; }
  std::size_t count() const { return members_.size(); }

 private:
  std::vector<QLObjectPtr> members_;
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

 private:
  Entries entries_;
};

}  // namespace zanthe
