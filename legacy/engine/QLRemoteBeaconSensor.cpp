/*
 * Turns each remote ranging round into the list of watched beacons detected in it. A message's
 * entries are parsed into platform beacons, each watched setting is matched against them, and the
 * result is published only when it differs from the current detections. An observer installed by
 * the constructor prunes the detections when the watched set changes, without waiting for another
 * round.
 */
#include "legacy/engine/QLRemoteBeaconSensor.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/rules/QLBeaconSensorSetting.hpp"
#include "platform/RangedBeacon.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

namespace {

// A number written as 1.0 is a JSON float and gives nothing. The range is checked on the wide
// value before narrowing to int, so a major of 70000 is refused rather than cut down.
std::optional<int> wholeNumber(const nlohmann::json& entry, const char* key, int low, int high) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<long long>();
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<RangedBeacon> rangedBeacon(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto uuidText = entry.find("uuid");
  if (uuidText == entry.end() || !uuidText->is_string()) return std::nullopt;
  const auto uuid = Uuid::fromString(uuidText->get<std::string>());
  const auto major = wholeNumber(entry, "major", 0, 65535);
  const auto minor = wholeNumber(entry, "minor", 0, 65535);
  const auto proximity = wholeNumber(entry, "proximity", 0, 3);
  if (!uuid || !major || !minor || !proximity) return std::nullopt;
  return RangedBeacon{.proximityUuid = *uuid,
                      .major = *major,
                      .minor = *minor,
                      .proximity = static_cast<Proximity>(*proximity)};
}

// Compares in order, so the same detections in another order count as a change. An unset `a` never
// matches, not even an empty `b`; the caller tests that pair itself.
bool sameDetections(const QLPBeaconSensor::BeaconRanges& a,
                    const std::vector<std::shared_ptr<const QLBeaconSensorSetting>>& b) {
  return a && std::equal(a->begin(), a->end(), b.begin(), b.end(),
                         [](const auto& x, const auto& y) { return x->isEqual(*y); });
}

}  // namespace

QLRemoteBeaconSensor::QLRemoteBeaconSensor() : QLAbstractRemoteSensor(kRemoteKey) {
  monitoredObservation_ =
      monitored_.addObserver(false, [this](const BeaconRanges&, const BeaconRanges& watched) {
        const auto current = detected_.get();
        if (!current) return;
        std::vector<std::shared_ptr<const QLBeaconSensorSetting>> kept;
        for (const auto& d : *current) {
          const bool stillWatched =
              watched && std::any_of(watched->begin(), watched->end(), [&](const auto& w) {
                return w && w->beacon() && w->beacon()->ID() == d->beacon()->ID();
              });
          if (stillWatched) kept.push_back(d);
        }
        // A new collection: the one observers received stays as it was.
        if (kept.size() != current->size()) detected_.set(std::move(kept));
      });
}

void QLRemoteBeaconSensor::setValuesFromRemote(const nlohmann::json& values) {
  auto list = values.find("beacons");
  if (list == values.end() || !list->is_array()) {
    dropValues("beacons missing or not a list", values);
    return;
  }
  std::vector<RangedBeacon> seen;
  for (const auto& entry : *list) {
    if (auto beacon = rangedBeacon(entry)) {
      seen.push_back(*beacon);
    } else {
      dropValues("beacon entry out of range", entry);
    }
  }
  std::vector<std::shared_ptr<const QLBeaconSensorSetting>> detected;
  // An unset watch list reads as an empty one, so such a round ends with nothing detected.
  for (const auto& wanted : monitored_.get().value_or(BeaconRanges::value_type{})) {
    if (!wanted || !wanted->beacon()) continue;
    // Stays 0 when no entry matches; if several entries match, the last one in the message
    // decides.
    int proximity = 0;
    for (const auto& b : seen) {
      if (QLCoreLocationBeaconSensor::isCLBeacon(b, *wanted->beacon())) {
        proximity = QLProximityFromCLProximity(static_cast<int>(b.proximity));
      }
    }
    if (QLCoreLocationBeaconSensor::isNearEnough(proximity, wanted->proximity())) {
      // The detection records the proximity just seen, not the one the watched setting requires.
      detected.push_back(
          std::make_shared<const QLBeaconSensorSetting>(wanted->beacon(), proximity));
    }
  }
  const auto current = detected_.get();
  // With nothing detected before or now, the property stays unset. Once there has been a
  // detection, losing the last one does publish an empty list.
  if (sameDetections(current, detected) || (!current && detected.empty())) return;
  detected_.set(std::move(detected));
}

}  // namespace zanthe
