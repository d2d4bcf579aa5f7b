// Device configuration import: builds a complete running `Configuration` from the device
// configuration the backend delivered to the older layer. Fields the device configuration never
// carries, and those of an absent sub-object, come from `Configuration::defaultConfiguration()`.
//
//   Configuration next = configurationFromDevice(device, *logger);
//   context->setConfiguration(next);  // what updateFromObjcConfiguration does
//
// Each call starts again from the defaults, so a value from an earlier import never survives in a
// field whose source is absent now. Every imported value is checked: a number must be finite and
// not negative, a count (batch, queue and page sizes) at least 1 and within its field's range,
// the telemetry endpoint an absolute https URL with a host; an absent or failing value takes the
// field's default, and a failing one also leaves a warning in `logger`.
#pragma once

#include "core/context/Configuration.hpp"
#include "core/logging/Logger.hpp"
#include "interfaces/QLDeviceConfiguration.hpp"

namespace zanthe {

Configuration configurationFromDevice(const QLDeviceConfiguration& device, Logger& logger);

}  // namespace zanthe
