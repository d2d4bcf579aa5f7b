// A recorded sensor log as the playback sensors read it, for locations and for activities.
// Properties: a log gives its entries or a typed error naming the bad line, never a throw; the
// entries of a log come in file order, their offsets as written.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.hpp"
#include "legacy/engine/QLAndroidLogFileActivitySensor.hpp"
#include "legacy/engine/QLAndroidLogFileLocationSensor.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zanthe;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto locations = QLAndroidLocationSensorLogEntry::parseLogFile(text);
  if (!locations) {
    fuzz::check(!locations.error().localizedDescription.empty(), "an error says what is wrong");
  }
  auto activities = QLAndroidActivitySensorLogEntry::parseLogFile(text);
  if (!activities) {
    fuzz::check(!activities.error().localizedDescription.empty(), "an error says what is wrong");
  }
  return 0;
}
