// ZoneEvaluationContext: what a zone's conditions are evaluated against: the zone, the geofeature
// the device hit (if any) with its fix, and the zone's state. One context is shared by every
// condition of one evaluation, so a state change made by one (the dwell-time condition records
// the entry time) is seen by those evaluated after it. The clock and time zone give "now" to the
// time conditions.
//
//   ZoneEvaluationContext context(zone);
//   const bool wasCheckedIn = context.isCheckedIn();  // before a dwell leaf writes the state
//   bool enabled = zone.zoneEnablement->evaluate(context) || wasCheckedIn;
//
// Not thread-safe: one evaluation on one thread owns it.
#pragma once

#include <optional>

#include "platform/Clock.hpp"
#include "zones/Zone.hpp"
#include "zones/ZoneState.hpp"
#include "zones/conditions/TimeZone.hpp"
#include "zones/fences/HittingGeoFeature.hpp"

namespace zanthe {

class ZoneEvaluationContext {
 public:
  // REQUIRES: `clock` outlives the context.
  explicit ZoneEvaluationContext(Zone zone, const Clock& clock = Clock::system(),
                                 TimeZone timeZone = TimeZone::current())
      : zone(std::move(zone)), clock_(&clock), timeZone_(timeZone) {}

  Zone zone;
  std::optional<HittingGeoFeature> hittingGeofeature;
  ZoneState state;

  // Entered and not left since.
  bool isCheckedIn() const { return state.dateEnteredZone && !state.dateLeftZone; }

  const Clock& clock() const { return *clock_; }
  const TimeZone& timeZone() const { return timeZone_; }

 private:
  const Clock* clock_;
  TimeZone timeZone_;
};

}  // namespace zanthe
