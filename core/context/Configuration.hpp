// Configuration: every tunable value of the newer layer, as one value. The context holds the
// running one (`ZantheSDKContext::shared()->configuration()`); readers take a field at the moment
// they decide and never keep a copy, so a replacement takes effect at each reader's next read.
//
//   const Configuration& defaults = Configuration::defaultConfiguration();
//   auto decoded = json::decode<Configuration>(text);  // every key required
//
// Built with designated initialisers in field order (`Configuration{.configurationUrl = …, …}`);
// the record stores what it is given and checks nothing. Distances and accuracies are in metres
// (an accuracy is a radius: smaller is better), time intervals in seconds.
// Readers rely on 0 <= basic <= further <= farthest for the periodic-polling thresholds; the record
// does not enforce it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.hpp"
#include "platform/Url.hpp"

namespace zanthe {

struct Configuration {
  Url configurationUrl;  // address of the configuration document
  Url pageUrl;           // address of the paged zone download (nothing reads it)
  // Looser accuracy bound for a fence hit when the GPS bound is not met and a relaxed rule holds.
  double fenceTrackerWifiAccuracyTriggerThreshold = 0;
  // A fix at or below this accuracy may hit a fence; also the first trigger accuracy.
  double fenceTrackerGpsAccuracyTriggerThreshold = 0;
  double fenceTrackerCheckoutDistance = 0;  // carried from the device configuration only
  double fenceTrackerMinAccuracyRequiredForHighAccuracyFence = 0;
  double fenceTrackerSignificantMovementThreshold = 0;
  double fenceTrackerHittingReevaluationDistance = 0;
  double fenceTrackerFocusedFenceReevaluationDistance = 0;
  double fenceTrackerHighAccuracyFenceSizeThreshold = 0;
  // Within this distance of the closest fence the device is tracked on GPS.
  double fenceTrackerGpsAccuracyTrackingThreshold = 0;
  double accuracyModifierFocalDistanceCoefficient = 0;  // factor on the closest-fence distance
  double beaconTrackerReevaluationDistance = 0;
  double beaconTrackerActivationCoefficient = 0;
  double beaconTrackerActivationDistance = 0;
  bool periodicPollingEnabled = false;
  double periodicPollingLocationBasicTriggerThreshold = 0;
  double periodicPollingLocationFurtherTriggerThreshold = 0;
  double periodicPollingLocationFarthestTriggerThreshold = 0;
  std::string useCaseType;  // readers compare it with "Retail"
  bool accuracySuppressionEnabled = false;
  double accuracySuppressionMaxAccuracy = 0;
  double accuracySuppressionMaxAccuracyTimeInterval = 0;
  double accuracySuppressionMinAccuracy = 0;
  double accuracySuppressionMinAccuracyTimeInterval = 0;
  double accuracySuppressionGracePeriod = 0;
  bool starvationDetectorEnabled = false;
  double starvationDetectorSecsAllowedPerMetre = 0;  // seconds per metre
  double starvationDetectorMinAllowedStarvationTimeInterval = 0;
  bool locationInputFilteringEnabled = false;
  bool telemetryLoggingEnabled = false;
  Url telemetryEndpoint;
  std::int64_t telemetryBatchSize = 0;
  double telemetryTimeout = 0;
  std::int64_t telemetryQueueSize = 0;
  std::vector<std::string> telemetryEventTypeBlacklist;
  std::int64_t maximumPageSize = 0;
  std::string triggerEngine;              // "QL", "Native" or "Hybrid"
  std::string disableBackgroundLocation;  // "None" or "QL"

  static constexpr std::size_t kFieldCount = 39;
  // The coding keys: the field names, in field order (also the order of encoding and decoding).
  static const std::array<std::string_view, kFieldCount>& codingKeys();
  // The position of the key with exactly this text (case-sensitive); nothing for any other text.
  static std::optional<std::size_t> codingKeyIndex(std::string_view text);

  // Built once on first use, from `ZantheSDKConstants`.
  static const Configuration& defaultConfiguration();

  // Every key is required: decoding stops at the first key, in field order, that is missing
  // (keyNotFound), null (valueNotFound) or of the wrong type (typeMismatch / dataCorrupted, e.g.
  // 25.5 for an integer field). Keys beyond the 39 are ignored.
  static Configuration decode(const json::Decoder& decoder);
  // All 39 fields, in field order.
  json::Value encode() const;

  bool operator==(const Configuration&) const = default;
};

}  // namespace zanthe
