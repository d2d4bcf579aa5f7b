// PageRequest: the body of a request for the page of zones around the device: when and why it was
// made, the application and engine state, the device and application records, and the fix.
//
//   PageRequest request = PageRequest::make(PageRequestType::paging, fix);
//   std::string body = json::encodeText(request.encode());
//
// A value; immutable after construction. The device and application records are taken in their
// own JSON form from `PageRequestSources`, which owns how they are built.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/context/SDKApplicationState.hpp"
#include "core/context/TriggerEngine.hpp"
#include "platform/Clock.hpp"
#include "platform/Date.hpp"
#include "platform/Json.hpp"
#include "platform/Location.hpp"
#include "zones/pagination/PageRequestType.hpp"

namespace zanthe {

// Where a page request takes what the paginator does not know itself, and where it reports its
// downloads. `system()` reads the SDK context, the system clock and the host's custom event
// metadata; tests replace single members.
struct PageRequestSources {
  const Clock* clock = nullptr;  // REQUIRES: outlives the requests made with it
  std::function<SDKApplicationState()> applicationState;
  std::function<TriggerEngine()> triggerEngine;
  // The device record (with a fresh identifier and the operating-system information) as a JSON
  // object.
  std::function<json::Value()> deviceInfo;
  // The application record carrying the given custom event metadata, as a JSON object.
  std::function<json::Value(const std::map<std::string, std::string>&)> appInfo;
  // The host's custom event metadata; empty when it set none.
  std::function<std::map<std::string, std::string>()> customEventMetaData;
  // The steps of a page download reported as telemetry events; `rulesDownloadRequested` gets the
  // request type's text as its cause. Each one left empty is raised on EventBus::shared() as a
  // plain event of the paginator's own making.
  std::function<void(std::string_view cause)> rulesDownloadRequested;
  std::function<void()> rulesDownloadBegin;
  std::function<void()> rulesDownloadEnd;

  static PageRequestSources system();
};

struct PageRequest {
  static constexpr std::string_view kSubmissionTimeKey = "submissionTime";
  static constexpr std::string_view kRequestTypeKey = "requestType";
  static constexpr std::string_view kApplicationStateKey = "applicationState";
  static constexpr std::string_view kCurrentSDKModeKey = "currentSDKMode";
  static constexpr std::string_view kDeviceInfoKey = "deviceInfo";
  static constexpr std::string_view kAppInfoKey = "appInfo";
  static constexpr std::string_view kLatitudeKey = "latitude";
  static constexpr std::string_view kLongitudeKey = "longitude";
  static constexpr std::string_view kAltitudeKey = "altitude";
  static constexpr std::string_view kVerticalAccuracyKey = "verticalAccuracy";
  static constexpr std::string_view kHorizontalAccuracyKey = "horizontalAccuracy";
  static constexpr std::string_view kSpeedKey = "speed";
  static constexpr std::string_view kBearingKey = "bearing";
  static constexpr std::string_view kFloorKey = "floor";
  // Declared by the wire format, never written.
  static constexpr std::string_view kNetworkInfoKey = "networkInfo";

  static constexpr std::string_view kSDKModeNormal = "Normal";  // the framework's own engine
  static constexpr std::string_view kSDKModeNative = "Native";

  Date submissionTime;
  PageRequestType requestType = PageRequestType::paging;
  SDKApplicationState applicationState = SDKApplicationState::foreground;
  TriggerEngine triggerEngine = TriggerEngine::ql;
  json::Value deviceInfo;
  json::Value appInfo;
  Location location;

  // A request made now for `location`, with the state and records the sources give.
  static PageRequest make(PageRequestType type, const Location& location,
                          const PageRequestSources& sources = PageRequestSources::system());

  // One object with the keys in wire order; "floor" only when the fix has a floor.
  json::Value encode() const;

  bool operator==(const PageRequest&) const = default;
};

}  // namespace zanthe
