/*
 * Copies readings of a location fix or a heading into payload entries under the fixed key names,
 * and reads a proximity back from its word. Both dictionary builders go through one helper, so
 * their entries have the same form.
 */
#include "core/event_bus/EventDictionary.hpp"

#include <string>

namespace zanthe {
namespace {

// Because the argument is a double, the variant takes its double alternative and not float; a
// variant holding the same number as float would compare unequal.
std::pair<const std::string, std::optional<PayloadValue>> entry(std::string_view key,
                                                                double value) {
  return {std::string(key), PayloadValue{value}};
}

}  // namespace

EventDictionary toEventDictionary(const Location& fix) {
  using Keys = EventDictionaryKeys;
  return EventDictionary{
      entry(Keys::latitude, fix.coordinate.latitude),
      entry(Keys::longitude, fix.coordinate.longitude),
      entry(Keys::altitude, fix.altitude),
      entry(Keys::horizontalAccuracy, fix.horizontalAccuracy),
      entry(Keys::verticalAccuracy, fix.verticalAccuracy),
      entry(Keys::speed, fix.speed),
  };
}

EventDictionary toEventDictionary(const Heading& heading) {
  using Keys = EventDictionaryKeys;
  return EventDictionary{
      entry(Keys::trueHeading, heading.trueHeading),
      entry(Keys::magneticHeading, heading.magneticHeading),
      entry(Keys::headingAccuracy, heading.headingAccuracy),
  };
}

Proximity proximityFromDescription(std::string_view description) {
  // Comparing with toString keeps the words in one place. Unknown is left out of the list because
  // it is the result when nothing matches.
  for (Proximity p : {Proximity::immediate, Proximity::near, Proximity::far}) {
    if (description == toString(p)) return p;
  }
  return Proximity::unknown;
}

}  // namespace zanthe
