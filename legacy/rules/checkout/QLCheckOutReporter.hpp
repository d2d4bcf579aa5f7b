// QLCheckOutReporter: where the check-out managers report each check-out to telemetry — a fence
// left under the native engine (region report or one clear fix), a fence left under the default
// engine (with the distance required and found), a beacon no longer detected. The engine gives
// the managers QLTelemetryCheckOutReporter; without a reporter nothing is reported.
//
//   settings.reporter = std::make_shared<QLTelemetryCheckOutReporter>();
//
// Called on the manager's caller's thread without the manager's lock held, just before (fences)
// or just after (beacons) the check-out completes; an implementation must be thread-safe.
#pragma once

#include "legacy/rules/checkout/QLPendingBeaconCheckIn.hpp"
#include "legacy/rules/checkout/QLPendingCheckIn.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLCheckOutReporter {
 public:
  virtual ~QLCheckOutReporter() = default;
  virtual void nativeFenceCheckedOut(const QLPendingCheckIn& pending, const Heading& bearing,
                                     const Location& location) = 0;
  // `required` and `distance`: metres, the check-out distance and the one found.
  virtual void fenceCheckedOut(const QLPendingCheckIn& pending, double required, double distance,
                               const Heading& bearing, const Location& location) = 0;
  virtual void beaconCheckedOut(const QLPendingBeaconCheckIn& pending) = 0;
};

}  // namespace zanthe
