// A zone page as the zone download decodes it, zones, conditions, geometries and actions included.
// Property: a page decodes whole or fails with a decoding error; nothing else escapes.
#include <cstdint>
#include <string_view>

#include "platform/Json.hpp"
#include "zones/Page.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zanthe;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto page = json::decode<Page>(text);
  if (!page) (void)page.error().description();
  return 0;
}
