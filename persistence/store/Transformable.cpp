/*
 * Moves JSON values in and out of a stored object's transformable attributes, which hold them as
 * text. Reading and writing both look the attribute up in the object's entity and pass the value
 * through the same shape check, so text that does not fit is refused in either direction. The
 * dictionary and array helpers sit on top of that pair and convert to and from standard
 * containers. In the results a failure sits in the outer expected, while a null attribute is a
 * success whose inner optional is empty.
 */
#include "persistence/store/Transformable.hpp"

#include "persistence/DataControllerError.hpp"
#include "platform/Json.hpp"

namespace zanthe {

// The member checks go one level deep: for objectArray [{}] passes and [1] fails, whatever the
// objects hold. An empty object or array passes the dictionary and array shapes, as no member
// contradicts them.
bool hasShape(TransformableShape shape, const json::Value& value) {
  switch (shape) {
    case TransformableShape::none:
      return true;
    case TransformableShape::stringDictionary:
      if (!value.is_object()) return false;
      for (const auto& [key, member] : value.items()) {
        if (!member.is_string()) return false;
      }
      return true;
    case TransformableShape::stringArray:
      if (!value.is_array()) return false;
      for (const auto& member : value) {
        if (!member.is_string()) return false;
      }
      return true;
    case TransformableShape::objectArray:
      if (!value.is_array()) return false;
      for (const auto& member : value) {
        if (!member.is_object()) return false;
      }
      return true;
    // Only the tag is looked at, and it must match exactly: {"type":"fence"} passes without
    // further members, {"type":"Fence"} does not.
    case TransformableShape::spatialObject: {
      if (!value.is_object()) return false;
      const auto tag = value.find(kSpatialObjectTypeKey);
      if (tag == value.end() || !tag->is_string()) return false;
      const auto& text = tag->get_ref<const std::string&>();
      return text == kSpatialObjectFenceTag || text == kSpatialObjectBeaconTag;
    }
  }
  return false;
}

std::expected<std::optional<json::Value>, Error> readTransformable(const StoredObject& object,
                                                                   std::string_view key) {
  // Looked up before the value is touched, because stringValue throws std::invalid_argument for a
  // key the entity lacks; here such a key becomes an unknownName error instead.
  const AttributeDescription* attribute = object.entity().attribute(key);
  if (!attribute || attribute->kind != AttributeKind::transformable) {
    return std::unexpected(
        makeError(DataControllerError::unknownName,
                  std::string(object.entityName()) + " has no transformable " + std::string(key)));
  }
  const auto text = object.stringValue(key);
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  // The parse result must be tested first, since hasShape is given the parsed value. Bad JSON and
  // good JSON of the wrong shape end in the same error.
  if (!value || !hasShape(attribute->shape, *value)) {
    return std::unexpected(makeError(DataControllerError::decodingFailed,
                                     std::string(object.entityName()) + "." + std::string(key) +
                                         " does not hold the value it stores"));
  }
  return std::optional<json::Value>(std::move(*value));
}

std::expected<void, Error> writeTransformable(StoredObject& object, std::string_view key,
                                              const std::optional<json::Value>& value) {
  const AttributeDescription* attribute = object.entity().attribute(key);
  if (!attribute || attribute->kind != AttributeKind::transformable) {
    return std::unexpected(
        makeError(DataControllerError::unknownName,
                  std::string(object.entityName()) + " has no transformable " + std::string(key)));
  }
  // A null value skips the check, so an attribute of any shape can be cleared.
  if (value && !hasShape(attribute->shape, *value)) {
    return std::unexpected(makeError(DataControllerError::decodingFailed,
                                     std::string(key) + " cannot hold this value"));
  }
  object.setString(key, value ? std::optional<std::string>(value->dump()) : std::nullopt);
  return {};
}

std::expected<std::optional<std::map<std::string, std::string>>, Error> readStringDictionary(
    const StoredObject& object, std::string_view key) {
  auto value = readTransformable(object, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::nullopt;
  std::map<std::string, std::string> result;
  // Taking each member as a string relies on the check already made against the attribute's shape,
  // so the key must name an attribute whose shape is stringDictionary.
  for (const auto& [k, v] : (*value)->items()) result.emplace(k, v.get<std::string>());
  return result;
}

void writeStringDictionary(StoredObject& object, std::string_view key,
                           const std::optional<std::map<std::string, std::string>>& value) {
  std::optional<json::Value> json;
  if (value) {
    // Starting from an empty object keeps an empty map apart from null: it is stored as {} and
    // reads back as an empty map, not as nothing.
    json = json::Value::object();
    for (const auto& [k, v] : *value) (*json)[k] = v;
  }
  (void)writeTransformable(object, key, json);  // a string dictionary always has the shape
}

std::expected<std::optional<std::vector<std::string>>, Error> readStringArray(
    const StoredObject& object, std::string_view key) {
  auto value = readTransformable(object, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::nullopt;
  std::vector<std::string> result;
  for (const auto& v : **value) result.push_back(v.get<std::string>());
  return result;
}

void writeStringArray(StoredObject& object, std::string_view key,
                      const std::optional<std::vector<std::string>>& value) {
  std::optional<json::Value> json;
  if (value) {
    // As with the dictionary, an empty vector is stored as [] and not as null.
    json = json::Value::array();
    for (const auto& v : *value) json->push_back(v);
  }
  (void)writeTransformable(object, key, json);  // a string array always has the shape
}

}  // namespace zanthe
