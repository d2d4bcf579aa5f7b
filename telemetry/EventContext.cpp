/*
 * Assembles the context object by letting each of its five blocks encode itself and storing the
 * results in turn.
 */
#include "telemetry/EventContext.hpp"

namespace zanthe {

json::Value EventContext::encode() const {
  json::Value out = json::Value::object();
  out[kQuillonKey] = quillon.encode();
  out[kNetworkKey] = network.encode();
  out[kDeviceKey] = device.encode();
  out[kProductKey] = product.encode();
  out[kOsKey] = os.encode();
  return out;
}

}  // namespace zanthe
