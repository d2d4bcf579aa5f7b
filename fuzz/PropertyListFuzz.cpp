// The configuration store's property list (an XML plist whose root is a dictionary). Property:
// any bytes give a JSON object (empty when they do not parse), never an abort or a throw, and the
// object serialises.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.hpp"
#include "legacy/infrastructure/configuration/QLZantheConfigurationDefaults.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zanthe;
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const auto dictionary = QLParsePropertyListDictionary(xml);
  fuzz::check(dictionary.is_object(), "the result is a dictionary");
  (void)dictionary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return 0;
}
