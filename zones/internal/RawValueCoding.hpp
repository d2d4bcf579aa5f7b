// Decoding of enumerations coded as their raw string: the string must equal one raw value
// exactly, anything else fails as data corrupted at that key.
//
//   auto type = decodeRawValue(container, "type", geoFeatureTypeFromString);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.hpp"

namespace zanthe {

template <class Enum>
Enum decodeRawValue(const json::KeyedDecoder& container, std::string_view key,
                    std::optional<Enum> (*fromString)(std::string_view)) {
  const std::string keyText(key);
  const auto text = container.decode<std::string>(keyText);
  if (auto value = fromString(text)) return *value;
  throw container.dataCorrupted(
      keyText, "Cannot initialize " + keyText + " from invalid String value " + text);
}

}  // namespace zanthe
