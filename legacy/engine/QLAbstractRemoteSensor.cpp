#include "legacy/engine/QLAbstractRemoteSensor.hpp"

#include <fmt/format.h>

#include "core/logging/QLLogMsg.hpp"

namespace zanthe {

void QLAbstractRemoteSensor::dropValues(std::string_view fault,
                                        const nlohmann::json& values) const {
  if (auto log = QLLogMsg::sharedLogMsg()) {
    log->output(1, "setValuesFromRemote", __LINE__,
                fmt::format("Dropped a remote {}: {} in {}", remoteKey_, fault, values.dump()));
  }
}

}  // namespace zanthe
