#include "legacy/infrastructure/notation/QLClassMaps.hpp"

#include <array>
#include <cstddef>

namespace zanthe {

namespace {

// The text of a string literal behind its length as four little-endian bytes (the literal's
// terminating NUL is not stored).
template <std::size_t N>
consteval std::array<std::uint8_t, N + 3> lengthPrefixed(const char (&text)[N]) {
  static_assert(N - 1 <= UINT32_MAX);
  std::array<std::uint8_t, N + 3> bytes{};
  const auto length = static_cast<std::uint32_t>(N - 1);
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
  for (std::size_t i = 0; i + 1 < N; ++i) bytes[4 + i] = static_cast<std::uint8_t>(text[i]);
  return bytes;
}

// clang-format off
constexpr auto Foundation_ClassMap_json = lengthPrefixed(R"json([
{"ObjC":["NSMutableArray","NSArray"],"Java":"java.util.ArrayList"},
{"ObjC":["NSMutableSet","NSSet"],"Java":"java.util.HashSet"},
{"ObjC":["NSMutableOrderedSet","NSOrderedSet"],"Java":"java.util.LinkedHashSet"},
{"ObjC":["NSMutableDictionary","NSDictionary"],"Java":["java.util.HashMap","java.util.TreeMap","java.util.LinkedHashMap"]},
{"ObjC":"NSDate","Java":"java.lang.Date"},
{"ObjC":"UIImage","Java":"java.awt.Image"},
{"ObjC":"NSString","Java":"java.lang.String"},
{"ObjC":"NSNumber","Java":"java.lang.Number"},
{"ObjC":"NSIndexPath","Java":"com.qlzanthe.korvane.lang.IndexPath"},
{"ObjC":"QLIndexPathSet","Java":"com.qlzanthe.korvane.util.IndexPathSet"},
{"ObjC":"QLIndexPathMap","Java":"com.qlzanthe.korvane.util.IndexPathMap"},
{"ObjC":"_NSRange","Java":"com.qlzanthe.korvane.lang.Range"}
]
)json");

constexpr auto QLApplicationModel_ClassMap_json = lengthPrefixed(R"json([
{"ObjC":"QLPoint","Java":"com.qlzanthe.sdk.model.geo.Point"},
{"ObjC":"QLNotImplementedException","Java":"com.qlzanthe.sdk.lang.exception.NotImplementedException"},
{"ObjC":"QLLogEntry","Java":"com.qlzanthe.sdk.application.model.log.LogEntry"},
{"ObjC":"QLRuleSet","Java":"com.qlzanthe.sdk.ruleEngine.model.rule.RuleSet"},
{"ObjC":"QLFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.Filter"},
{"ObjC":"QLDateRangeFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.DateRangeFilter"},
{"ObjC":"QLTemporalFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.TemporalFilter"},
{"ObjC":"QLCheckInNotification","Java":"com.qlzanthe.sdk.application.model.action.notification.CheckInNotification"},
{"ObjC":"QLRequest","Java":"com.qlzanthe.sdk.transport.model.request.Request"},
{"ObjC":"QLTransaction","Java":"com.qlzanthe.sdk.transport.model.Transaction"},
{"ObjC":"QLRule","Java":"com.qlzanthe.sdk.ruleEngine.model.rule.Rule"},
{"ObjC":"QLAction","Java":"com.qlzanthe.sdk.ruleEngine.model.action.Action"},
{"ObjC":"QLCriterionFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.CriterionFilter"},
{"ObjC":"QLCheckInNotification","Java":"com.qlzanthe.sdk.application.model.action.notification.CheckInNotification"},
{"ObjC":"QLIndexPathSet","Java":"com.qlzanthe.sdk.model.collections.IndexPathSet"},
{"ObjC":"QLRulesResponse","Java":"com.qlzanthe.sdk.web.api.model.rules.RulesResponse"},
{"ObjC":"QLDevice","Java":"com.qlzanthe.sdk.application.model.device.Device"},
{"ObjC":"QLAuthenticationSuccessResponse","Java":"com.qlzanthe.sdk.web.api.model.authentication.AuthenticationSuccessResponse"},
{"ObjC":"QLPlaceholder","Java":"com.qlzanthe.sdk.model.Placeholder"},
{"ObjC":"QLIndexPathMap","Java":"com.qlzanthe.sdk.model.collections.IndexPathMap"},
{"ObjC":"QLGeoProcessor","Java":"com.qlzanthe.sdk.process.geo.GeoProcessor"},
{"ObjC":"QLConvexHullFinder","Java":"com.qlzanthe.sdk.process.geo.ConvexHullFinder"},
{"ObjC":"QLPolygon","Java":"com.qlzanthe.sdk.model.geo.Polygon"},
{"ObjC":"QLAuthenticationResponse","Java":"com.qlzanthe.sdk.web.api.model.authentication.AuthenticationResponse"},
{"ObjC":"QLGeometry","Java":"com.qlzanthe.sdk.model.geo.Geometry"},
{"ObjC":"QLAuthenticationDeniedResponse","Java":"com.qlzanthe.sdk.web.api.model.authentication.AuthenticationDeniedResponse"},
{"ObjC":"QLEchoRequest","Java":"com.qlzanthe.sdk.transport.model.request.EchoRequest"},
{"ObjC":"QLManagedObject","Java":"com.qlzanthe.sdk.model.ManagedObject"},
{"ObjC":"QLApplicationNotificationAction","Java":"com.qlzanthe.sdk.application.model.action.ApplicationNotificationAction"},
{"ObjC":"QLFence","Java":"com.qlzanthe.sdk.application.model.geo.Fence"},
{"ObjC":"QLErrorResponse","Java":"com.qlzanthe.sdk.transport.model.response.ErrorResponse"},
{"ObjC":"QLErrorResponse","Java":"com.qlzanthe.sdk.transport.model.response.ErrorResponse"},
{"ObjC":"QLCompositeFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.CompositeFilter"},
{"ObjC":"QLAuthenticationErrorResponse","Java":"com.qlzanthe.sdk.web.api.model.authentication.AuthenticationErrorResponse"},
{"ObjC":"QLNotification","Java":"com.qlzanthe.sdk.application.model.action.notification.Notification"},
{"ObjC":"QLObservable","Java":"com.qlzanthe.sdk.util.Observable"},
{"ObjC":"QLIndexPathCollection","Java":"com.qlzanthe.sdk.model.collections.IndexPathCollection"},
{"ObjC":"QLMessageAction","Java":"com.qlzanthe.sdk.application.model.action.MessageAction"},
{"ObjC":"QLAuthenticatedRequest","Java":"com.qlzanthe.sdk.web.api.model.authentication.AuthenticatedRequest"},
{"ObjC":"QLRulesRequest","Java":"com.qlzanthe.sdk.web.api.model.rules.RulesRequest"},
{"ObjC":"QLResponse","Java":"com.qlzanthe.sdk.transport.model.response.Response"},
{"ObjC":"QLEchoResponse","Java":"com.qlzanthe.sdk.transport.model.response.EchoResponse"},
{"ObjC":"QLFenceFilter","Java":"com.qlzanthe.sdk.application.model.filter.impl.FenceFilter"},
{"ObjC":"QLNotificationLogEntry","Java":"com.qlzanthe.sdk.application.model.log.NotificationLogEntry"},
{"ObjC":"QLSpatialFilter","Java":"com.qlzanthe.sdk.application.model.filter.SpatialFilter"},
{"ObjC":"QLLocation","Java":"com.qlzanthe.sdk.model.geo.Location"},
{"ObjC":"QLPositionSample","Java":"com.qlzanthe.sdk.application.model.geo.PositionSample"},
{"ObjC":"QLAuthenticationRequest","Java":"com.qlzanthe.sdk.web.api.model.authentication.AuthenticationRequest"},
{"ObjC":"QLTimeOfDayRangeFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.TimeOfDayRangeFilter"},
{"ObjC":"QLConfiguration","Java":"com.qlzanthe.sdk.application.model.configuration.Configuration"},
{"ObjC":"QLCircle","Java":"com.qlzanthe.sdk.model.geo.Circle"},
{"ObjC":"QLAdminCredentials","Java":"com.qlzanthe.sdk.web.api.model.authentication.credentials.AdminCredentials"},
{"ObjC":"QLDeviceCredentials","Java":"com.qlzanthe.sdk.web.api.model.authentication.credentials.DeviceCredentials"},
{"ObjC":"QLAcceleration","Java":"com.qlzanthe.sdk.application.model.device.Acceleration"},
{"ObjC":"QLScheduleFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.ScheduleFilter"},
{"ObjC":"QLUpdateRulesAction","Java":"com.qlzanthe.sdk.ruleEngine.model.action.UpdateRulesAction"},
{"ObjC":"QLURLAction","Java":"com.qlzanthe.sdk.application.model.action.URLAction"},
{"ObjC":"QLTimeOfDayRange","Java":"com.qlzanthe.sdk.schedule.model.range.TimeOfDayRange"},
{"ObjC":"QLDateRange","Java":"com.qlzanthe.sdk.schedule.model.range.DateRange"},
{"ObjC":"QLBoundingBox","Java":"com.qlzanthe.sdk.model.geo.BoundingBox"},
{"ObjC":"QLTimeOfDay","Java":"com.qlzanthe.sdk.schedule.model.value.TimeOfDay"},
{"ObjC":"QLBearingFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.BearingFilter"},
{"ObjC":"QLPercentageCrossedFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.PercentageCrossedFilter"},
{"ObjC":"QLSequenceFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.SequenceFilter"},
{"ObjC":"QLSpeedFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.SpeedFilter"},
{"ObjC":"QLIntegerRange","Java":"com.qlzanthe.sdk.model.IntegerRange"},
{"ObjC":"QLLineString","Java":"com.qlzanthe.sdk.model.geo.LineString"},
{"ObjC":"QLGenericFailureResponse","Java":"com.qlzanthe.sdk.web.api.model.customer.GenericFailureResponse"},
{"ObjC":"QLBeacon","Java":"com.qlzanthe.sdk.application.model.indoor.Beacon"},
{"ObjC":"QLBeaconFilter","Java":"com.qlzanthe.sdk.application.model.filter.impl.BeaconFilter"},
{"ObjC":"QLCalendarDateRange","Java":"com.qlzanthe.sdk.schedule.model.range.CalendarDateRange"},
{"ObjC":"QLCalendarDateRangeFilter","Java":"com.qlzanthe.sdk.ruleEngine.model.filter.impl.CalendarDateRangeFilter"},
{"ObjC":"QLCalendarDate","Java":"com.qlzanthe.sdk.schedule.model.value.CalendarDate"},
{"ObjC":"QLVersion","Java":"com.qlzanthe.sdk.util.Version"},
{"ObjC":"QLBatteryLevelFilter","Java":"com.qlzanthe.sdk.application.model.filter.impl.BatteryLevelFilter"},
{"ObjC":"QLHeadingFilter","Java":"com.qlzanthe.sdk.application.model.filter.impl.HeadingFilter"},
{"ObjC":"QLZoneCheckInOutAction","Java":"com.qlzanthe.sdk.application.model.action.ZoneCheckInOutAction"},
{"ObjC":"QLClientData","Java":"com.qlzanthe.sdk.web.api.model.rules.ClientData"},
{"ObjC":"QLDeviceConfiguration","Java":"com.qlzanthe.sdk.application.model.device.DeviceConfiguration"},
{"ObjC":"QLAccuracySuppressionConfiguration","Java":"com.qlzanthe.sdk.application.model.device.DeviceConfiguration$AccuracySuppression"},
{"ObjC":"QLTelemetryConfiguration","Java":"com.qlzanthe.sdk.application.model.device.DeviceConfiguration$Telemetry"},
{"ObjC":"QLStarvationDetectorConfiguration","Java":"com.qlzanthe.sdk.application.model.device.DeviceConfiguration$StarvationDetector"}
]
)json");
// clang-format on

std::string_view textOf(std::span<const std::uint8_t> stored) {
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(stored[i]) << (8 * i);
  return {reinterpret_cast<const char*>(stored.data() + 4), length};
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()),
          reinterpret_cast<const std::uint8_t*>(text.data()) + text.size()};
}

}  // namespace

std::span<const std::uint8_t> QLFoundationClassMapStorage() {
  return Foundation_ClassMap_json;
}
std::span<const std::uint8_t> QLApplicationModelClassMapStorage() {
  return QLApplicationModel_ClassMap_json;
}

std::string_view QLFoundationClassMapText() {
  return textOf(Foundation_ClassMap_json);
}
std::string_view QLApplicationModelClassMapText() {
  return textOf(QLApplicationModel_ClassMap_json);
}

std::vector<std::uint8_t> QLFoundationClassMap() {
  return bytesOf(QLFoundationClassMapText());
}
std::vector<std::uint8_t> QLApplicationModelClassMap() {
  return bytesOf(QLApplicationModelClassMapText());
}

}  // namespace zanthe
