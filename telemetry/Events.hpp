// Events: the catalogue of the framework's named telemetry events. Each builder fixes the event
// type and the payload keys, fills the values from its arguments and the platform, and hands the
// event (priority normal) to Telemetry::event; it also returns it.
//
//   Events::rulesDownloadRequested("paging");   // "rulesDownloadRequested" {"cause":"paging"}
//   Events::zoneCheckedIntoQLFence(zone, name, fence, fenceName, heading, fix);
//
// Type names and keys are the telemetry endpoint's, spelled exactly ("promxity" of
// "zoneCheckedIntoBeacon" included). The fence builders add the heading entries, then the location
// entries (EventDictionary), after their own. An optional text that is absent leaves its key out
// of the upload. Builders run on the caller's thread and read the battery there.
#pragma once

#include <optional>
#include <string>

#include "core/event_bus/EventDictionary.hpp"
#include "core/event_bus/Event.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class Events {
 public:
  struct Types {
    static constexpr const char* sdkInit = "sdkInit";
    static constexpr const char* sdkStarted = "sdkStarted";
    static constexpr const char* sdkStopped = "sdkStopped";
    static constexpr const char* noMotion = "noMotion";
    static constexpr const char* rulesDownloadBegin = "rulesDownloadBegin";
    static constexpr const char* rulesDownloadEnd = "rulesDownloadEnd";
    static constexpr const char* rulesDownloadRequested = "rulesDownloadRequested";
    static constexpr const char* rulesLoaded = "rulesLoaded";
    static constexpr const char* batteryLevel = "batteryLevel";
    static constexpr const char* beaconDiscovered = "beaconDiscovered";
    static constexpr const char* beaconDiscoveryStarted = "beaconDiscoveryStarted";
    static constexpr const char* beaconLost = "beaconLost";
    static constexpr const char* zoneCheckedIntoBeacon = "zoneCheckedIntoBeacon";
    static constexpr const char* zoneCheckedOutFromBeacon = "zoneCheckedOutFromBeacon";
    static constexpr const char* zoneCheckedIntoFence = "zoneCheckedIntoFence";
    static constexpr const char* zoneCheckedOutFromFence = "zoneCheckedOutFromFence";
    static constexpr const char* fenceCrossed = "fenceCrossed";
    static constexpr const char* location = "location";
    static constexpr const char* gpsAccuracyRequested = "gpsAccuracyRequested";
  };
  struct Keys {
    static constexpr const char* cause = "cause";
    static constexpr const char* latitude = "latitude";
    static constexpr const char* longitude = "longitude";
    static constexpr const char* radius = "radius";
    static constexpr const char* bufferRadius = "bufferRadius";
    static constexpr const char* batteryLevel = "batteryLevel";
    static constexpr const char* batteryState = "batteryState";
    static constexpr const char* logEntryType = "logEntryType";
    static constexpr const char* beaconId = "beaconId";
    static constexpr const char* beaconName = "beaconName";
    static constexpr const char* proximity = "proximity";
    static constexpr const char* promxity = "promxity";
    static constexpr const char* zoneId = "zoneId";
    static constexpr const char* zoneName = "zoneName";
    static constexpr const char* fenceId = "fenceId";
    static constexpr const char* fenceName = "fenceName";
    static constexpr const char* triggerEngine = "triggerEngine";
    static constexpr const char* accuracy = "accuracy";
    static constexpr const char* distance = "distance";
    static constexpr const char* type = "type";
    static constexpr const char* filterResult = "filterResult";
    static constexpr const char* targetAccuracy = "targetAccuracy";
  };
  static constexpr const char* kNativeEngine = "Native";
  static constexpr const char* kQLEngine = "QL";

  // Builds the event now (fresh identifier) and hands it to Telemetry::event.
  static Event event(std::string type, std::optional<EventDictionary> payload = std::nullopt,
                     Event::Priority priority = Event::Priority::normal);

  static Event sdkInit();
  static Event sdkStarted();
  static Event sdkStopped();
  static Event noMotion();
  static Event rulesDownloadBegin();
  static Event rulesDownloadEnd();
  // `cause`: "rdi", "sync" or "paging".
  static Event rulesDownloadRequested(std::string cause);
  static Event rulesLoadedForPage(double latitude, double longitude, double radius,
                                  double bufferRadius);
  // Reads Battery::shared() now.
  static Event batteryLevel(std::optional<std::string> logEntryType);
  static Event beaconDiscovered(std::string beaconId, std::string beaconName, Proximity proximity);
  static Event beaconDiscoveryStarted(std::string beaconId, std::string beaconName,
                                      Proximity proximity);
  static Event beaconLost(std::string beaconId, std::string beaconName, Proximity proximity);
  // `promxity` is the caller's text, passed on unchanged.
  static Event zoneCheckedIntoBeacon(std::string zoneId, std::string zoneName, std::string beaconId,
                                     std::string beaconName, std::string promxity);
  static Event zoneCheckedOutFromBeacon(std::string zoneId, std::string zoneName,
                                        std::string beaconId, std::string beaconName,
                                        Proximity proximity);
  static Event zoneCheckedIntoNativeFence(std::string zoneId, std::string zoneName,
                                          std::string fenceId, std::string fenceName,
                                          const Heading& bearing, const Location& location);
  static Event zoneCheckedIntoQLFence(std::string zoneId, std::string zoneName, std::string fenceId,
                                      std::string fenceName, const Heading& bearing,
                                      const Location& location);
  static Event zoneCheckedOutFromNativeFence(std::string zoneId, std::string zoneName,
                                             std::string fenceId, std::string fenceName,
                                             const Heading& bearing, const Location& location);
  static Event zoneCheckedOutFromQLFence(std::string zoneId, std::string zoneName,
                                         std::string fenceId, std::string fenceName,
                                         double checkoutDistanceAccuracy,
                                         double distanceFromCheckedInFence, const Heading& bearing,
                                         const Location& location);
  static Event fenceCrossed(std::string fenceId, std::string fenceName, const Heading& bearing,
                            const Location& location);
  static Event locationUpdated(const Location& location, std::optional<std::string> type,
                               std::optional<std::string> filterResult);
  static Event gpsAccuracyRequested(double accuracy);

  // Telemetry::start(), Telemetry::stop(), and a flush of every batch of the shared service.
  static void start();
  static void stop();
  static void flushAll();
};

}  // namespace zanthe
