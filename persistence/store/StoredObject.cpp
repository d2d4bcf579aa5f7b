/*
 * Holds one object of an entity in memory: attribute values, to-one targets and ordered to-many
 * members, each in a map keyed by name. The setters check the name against the entity and record
 * it as changed, while the load functions fill the same maps without either step, so loaded data
 * does not look like an edit. The typed getters and setters all go through attributeValue and
 * setAttributeValue.
 */
#include "persistence/store/StoredObject.hpp"

#include <algorithm>
#include <stdexcept>

namespace zanthe {

// Only a pointer to the description is kept, so the entity must outlive the object.
StoredObject::StoredObject(const EntityDescription& entity) : entity_(&entity) {}

const AttributeDescription& StoredObject::requireAttribute(std::string_view key) const {
  const AttributeDescription* attribute = entity_->attribute(key);
  if (!attribute) {
    throw std::invalid_argument(std::string(entity_->name) + " has no attribute " +
                                std::string(key));
  }
  return *attribute;
}

// The key is not checked here: a misspelt name gives the same empty value as an attribute that was
// never set.
AttributeValue StoredObject::attributeValue(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? AttributeValue{} : it->second;
}

void StoredObject::setAttributeValue(std::string_view key, AttributeValue value) {
  // Checked before anything is stored, so an unknown key throws and leaves the object as it was.
  requireAttribute(key);
  values_.insert_or_assign(std::string(key), std::move(value));
  // Marked even when the new value equals the old one.
  changed_.emplace(key);
}

std::shared_ptr<StoredObject> StoredObject::toOne(std::string_view relation) const {
  const auto it = toOne_.find(relation);
  return it == toOne_.end() ? nullptr : it->second;
}

void StoredObject::setToOne(std::string_view relation, std::shared_ptr<StoredObject> target) {
  const ToOneDescription* description = entity_->toOneRelation(relation);
  if (!description) {
    throw std::invalid_argument(std::string(entity_->name) + " has no relationship " +
                                std::string(relation));
  }
  // A null target is stored as an entry, so clearing a relationship is recorded as a change too.
  toOne_.insert_or_assign(std::string(relation), std::move(target));
  changed_.emplace(relation);
}

// Returns a copy of the list, so changing it does not change the object; the members themselves
// are shared.
std::vector<std::shared_ptr<StoredObject>> StoredObject::toMany(std::string_view relation) const {
  const auto it = toMany_.find(relation);
  return it == toMany_.end() ? std::vector<std::shared_ptr<StoredObject>>{} : it->second;
}

void StoredObject::addToMany(std::string_view relation,
                             const std::vector<std::shared_ptr<StoredObject>>& add) {
  if (!entity_->toManyRelation(relation)) {
    throw std::invalid_argument(std::string(entity_->name) + " has no relationship " +
                                std::string(relation));
  }
  auto& members = toMany_[std::string(relation)];
  for (const auto& object : add) {
    // Members are compared by identity, not by content, and null is skipped. With [A, B] in place,
    // adding [B, null, C, C] gives [A, B, C].
    if (object && std::ranges::find(members, object) == members.end()) members.push_back(object);
  }
  changed_.emplace(relation);
}

std::optional<std::string> StoredObject::stringValue(std::string_view key) const {
  const AttributeValue value = attributeValue(key);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::nullopt;
}

void StoredObject::setString(std::string_view key, std::optional<std::string> value) {
  // nullopt stores an empty value instead of erasing the entry, so the clearing is marked as
  // changed.
  setAttributeValue(key, value ? AttributeValue(std::move(*value)) : AttributeValue{});
}

std::optional<Date> StoredObject::dateValue(std::string_view key) const {
  const AttributeValue value = attributeValue(key);
  if (const auto* date = std::get_if<Date>(&value)) return *date;
  return std::nullopt;
}

void StoredObject::setDate(std::string_view key, std::optional<Date> value) {
  setAttributeValue(key, value ? AttributeValue(*value) : AttributeValue{});
}

std::optional<double> StoredObject::optionalNumberValue(std::string_view key) const {
  const AttributeValue value = attributeValue(key);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  // A stored integer is widened to double, which is exact up to 2^53 in magnitude.
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  return std::nullopt;
}

double StoredObject::numberValue(std::string_view key) const {
  // Absent and zero look alike here; use optionalNumberValue where the difference matters.
  return optionalNumberValue(key).value_or(0.0);
}

void StoredObject::setNumber(std::string_view key, std::optional<double> value) {
  setAttributeValue(key, value ? AttributeValue(*value) : AttributeValue{});
}

std::int64_t StoredObject::integerValue(std::string_view key) const {
  const AttributeValue value = attributeValue(key);
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
  return 0;
}

void StoredObject::setInteger(std::string_view key, std::int64_t value) {
  setAttributeValue(key, value);
}

void StoredObject::loadAttribute(std::string_view key, AttributeValue value) {
  values_.insert_or_assign(std::string(key), std::move(value));
}

void StoredObject::loadToOne(std::string_view relation, std::shared_ptr<StoredObject> target) {
  toOne_.insert_or_assign(std::string(relation), std::move(target));
}

// Replaces the whole list and keeps the given order. Unlike addToMany it filters neither nulls nor
// duplicates, so the caller passes the final list.
void StoredObject::loadToMany(std::string_view relation,
                              std::vector<std::shared_ptr<StoredObject>> members) {
  toMany_.insert_or_assign(std::string(relation), std::move(members));
}

}  // namespace zanthe
