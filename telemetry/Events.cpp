/*
 * Builds telemetry events with a fixed type and payload layout and submits each one as it is
 * built. The named builders put their arguments into an EventDictionary, partly through helpers
 * that keep the beacon and fence layouts alike, and pass it to event, which stamps the time, hands
 * the result to Telemetry and returns it. Calling a builder therefore already reports the event,
 * and the caller need not submit the returned one. Starting, stopping and flushing are forwarded
 * to Telemetry.
 */
#include "telemetry/Events.hpp"

#include <utility>

#include "platform/Battery.hpp"
#include "platform/Clock.hpp"
#include "telemetry/Telemetry.hpp"

namespace zanthe {
namespace {

PayloadValue text(std::string value) {
  return PayloadValue{std::move(value)};
}

// Copies the characters, so the payload does not depend on the storage the view points into.
PayloadValue text(std::string_view value) {
  return PayloadValue{std::string(value)};
}

// An absent text stays in the dictionary as a key without a value, which CodableDictionary::encode
// later skips.
std::optional<PayloadValue> optionalText(std::optional<std::string> value) {
  if (!value) return std::nullopt;
  return text(std::move(*value));
}

// Shared by the beacon builders that take a Proximity, which is written as its toString text.
EventDictionary beaconPayload(std::string beaconId, std::string beaconName, Proximity proximity) {
  return {{Events::Keys::beaconId, text(std::move(beaconId))},
          {Events::Keys::beaconName, text(std::move(beaconName))},
          {Events::Keys::proximity, text(toString(proximity))}};
}

EventDictionary fencePayload(std::string zoneId, std::string zoneName, std::string fenceId,
                             std::string fenceName, const char* engine) {
  // The engine is turned into a std::string explicitly because a const char* converts equally well
  // to both text overloads, and the call would be ambiguous.
  return {{Events::Keys::zoneId, text(std::move(zoneId))},
          {Events::Keys::zoneName, text(std::move(zoneName))},
          {Events::Keys::fenceId, text(std::move(fenceId))},
          {Events::Keys::fenceName, text(std::move(fenceName))},
          {Events::Keys::triggerEngine, text(std::string(engine))}};
}

// Takes the payload by value, so a builder can hand over a temporary or a moved map and get its
// entries back with the others merged in.
EventDictionary withHeadingAndLocation(EventDictionary payload, const Heading& bearing,
                                       const Location& location) {
  payload += toEventDictionary(bearing);
  payload += toEventDictionary(location);
  return payload;
}

}  // namespace

Event Events::event(std::string type, std::optional<EventDictionary> payload,
                    Event::Priority priority) {
  std::optional<CustomPayload> custom;
  // A missing dictionary gives an event with no payload, while an empty one gives an event with an
  // empty payload; encodeEvent writes the first with no payload member and the second as {}.
  if (payload) custom = CustomPayload{std::move(*payload)};
  // The time is taken here, when the event is built, so a later upload does not shift it.
  Event built(std::move(type), std::move(custom), priority, Clock::system().now());
  Telemetry::event(built);
  return built;
}

// Like the other builders that pass only a type, this one leaves the payload absent.
Event Events::sdkInit() {
  return event(Types::sdkInit);
}

Event Events::sdkStarted() {
  return event(Types::sdkStarted);
}

Event Events::sdkStopped() {
  return event(Types::sdkStopped);
}

Event Events::noMotion() {
  return event(Types::noMotion);
}

Event Events::rulesDownloadBegin() {
  return event(Types::rulesDownloadBegin);
}

Event Events::rulesDownloadEnd() {
  return event(Types::rulesDownloadEnd);
}

Event Events::rulesDownloadRequested(std::string cause) {
  return event(Types::rulesDownloadRequested,
               EventDictionary{{Keys::cause, text(std::move(cause))}});
}

// A NaN or infinity among these doubles is accepted here and fails only when the event is encoded,
// with an error naming the key.
Event Events::rulesLoadedForPage(double latitude, double longitude, double radius,
                                 double bufferRadius) {
  return event(Types::rulesLoaded,
               EventDictionary{{Keys::latitude, PayloadValue{latitude}},
                               {Keys::longitude, PayloadValue{longitude}},
                               {Keys::radius, PayloadValue{radius}},
                               {Keys::bufferRadius, PayloadValue{bufferRadius}}});
}

// Without a logEntryType the written payload holds the level and state alone.
Event Events::batteryLevel(std::optional<std::string> logEntryType) {
  const auto battery = Battery::shared();
  return event(Types::batteryLevel,
               EventDictionary{{Keys::batteryLevel, PayloadValue{battery->level()}},
                               {Keys::batteryState, text(toString(battery->state()))},
                               {Keys::logEntryType, optionalText(std::move(logEntryType))}});
}

// This builder, beaconDiscoveryStarted and beaconLost differ only in event type, so a change to
// beaconPayload reaches all three.
Event Events::beaconDiscovered(std::string beaconId, std::string beaconName, Proximity proximity) {
  return event(Types::beaconDiscovered,
               beaconPayload(std::move(beaconId), std::move(beaconName), proximity));
}

Event Events::beaconDiscoveryStarted(std::string beaconId, std::string beaconName,
                                     Proximity proximity) {
  return event(Types::beaconDiscoveryStarted,
               beaconPayload(std::move(beaconId), std::move(beaconName), proximity));
}

Event Events::beaconLost(std::string beaconId, std::string beaconName, Proximity proximity) {
  return event(Types::beaconLost,
               beaconPayload(std::move(beaconId), std::move(beaconName), proximity));
}

// Does not use beaconPayload, since here the text comes from the caller and its key is "promxity",
// not "proximity".
Event Events::zoneCheckedIntoBeacon(std::string zoneId, std::string zoneName, std::string beaconId,
                                    std::string beaconName, std::string promxity) {
  return event(Types::zoneCheckedIntoBeacon,
               EventDictionary{{Keys::zoneId, text(std::move(zoneId))},
                               {Keys::zoneName, text(std::move(zoneName))},
                               {Keys::beaconId, text(std::move(beaconId))},
                               {Keys::beaconName, text(std::move(beaconName))},
                               {Keys::promxity, text(std::move(promxity))}});
}

Event Events::zoneCheckedOutFromBeacon(std::string zoneId, std::string zoneName,
                                       std::string beaconId, std::string beaconName,
                                       Proximity proximity) {
  EventDictionary payload{{Keys::zoneId, text(std::move(zoneId))},
                          {Keys::zoneName, text(std::move(zoneName))}};
  // The zone and beacon keys are disjoint, so the merge overwrites nothing and gives five entries.
  payload += beaconPayload(std::move(beaconId), std::move(beaconName), proximity);
  return event(Types::zoneCheckedOutFromBeacon, std::move(payload));
}

// Shares its event type with zoneCheckedIntoQLFence; the triggerEngine entry, "Native" here and
// "QL" there, is what tells the two apart.
Event Events::zoneCheckedIntoNativeFence(std::string zoneId, std::string zoneName,
                                         std::string fenceId, std::string fenceName,
                                         const Heading& bearing, const Location& location) {
  return event(
      Types::zoneCheckedIntoFence,
      withHeadingAndLocation(fencePayload(std::move(zoneId), std::move(zoneName),
                                          std::move(fenceId), std::move(fenceName), kNativeEngine),
                             bearing, location));
}

Event Events::zoneCheckedIntoQLFence(std::string zoneId, std::string zoneName, std::string fenceId,
                                     std::string fenceName, const Heading& bearing,
                                     const Location& location) {
  return event(
      Types::zoneCheckedIntoFence,
      withHeadingAndLocation(fencePayload(std::move(zoneId), std::move(zoneName),
                                          std::move(fenceId), std::move(fenceName), kQLEngine),
                             bearing, location));
}

// Check-outs also use one event type for both engines, but the QL builder adds an accuracy and a
// distance that this one does not set.
Event Events::zoneCheckedOutFromNativeFence(std::string zoneId, std::string zoneName,
                                            std::string fenceId, std::string fenceName,
                                            const Heading& bearing, const Location& location) {
  return event(
      Types::zoneCheckedOutFromFence,
      withHeadingAndLocation(fencePayload(std::move(zoneId), std::move(zoneName),
                                          std::move(fenceId), std::move(fenceName), kNativeEngine),
                             bearing, location));
}

Event Events::zoneCheckedOutFromQLFence(std::string zoneId, std::string zoneName,
                                        std::string fenceId, std::string fenceName,
                                        double checkoutDistanceAccuracy,
                                        double distanceFromCheckedInFence, const Heading& bearing,
                                        const Location& location) {
  EventDictionary payload = fencePayload(std::move(zoneId), std::move(zoneName), std::move(fenceId),
                                         std::move(fenceName), kQLEngine);
  // Both entries go in before the heading and location are merged, and insert_or_assign would
  // replace a value already stored under the key.
  payload.insert_or_assign(Keys::accuracy, PayloadValue{checkoutDistanceAccuracy});
  payload.insert_or_assign(Keys::distance, PayloadValue{distanceFromCheckedInFence});
  return event(Types::zoneCheckedOutFromFence,
               withHeadingAndLocation(std::move(payload), bearing, location));
}

// Sets neither a zone nor a trigger engine, so it builds its two fence entries itself instead of
// calling fencePayload.
Event Events::fenceCrossed(std::string fenceId, std::string fenceName, const Heading& bearing,
                           const Location& location) {
  return event(
      Types::fenceCrossed,
      withHeadingAndLocation(EventDictionary{{Keys::fenceId, text(std::move(fenceId))},
                                             {Keys::fenceName, text(std::move(fenceName))}},
                             bearing, location));
}

// The type argument becomes a payload entry; the event's own type is always "location".
Event Events::locationUpdated(const Location& location, std::optional<std::string> type,
                              std::optional<std::string> filterResult) {
  EventDictionary payload{{Keys::type, optionalText(std::move(type))},
                          {Keys::filterResult, optionalText(std::move(filterResult))}};
  payload += toEventDictionary(location);
  return event(Types::location, std::move(payload));
}

Event Events::gpsAccuracyRequested(double accuracy) {
  return event(Types::gpsAccuracyRequested,
               EventDictionary{{Keys::targetAccuracy, PayloadValue{accuracy}}});
}

void Events::start() {
  Telemetry::start();
}

void Events::stop() {
  Telemetry::stop();
}

// Unlike start and stop, which are static calls on Telemetry, this acts on the shared instance.
void Events::flushAll() {
  Telemetry::shared()->flushAll();
}

}  // namespace zanthe
