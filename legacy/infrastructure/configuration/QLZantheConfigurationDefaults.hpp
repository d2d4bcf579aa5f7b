// The older layer's built-in configuration defaults: an XML property list compiled into the
// framework, a dictionary with the one entry "QLDefaultsKeyEndpointURL", the rules-API endpoint
// ("https://<product API host>/zantheapi-v1"; the host is a build setting).
//
//   auto defaults = QLZantheConfigurationDefaults();
//   std::string endpoint = defaults["QLDefaultsKeyEndpointURL"];
//
// Thread-safe; pure apart from reading the embedded bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zanthe {

// The embedded property list and its length in bytes.
std::string_view QLZanthe_DefaultConfiguration_plist();
std::uint32_t QLZanthe_DefaultConfiguration_plist_len();

// The parsed embedded defaults as a JSON object.
nlohmann::ordered_json QLZantheConfigurationDefaults();

// An XML property list whose root is a dictionary, as a JSON object: texts, integers, reals,
// booleans, arrays and dictionaries map to their JSON kinds (dates and data as their text forms
// are not needed and are left out). Bytes that do not parse, or a root that is no dictionary,
// give an empty object: the caller falls back to its own defaults.
nlohmann::ordered_json QLParsePropertyListDictionary(std::string_view xml);

}  // namespace zanthe
