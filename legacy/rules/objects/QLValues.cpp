#include "legacy/rules/objects/QLValues.hpp"

#include <algorithm>
#include <cmath>

namespace zanthe {

namespace {
int order(double a, double b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

const std::shared_ptr<QLNull>& QLNull::null() {
  static const auto* const instance = new std::shared_ptr<QLNull>(std::make_shared<QLNull>());
  return *instance;
}

bool QLNumber::isEqual(const QLObject& other) const {
  const auto* number = dynamic_cast<const QLNumber*>(&other);
  return number != nullptr && isEqualToNumber(*number);
}

int QLNumber::compare(const QLPComparableValue& other) const {
  return order(value_, other.doubleValue());
}

bool QLString::isEqual(const QLObject& other) const {
  const auto* string = dynamic_cast<const QLString*>(&other);
  return string != nullptr && isEqualToString(*string);
}

bool QLDate::isEqualToDateWithSecondAccuracy(const QLDate& other) const {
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

QLSet::QLSet(const std::vector<QLObjectPtr>& members) {
  for (const QLObjectPtr& m : members) add(m);
}

void QLSet::add(QLObjectPtr member) {
  if (!member) return;
  const bool present = std::ranges::any_of(
      members_, [&](const QLObjectPtr& m) { return m == member || m->isEqual(*member); });
  if (!present) members_.push_back(std::move(member));
}

void QLSet::remove(const QLObject& member) {
  std::erase_if(members_,
                [&](const QLObjectPtr& m) { return m.get() == &member || m->isEqual(member); });
}

const QLObject* QLDictionary::objectForKey(const std::string& key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second.get();
}

}  // namespace zanthe
