// StoredObject: a row of the object model as a context hands it out: attribute values, to-one
// relationships and ordered to-many relationships, with what changed since it was read. The
// typed classes (MOPendingEvent, ...) derive from it and add named accessors.
//
//   auto row = context.insertNewObject("ZoneInfo");
//   std::static_pointer_cast<StoredObject>(*row)->setAttributeValue("name", std::string("Hall"));
//
// Belongs to the context that made or fetched it and is used only on that context's queue.
// REQUIRES: keys name attributes or relationships of the object's entity; any other key throws
// std::invalid_argument (a programming error, not a stored-data fault).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "persistence/store/ObjectModel.hpp"
#include "platform/objectstore/ManagedObject.hpp"

namespace zanthe {

class StoredObject : public ManagedObject, public std::enable_shared_from_this<StoredObject> {
 public:
  explicit StoredObject(const EntityDescription& entity);

  std::string_view entityName() const override { return entity_->name; }
  const EntityDescription& entity() const { return *entity_; }
  AttributeValue attributeValue(std::string_view key) const override;
  void setAttributeValue(std::string_view key, AttributeValue value);

  std::shared_ptr<StoredObject> toOne(std::string_view relation) const;
  void setToOne(std::string_view relation, std::shared_ptr<StoredObject> target);

  // The members in their order; empty when none were added.
  std::vector<std::shared_ptr<StoredObject>> toMany(std::string_view relation) const;
  // The members that are a T, in their order.
  template <class T>
  std::vector<std::shared_ptr<T>> toManyAs(std::string_view relation) const {
    std::vector<std::shared_ptr<T>> members;
    for (auto& member : toMany(relation)) {
      if (auto typed = std::dynamic_pointer_cast<T>(member)) members.push_back(std::move(typed));
    }
    return members;
  }
  // Appends the objects in their order; an object already a member keeps its place.
  void addToMany(std::string_view relation, const std::vector<std::shared_ptr<StoredObject>>& add);

  // Typed reads and writes of attributes; a stored value of another kind reads as absent (0 for
  // the numbers).
  std::optional<std::string> stringValue(std::string_view key) const;
  void setString(std::string_view key, std::optional<std::string> value);
  std::optional<Date> dateValue(std::string_view key) const;
  void setDate(std::string_view key, std::optional<Date> value);
  double numberValue(std::string_view key) const;
  std::optional<double> optionalNumberValue(std::string_view key) const;
  void setNumber(std::string_view key, std::optional<double> value);
  std::int64_t integerValue(std::string_view key) const;
  void setInteger(std::string_view key, std::int64_t value);

  // Names of the attributes and relationships set since the object was read or last saved.
  const std::set<std::string, std::less<>>& changedValues() const { return changed_; }
  bool hasChangedValues() const { return !changed_.empty(); }

  // The row's key in its table; nothing until the object has been saved.
  std::optional<std::int64_t> rowId() const { return rowId_; }

  // For the store: values as read, with no change recorded.
  void loadAttribute(std::string_view key, AttributeValue value);
  void loadToOne(std::string_view relation, std::shared_ptr<StoredObject> target);
  void loadToMany(std::string_view relation, std::vector<std::shared_ptr<StoredObject>> members);
  void setRowId(std::optional<std::int64_t> id) { rowId_ = id; }
  void clearChanges() { changed_.clear(); }

 private:
  const AttributeDescription& requireAttribute(std::string_view key) const;

  const EntityDescription* entity_;
  std::map<std::string, AttributeValue, std::less<>> values_;
  std::map<std::string, std::shared_ptr<StoredObject>, std::less<>> toOne_;
  std::map<std::string, std::vector<std::shared_ptr<StoredObject>>, std::less<>> toMany_;
  std::set<std::string, std::less<>> changed_;
  std::optional<std::int64_t> rowId_;
};

// Makes an object of the entity's typed class (MOFenceEntered for "FenceEntered", ...).
std::shared_ptr<StoredObject> makeStoredObject(const EntityDescription& entity);

}  // namespace zanthe
