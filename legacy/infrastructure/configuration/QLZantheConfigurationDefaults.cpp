/*
 * Turns a property list compiled in as text into the JSON object of default settings. The embedded
 * bytes go through the same parser that other callers can use: libplist builds a node tree, a
 * recursive walk copies it into JSON, and the tree is freed on return. A list that cannot be read
 * yields an empty object, while a nested node that cannot be converted is left out of its
 * container. Nothing is cached, so each call parses afresh.
 */
#include "legacy/infrastructure/configuration/QLZantheConfigurationDefaults.hpp"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace zanthe {
namespace {

constexpr char kDefaultConfigurationPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>QLDefaultsKeyEndpointURL</key>\n"
    "\t<string>https://" ZANTHE_PRODUCT_API_HOST
    "/zantheapi-v1</string>\n"
    "</dict>\n"
    "</plist>\n";

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};

// Takes ownership of a string the list library allocated: copies it, then frees it; null gives an
// empty text.
std::string takeText(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

std::optional<nlohmann::ordered_json> toJson(plist_t node, int depth) {
  // The root has depth 0, so a node at depth 64 is still converted and one at 65 is dropped, which
  // bounds the recursion.
  if (!node || depth > 64) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      // Read by pointer and length: a string holding a NUL is a valid list value, which the
      // copying getter of the list library refuses by aborting.
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
    }
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value != 0;
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // The list library holds every integer in 64 unsigned bits; a negative one comes back as
      // its two's complement.
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        // For -1 the library gives 18446744073709551615, above the signed maximum, and the cast
        // turns it back into -1.
        return static_cast<std::int64_t>(value);
      }
      return value;
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return value;
    }
    case PLIST_ARRAY: {
      auto array = nlohmann::ordered_json::array();
      for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) {
        // Skipped items leave no gap: text, date, text becomes an array of two, so later positions
        // shift.
        if (auto item = toJson(plist_array_get_item(node, i), depth + 1)) array.push_back(*item);
      }
      return array;
    }
    case PLIST_DICT: {
      auto object = nlohmann::ordered_json::object();
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!key) break;
        auto name = takeText(key);
        if (auto item = toJson(value, depth + 1)) object[name] = *item;
      }
      std::free(iter);
      return object;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string_view QLZanthe_DefaultConfiguration_plist() {
  // Less one, to keep the literal's terminating NUL out of the length.
  return {kDefaultConfigurationPlist, sizeof kDefaultConfigurationPlist - 1};
}

std::uint32_t QLZanthe_DefaultConfiguration_plist_len() {
  return static_cast<std::uint32_t>(QLZanthe_DefaultConfiguration_plist().size());
}

nlohmann::ordered_json QLParsePropertyListDictionary(std::string_view xml) {
  if (xml.empty() || xml.size() > std::numeric_limits<std::uint32_t>::max()) {
    return nlohmann::ordered_json::object();
  }
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
  // Owns the tree before the root's kind is checked, so a list whose root is no dictionary is
  // freed too.
  std::unique_ptr<void, PlistFree> owned(root);
  if (!root || plist_get_node_type(root) != PLIST_DICT) return nlohmann::ordered_json::object();
  return toJson(root, 0).value_or(nlohmann::ordered_json::object());
}

nlohmann::ordered_json QLZantheConfigurationDefaults() {
  return QLParsePropertyListDictionary(QLZanthe_DefaultConfiguration_plist());
}

}  // namespace zanthe
