// The zone conditions that look at how the device moves: SpeedCondition and
// TravelDirectionCondition read the fix of the context's hitting geofeature; TravelPathCondition
// is carried with its fields and always answers false.
//
//   SpeedCondition walking{0.0, 2.5};
//   walking.evaluate(context);  // false without a hitting geofeature
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Json.hpp"
#include "zones/conditions/ZoneCondition.hpp"

namespace zanthe {

class SpeedCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kMinimumKey = "minimum";
  static constexpr std::string_view kMaximumKey = "maximum";

  SpeedCondition(double minimum, double maximum) : minimum(minimum), maximum(maximum) {}
  static SpeedCondition decode(const json::Decoder& decoder);

  // True when minimum <= speed <= maximum (both inclusive) for the hit's fix. False without a
  // hit, and when minimum is not <= maximum (NaN bounds included). A fix without a valid speed
  // reports a negative one, compared like any other value.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::speed; }

  const double minimum;  // metres per second
  const double maximum;  // metres per second
};

class TravelDirectionCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kFromAngleKey = "fromAngle";
  static constexpr std::string_view kToAngleKey = "toAngle";
  // Bounds outside 0...359.9 degrees make the condition false for every course.
  static constexpr double kLargestAngle = 359.9;

  TravelDirectionCondition(double fromAngle, double toAngle)
      : fromAngle(fromAngle), toAngle(toAngle) {}
  static TravelDirectionCondition decode(const json::Decoder& decoder);

  // True when the hit's course lies in the sector from fromAngle clockwise to toAngle, both
  // inclusive. A sector with fromAngle > toAngle crosses north (350 to 10 holds at 355 and 5).
  // False without a hit or without a valid (non-negative) course.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::travelDirection; }

  const double fromAngle;  // degrees clockwise from true north
  const double toAngle;    // degrees clockwise from true north
};

class TravelPathCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kMinimumGeofeaturesCrossedKey = "minimumGeofeaturesCrossed";
  static constexpr std::string_view kSequentialKey = "sequential";
  static constexpr std::string_view kTimeOutSecondsKey = "timeOutSeconds";

  TravelPathCondition(std::int64_t minimumGeofeaturesCrossed, bool sequential,
                      double timeOutSeconds)
      : minimumGeofeaturesCrossed(minimumGeofeaturesCrossed),
        sequential(sequential),
        timeOutSeconds(timeOutSeconds) {}
  static TravelPathCondition decode(const json::Decoder& decoder);

  // Path tracking does not exist yet: the fields are carried, the answer is always false.
  bool evaluate(ZoneEvaluationContext&) const override { return false; }
  ConditionCodingKey kind() const override { return ConditionCodingKey::travelPath; }

  const std::int64_t minimumGeofeaturesCrossed;
  const bool sequential;
  const double timeOutSeconds;
};

}  // namespace zanthe
