// EventContext: what a telemetry upload says about where it comes from, built fresh for every
// envelope: the framework, the network, the device, the host application and the system.
//
//   EventContext context;                    // every block read from its source now
//   context.encode();  //
//   {"quillon":{...},"network":{...},"device":{...},"product":{...},"os":{...}}
//
// All five blocks are always written, in that order, also when a block is an empty object.
#pragma once

#include "core/context/OperatingSystemInfo.hpp"
#include "core/context/ProductInfo.hpp"
#include "core/context/QuillonInfo.hpp"
#include "core/context/TelemetryDeviceInfo.hpp"
#include "platform/Json.hpp"
#include "telemetry/TelemetryNetworkInfo.hpp"

namespace zanthe {

struct EventContext {
  static constexpr const char* kQuillonKey = "quillon";
  static constexpr const char* kNetworkKey = "network";
  static constexpr const char* kDeviceKey = "device";
  static constexpr const char* kProductKey = "product";
  static constexpr const char* kOsKey = "os";

  QuillonInfo quillon;
  TelemetryNetworkInfo network;
  TelemetryDeviceInfo device;
  ProductInfo product;
  OperatingSystemInfo os;

  // Builds the blocks in member order from the shared context, NetworkInfoSource::shared(),
  // Device::shared() and BundleInfo::current().
  EventContext() = default;

  json::Value encode() const;

  bool operator==(const EventContext&) const = default;
};

}  // namespace zanthe
