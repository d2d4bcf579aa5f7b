#include "core/context/Configuration.hpp"

#include <tuple>
#include <type_traits>

#include "core/context/ZantheSDKConstants.hpp"

namespace zanthe {
namespace {

template <typename T>
struct Field {
  std::string_view key;
  T Configuration::*member;
};

// The one list of the fields, in field order: it gives the coding keys and drives encoding and
// decoding, so the three can never disagree.
constexpr auto kFields = std::make_tuple(
    Field<Url>{"configurationUrl", &Configuration::configurationUrl},
    Field<Url>{"pageUrl", &Configuration::pageUrl},
    Field<double>{"fenceTrackerWifiAccuracyTriggerThreshold",
                  &Configuration::fenceTrackerWifiAccuracyTriggerThreshold},
    Field<double>{"fenceTrackerGpsAccuracyTriggerThreshold",
                  &Configuration::fenceTrackerGpsAccuracyTriggerThreshold},
    Field<double>{"fenceTrackerCheckoutDistance", &Configuration::fenceTrackerCheckoutDistance},
    Field<double>{"fenceTrackerMinAccuracyRequiredForHighAccuracyFence",
                  &Configuration::fenceTrackerMinAccuracyRequiredForHighAccuracyFence},
    Field<double>{"fenceTrackerSignificantMovementThreshold",
                  &Configuration::fenceTrackerSignificantMovementThreshold},
    Field<double>{"fenceTrackerHittingReevaluationDistance",
                  &Configuration::fenceTrackerHittingReevaluationDistance},
    Field<double>{"fenceTrackerFocusedFenceReevaluationDistance",
                  &Configuration::fenceTrackerFocusedFenceReevaluationDistance},
    Field<double>{"fenceTrackerHighAccuracyFenceSizeThreshold",
                  &Configuration::fenceTrackerHighAccuracyFenceSizeThreshold},
    Field<double>{"fenceTrackerGpsAccuracyTrackingThreshold",
                  &Configuration::fenceTrackerGpsAccuracyTrackingThreshold},
    Field<double>{"accuracyModifierFocalDistanceCoefficient",
                  &Configuration::accuracyModifierFocalDistanceCoefficient},
    Field<double>{"beaconTrackerReevaluationDistance",
                  &Configuration::beaconTrackerReevaluationDistance},
    Field<double>{"beaconTrackerActivationCoefficient",
                  &Configuration::beaconTrackerActivationCoefficient},
    Field<double>{"beaconTrackerActivationDistance",
                  &Configuration::beaconTrackerActivationDistance},
    Field<bool>{"periodicPollingEnabled", &Configuration::periodicPollingEnabled},
    Field<double>{"periodicPollingLocationBasicTriggerThreshold",
                  &Configuration::periodicPollingLocationBasicTriggerThreshold},
    Field<double>{"periodicPollingLocationFurtherTriggerThreshold",
                  &Configuration::periodicPollingLocationFurtherTriggerThreshold},
    Field<double>{"periodicPollingLocationFarthestTriggerThreshold",
                  &Configuration::periodicPollingLocationFarthestTriggerThreshold},
    Field<std::string>{"useCaseType", &Configuration::useCaseType},
    Field<bool>{"accuracySuppressionEnabled", &Configuration::accuracySuppressionEnabled},
    Field<double>{"accuracySuppressionMaxAccuracy", &Configuration::accuracySuppressionMaxAccuracy},
    Field<double>{"accuracySuppressionMaxAccuracyTimeInterval",
                  &Configuration::accuracySuppressionMaxAccuracyTimeInterval},
    Field<double>{"accuracySuppressionMinAccuracy", &Configuration::accuracySuppressionMinAccuracy},
    Field<double>{"accuracySuppressionMinAccuracyTimeInterval",
                  &Configuration::accuracySuppressionMinAccuracyTimeInterval},
    Field<double>{"accuracySuppressionGracePeriod", &Configuration::accuracySuppressionGracePeriod},
    Field<bool>{"starvationDetectorEnabled", &Configuration::starvationDetectorEnabled},
    Field<double>{"starvationDetectorSecsAllowedPerMetre",
                  &Configuration::starvationDetectorSecsAllowedPerMetre},
    Field<double>{"starvationDetectorMinAllowedStarvationTimeInterval",
                  &Configuration::starvationDetectorMinAllowedStarvationTimeInterval},
    Field<bool>{"locationInputFilteringEnabled", &Configuration::locationInputFilteringEnabled},
    Field<bool>{"telemetryLoggingEnabled", &Configuration::telemetryLoggingEnabled},
    Field<Url>{"telemetryEndpoint", &Configuration::telemetryEndpoint},
    Field<std::int64_t>{"telemetryBatchSize", &Configuration::telemetryBatchSize},
    Field<double>{"telemetryTimeout", &Configuration::telemetryTimeout},
    Field<std::int64_t>{"telemetryQueueSize", &Configuration::telemetryQueueSize},
    Field<std::vector<std::string>>{"telemetryEventTypeBlacklist",
                                    &Configuration::telemetryEventTypeBlacklist},
    Field<std::int64_t>{"maximumPageSize", &Configuration::maximumPageSize},
    Field<std::string>{"triggerEngine", &Configuration::triggerEngine},
    Field<std::string>{"disableBackgroundLocation", &Configuration::disableBackgroundLocation});

static_assert(std::tuple_size_v<decltype(kFields)> == Configuration::kFieldCount);

}  // namespace

const std::array<std::string_view, Configuration::kFieldCount>& Configuration::codingKeys() {
  static const auto keys = std::apply(
      [](const auto&... field) { return std::array<std::string_view, kFieldCount>{field.key...}; },
      kFields);
  return keys;
}

std::optional<std::size_t> Configuration::codingKeyIndex(std::string_view text) {
  const auto& keys = codingKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == text) return i;
  }
  return std::nullopt;
}

