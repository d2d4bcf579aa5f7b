// Lines from the remote sensor host, taken as the link takes them: split at "\n" (a "\r" before it
// dropped), each a JSON object {"sensor": key, "values": {...}} whose values go to the registered
// sensor of that key, whose setValuesFromRemote reads them. Property: no line crashes a sensor or
// makes one throw.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "legacy/engine/QLRemoteAccelerometerSensor.hpp"
#include "legacy/engine/QLRemoteActivitySensor.hpp"
#include "legacy/engine/QLRemoteBatterySensor.hpp"
#include "legacy/engine/QLRemoteBeaconSensor.hpp"
#include "legacy/engine/QLRemoteBearingSensor.hpp"
#include "legacy/engine/QLRemoteHeadingSensor.hpp"
#include "legacy/engine/QLRemoteLocationSensor.hpp"
#include "legacy/engine/QLRemoteRegionMonitoringSensor.hpp"
#include "platform/Clock.hpp"

namespace {

using namespace zanthe;

const std::vector<std::shared_ptr<QLPRemoteSensor>>& sensors() {
  static const std::vector<std::shared_ptr<QLPRemoteSensor>> all = {
      std::make_shared<QLRemoteAccelerometerSensor>(),
      std::make_shared<QLRemoteActivitySensor>(),
      std::make_shared<QLRemoteBatterySensor>(),
      std::make_shared<QLRemoteBeaconSensor>(),
      std::make_shared<QLRemoteBearingSensor>(),
      std::make_shared<QLRemoteHeadingSensor>(Clock::system()),
      std::make_shared<QLRemoteLocationSensor>(Clock::system()),
      std::make_shared<QLRemoteRegionMonitoringSensor>(),
  };
  return all;
}

void handleLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto message = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return;
  const auto key = message.find("sensor");
  const auto values = message.find("values");
  if (key == message.end() || !key->is_string() || values == message.end() ||
      !values->is_object()) {
    return;
  }
  for (const auto& sensor : sensors()) {
    if (sensor->remoteKey() == key->get_ref<const std::string&>()) {
      sensor->setValuesFromRemote(*values);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const auto end = text.find('\n');
    handleLine(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
