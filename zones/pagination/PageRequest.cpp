/*
 * Gathers the state of the moment into a page request and writes it as one flat JSON object. The
 * sources supply the time, application state, engine and records, and the caller supplies the
 * reason and the fix. After make has copied these in, encode reads only the request's own fields,
 * so encoding later does not change the submission time.
 */
#include "zones/pagination/PageRequest.hpp"

#include <string>

#include "core/context/ZantheSDKContext.hpp"

namespace zanthe {

PageRequestSources PageRequestSources::system() {
  // The three download callbacks stay empty here, which makes the paginator raise its own events
  // instead.
  PageRequestSources sources;
  sources.clock = &Clock::system();
  // Looks the context up at each call, so a request sees the state at the time it is made, not
  // when the sources were built.
  sources.applicationState = [] { return ZantheSDKContext::shared()->applicationState(); };
  sources.triggerEngine = [] { return ZantheSDKContext::shared()->triggerEngine(); };
  // The device and application records belong to the trigger-event records; until those are
  // wired in here, both go out as empty objects.
  sources.deviceInfo = [] { return json::Value::object(); };
  sources.appInfo = [](const std::map<std::string, std::string>&) { return json::Value::object(); };
  sources.customEventMetaData = [] { return std::map<std::string, std::string>{}; };
  return sources;
}

// REQUIRES: a non-null clock and the five state and record functions set; calling an empty one
// throws std::bad_function_call.
PageRequest PageRequest::make(PageRequestType type, const Location& location,
                              const PageRequestSources& sources) {
  PageRequest request;
  request.submissionTime = sources.clock->now();
  request.requestType = type;
  request.applicationState = sources.applicationState();
  request.triggerEngine = sources.triggerEngine();
  request.deviceInfo = sources.deviceInfo();
  request.appInfo = sources.appInfo(sources.customEventMetaData());
  request.location = location;
  return request;
}

json::Value PageRequest::encode() const {
  auto key = [](std::string_view k) { return std::string(k); };
  json::Value out = json::Value::object();
  out[key(kSubmissionTimeKey)] = submissionTime.utcText();
  out[key(kRequestTypeKey)] = std::string(toString(requestType));
  out[key(kApplicationStateKey)] = std::string(toString(applicationState));
  // Raw value 0 is written as "Normal" and every other engine as "Native".
  out[key(kCurrentSDKModeKey)] =
      std::string(rawValue(triggerEngine) == 0 ? kSDKModeNormal : kSDKModeNative);
  out[key(kDeviceInfoKey)] = deviceInfo;
  out[key(kAppInfoKey)] = appInfo;
  out[key(kLatitudeKey)] = location.coordinate.latitude;
  out[key(kLongitudeKey)] = location.coordinate.longitude;
  out[key(kAltitudeKey)] = location.altitude;
  out[key(kVerticalAccuracyKey)] = location.verticalAccuracy;
  out[key(kHorizontalAccuracyKey)] = location.horizontalAccuracy;
  out[key(kSpeedKey)] = location.speed;
  // The fix's course goes out under the key "bearing".
  out[key(kBearingKey)] = location.course;
  if (location.floor) out[key(kFloorKey)] = *location.floor;
  return out;
}

}  // namespace zanthe