const Configuration& Configuration::defaultConfiguration() {
  using C = ZantheSDKConstants;
  static const Configuration value{
      .configurationUrl = C::defaultConfigurationUrl(),
      .pageUrl = C::defaultPageUrl(),
      .fenceTrackerWifiAccuracyTriggerThreshold =
          C::defaultFenceTrackerWifiAccuracyTriggerThreshold(),
      .fenceTrackerGpsAccuracyTriggerThreshold =
          C::defaultFenceTrackerGpsAccuracyTriggerThreshold(),
      .fenceTrackerCheckoutDistance = C::defaultFenceTrackerCheckoutDistance(),
      .fenceTrackerMinAccuracyRequiredForHighAccuracyFence =
          C::defaultFenceTrackerMinAccuracyRequiredForHighAccuracyFence(),
      .fenceTrackerSignificantMovementThreshold =
          C::defaultFenceTrackerSignificantMovementThreshold(),
      .fenceTrackerHittingReevaluationDistance =
          C::defaultFenceTrackerHittingReevaluationDistance(),
      .fenceTrackerFocusedFenceReevaluationDistance =
          C::defaultFenceTrackerFocusedFenceReevaluationDistance(),
      .fenceTrackerHighAccuracyFenceSizeThreshold = C::kFenceTrackerHighAccuracyFenceSizeThreshold,
      .fenceTrackerGpsAccuracyTrackingThreshold =
          C::defaultFenceTrackerGpsAccuracyTrackingThreshold(),
      .accuracyModifierFocalDistanceCoefficient =
          C::defaultAccuracyModifierFocalDistanceCoefficient(),
      .beaconTrackerReevaluationDistance = C::defaultBeaconTrackerReevaluationDistance(),
      .beaconTrackerActivationCoefficient = C::defaultBeaconTrackerActivationCoefficient(),
      .beaconTrackerActivationDistance = C::defaultBeaconTrackerActivationDistance(),
      .periodicPollingEnabled = C::defaultPeriodicPollingEnabled(),
      .periodicPollingLocationBasicTriggerThreshold =
          C::defaultPeriodicPollingLocationBasicTriggerThreshold(),
      .periodicPollingLocationFurtherTriggerThreshold =
          C::defaultPeriodicPollingLocationFurtherTriggerThreshold(),
      .periodicPollingLocationFarthestTriggerThreshold =
          C::defaultPeriodicPollingLocationFarthestTriggerThreshold(),
      .useCaseType = C::defaultUseCaseType(),
      .accuracySuppressionEnabled = C::defaultAccuracySuppressionEnabled(),
      .accuracySuppressionMaxAccuracy = C::defaultAccuracySuppressionMaxAccuracy(),
      .accuracySuppressionMaxAccuracyTimeInterval =
          C::defaultAccuracySuppressionMaxAccuracyTimeInterval(),
      .accuracySuppressionMinAccuracy = C::defaultAccuracySuppressionMinAccuracy(),
      .accuracySuppressionMinAccuracyTimeInterval =
          C::defaultAccuracySuppressionMinAccuracyTimeInterval(),
      .accuracySuppressionGracePeriod = C::defaultAccuracySuppressionGracePeriod(),
      .starvationDetectorEnabled = C::defaultStarvationDetectorEnabled(),
      .starvationDetectorSecsAllowedPerMetre = C::defaultStarvationDetectorSecsAllowedPerMetre(),
      .starvationDetectorMinAllowedStarvationTimeInterval =
          C::defaultStarvationDetectorMinAllowedStarvationTimeInterval(),
      .locationInputFilteringEnabled = C::defaultLocationInputFilteringEnabled(),
      .telemetryLoggingEnabled = C::defaultTelemetryLoggingEnabled(),
      .telemetryEndpoint = C::defaultTelemetryEndpointUrl(),
      // Truncation of the double constant; 25.0 converts exactly.
      .telemetryBatchSize = static_cast<std::int64_t>(C::defaultTelemetryBatchSize()),
      .telemetryTimeout = C::defaultTelemetryTimeOut(),
      .telemetryQueueSize = C::defaultTelemetryQueueSize(),
      .telemetryEventTypeBlacklist = C::defaultTelemetryEventsBlacklist(),
      .maximumPageSize = C::defaultMaximumPageSize(),
      .triggerEngine = C::defaultTriggerEngine(),
      .disableBackgroundLocation = C::defaultDisableBackgroundLocation(),
  };
  return value;
}

Configuration Configuration::decode(const json::Decoder& decoder) {
  auto keyed = decoder.keyed();
  Configuration result;
  // Fields in order, each required: the first failure throws and ends the decoding.
  std::apply(
      [&](const auto&... field) {
        ((result.*(field.member) =
              keyed.template decode<std::remove_cvref_t<decltype(result.*(field.member))>>(
                  std::string(field.key))),
         ...);
      },
      kFields);
  return result;
}

json::Value Configuration::encode() const {
  json::Value object = json::Value::object();
  std::apply(
      [&](const auto&... field) {
        ((object[std::string(field.key)] = json::encode(this->*(field.member))), ...);
      },
      kFields);
  return object;
}

}  // namespace zanthe
