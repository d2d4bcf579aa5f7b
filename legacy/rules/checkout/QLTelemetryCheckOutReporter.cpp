/*
 * Reports check-outs to telemetry, one event per call. Ids and names come from the pending
 * check-in, while bearing, location and distances are passed through as the caller gave them.
 * Identifiers go through the recorder's mapping, so an event here can be matched with the stored
 * trigger events of the same zone, fence or beacon.
 */
#include "legacy/rules/checkout/QLTelemetryCheckOutReporter.hpp"

#include "legacy/rules/checkout/QLTriggerCheckInRecorder.hpp"
#include "telemetry/Events.hpp"

namespace zanthe {

namespace {

std::string uuidText(const std::string& id) {
  return QLTriggerCheckInRecorder::uuidForIdentifier(id).toString();
}

// Numbers other than 1, 2 and 3 become unknown, so a beacon restored without a stored proximity,
// which reads as 0, is still reported.
Proximity proximityOf(QLProximity proximity) {
  switch (proximity) {
    case 1:
      return Proximity::immediate;
    case 2:
      return Proximity::near;
    case 3:
      return Proximity::far;
    default:
      return Proximity::unknown;
  }
}

}  // namespace

void QLTelemetryCheckOutReporter::nativeFenceCheckedOut(const QLPendingCheckIn& pending,
                                                        const Heading& bearing,
                                                        const Location& location) {
  Events::zoneCheckedOutFromNativeFence(uuidText(pending.zoneId), pending.zoneName,
                                        uuidText(pending.fenceId()), pending.fenceName(), bearing,
                                        location);
}

void QLTelemetryCheckOutReporter::fenceCheckedOut(const QLPendingCheckIn& pending, double required,
                                                  double distance, const Heading& bearing,
                                                  const Location& location) {
  Events::zoneCheckedOutFromQLFence(uuidText(pending.zoneId), pending.zoneName,
                                    uuidText(pending.fenceId()), pending.fenceName(), required,
                                    distance, bearing, location);
}

void QLTelemetryCheckOutReporter::beaconCheckedOut(const QLPendingBeaconCheckIn& pending) {
  // The proximity is the one held in the pending check-in, and no location or bearing goes with
  // it.
  Events::zoneCheckedOutFromBeacon(uuidText(pending.zoneId), pending.zoneName,
                                   uuidText(pending.beaconId()), pending.beaconName(),
                                   proximityOf(pending.proximity));
}

}  // namespace zanthe
