// ObjectModel: the fixed description of every stored entity (name, table, attributes with their
// kinds, relationships) and the named fetch request templates. Every name that reaches SQL goes
// through these tables: an entity, attribute or template the model lacks is an error of kind
// unknownName, never text in a statement.
//
//   const EntityDescription* entity = ObjectModel::shared().entity("PendingEvent");
//   auto request = ObjectModel::shared().fetchRequestFromTemplate("getStalePendingEvents",
//                                                                 {{"staleDate", staleDate}});
//
// Immutable after construction; safe from any thread.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

enum class AttributeKind {
  string,
  date,           // seconds since 2001-01-01Z
  decimal,        // held as a double
  integer16,      // scalar: null reads as 0
  floatingPoint,  // scalar (Float): null reads as 0
  doublePrecision,
  transformable,  // JSON text whose shape is checked on read (TransformableShape)
};

// The JSON shapes a Transformable attribute may hold.
enum class TransformableShape {
  none,
  stringDictionary,  // {"key": "text", ...}
  stringArray,       // ["text", ...]
  objectArray,       // [{...}, ...] (location samples)
  spatialObject,     // {"type": "fence" | "beacon", ...}
};

struct AttributeDescription {
  std::string_view name;
  AttributeKind kind;
  TransformableShape shape = TransformableShape::none;
};

// A to-one relationship stored as a column of the owner's table.
struct ToOneDescription {
  std::string_view name;
  std::string_view target;
};

// An ordered to-many relationship stored on the target's rows: the owner column and the position.
struct OrderedToManyDescription {
  std::string_view name;
  std::string_view target;
  std::string_view ownerColumn;
  std::string_view positionColumn;
};

struct EntityDescription {
  std::string_view name;
  // The table the rows live in; sub-entities share their parent's table.
  std::string_view table;
  std::optional<std::string_view> parent;
  // Inherited attributes and relationships included.
  std::vector<AttributeDescription> attributes;
  std::vector<ToOneDescription> toOne;
  std::vector<OrderedToManyDescription> toMany;
  // Entities stored in this one's table, this one included (the parent lists its children).
  std::vector<std::string_view> storedKinds;

  const AttributeDescription* attribute(std::string_view key) const;
  const ToOneDescription* toOneRelation(std::string_view key) const;
  const OrderedToManyDescription* toManyRelation(std::string_view key) const;
  bool sharesTable() const { return table != name || storedKinds.size() > 1; }
};

inline constexpr std::string_view kCreationDateAttribute = "creationDate";
inline constexpr std::string_view kGetStalePendingEventsTemplate = "getStalePendingEvents";
inline constexpr std::string_view kGetStaleNotificationsTemplate = "getStaleNotifications";
inline constexpr std::string_view kGetZoneJustTriggeredByIdTemplate = "getZoneJustTriggeredById";
inline constexpr std::string_view kGetDisabledZoneByIdTemplate = "getDisabledZoneById";

class ObjectModel {
 public:
  static const ObjectModel& shared();

  // Nothing for a name the model lacks.
  const EntityDescription* entity(std::string_view name) const;
  std::expected<const EntityDescription*, Error> requireEntity(std::string_view name) const;
  const std::vector<EntityDescription>& entities() const { return entities_; }

  // The template's request with its variables filled in. An error of kind unknownName for a
  // template the model lacks or a variable the template does not have, and of kind
  // decodingFailed for a value of the wrong kind.
  std::expected<FetchRequest, Error> fetchRequestFromTemplate(
      std::string_view name, const std::map<std::string, AttributeValue>& variables) const;

 private:
  ObjectModel();
  std::vector<EntityDescription> entities_;
};

}  // namespace zanthe
