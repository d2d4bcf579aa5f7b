// QLTelemetryCheckOutReporter: the check-out reporter over the telemetry catalogue: the events
// "zoneCheckedOutFromNativeFence", "zoneCheckedOutFromFence" and "zoneCheckedOutFromBeacon",
// with the zone and the fence or beacon identified by the same UUID texts their trigger events
// carry (an identifier that is no UUID maps to its stable UUID, as the check-in recorder does).
//
//   QLRuleFenceCheckOutManager::Settings{.reporter =
//                                            std::make_shared<QLTelemetryCheckOutReporter>()};
//
// Stateless; the telemetry service it hands the events to is thread-safe.
#pragma once

#include "legacy/rules/checkout/QLCheckOutReporter.hpp"

namespace zanthe {

class QLTelemetryCheckOutReporter final : public QLCheckOutReporter {
 public:
  void nativeFenceCheckedOut(const QLPendingCheckIn& pending, const Heading& bearing,
                             const Location& location) override;
  void fenceCheckedOut(const QLPendingCheckIn& pending, double required, double distance,
                       const Heading& bearing, const Location& location) override;
  void beaconCheckedOut(const QLPendingBeaconCheckIn& pending) override;
};

}  // namespace zanthe
