// Transformable attributes: JSON text in the store, checked against the attribute's shape when it
// is read, so a row that holds anything else gives a decoding error for that row alone. The
// spatial object of a pending event carries a closed "type" tag ("fence" or "beacon"); no other
// tag is accepted and nothing named by stored data is ever created.
//
//   auto customData = readStringDictionary(zoneInfo, "customData");  // expected<optional<map>>
//   writeTransformable(pendingEvent, "spatialObject", value);        // checks the shape too
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/store/StoredObject.hpp"
#include "platform/Error.hpp"
#include "platform/json/Decoder.hpp"

namespace zanthe {

inline constexpr std::string_view kSpatialObjectTypeKey = "type";
inline constexpr std::string_view kSpatialObjectFenceTag = "fence";
inline constexpr std::string_view kSpatialObjectBeaconTag = "beacon";

bool hasShape(TransformableShape shape, const json::Value& value);

// The attribute's value, nothing when null; an error of kind decodingFailed when the stored text
// is not JSON of the attribute's shape.
std::expected<std::optional<json::Value>, Error> readTransformable(const StoredObject& object,
                                                                   std::string_view key);
// An error of kind decodingFailed (and nothing written) when `value` is not of the shape.
std::expected<void, Error> writeTransformable(StoredObject& object, std::string_view key,
                                              const std::optional<json::Value>& value);

std::expected<std::optional<std::map<std::string, std::string>>, Error> readStringDictionary(
    const StoredObject& object, std::string_view key);
void writeStringDictionary(StoredObject& object, std::string_view key,
                           const std::optional<std::map<std::string, std::string>>& value);
std::expected<std::optional<std::vector<std::string>>, Error> readStringArray(
    const StoredObject& object, std::string_view key);
void writeStringArray(StoredObject& object, std::string_view key,
                      const std::optional<std::vector<std::string>>& value);

}  // namespace zanthe
