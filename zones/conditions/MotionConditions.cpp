#include "zones/conditions/MotionConditions.hpp"

#include "zones/ZoneEvaluationContext.hpp"

namespace zanthe {
namespace {

bool isAcceptedAngle(double angle) {
  return angle >= 0 && angle <= TravelDirectionCondition::kLargestAngle;
}

}  // namespace

SpeedCondition SpeedCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  const auto minimum = container.decode<double>(kMinimumKey);
  const auto maximum = container.decode<double>(kMaximumKey);
  return SpeedCondition(minimum, maximum);
}

bool SpeedCondition::evaluate(ZoneEvaluationContext& context) const {
  if (!context.hittingGeofeature) return false;
  const double speed = context.hittingGeofeature->location.speed;
  if (!(minimum <= maximum)) return false;
  return minimum <= speed && speed <= maximum;
}

TravelDirectionCondition TravelDirectionCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  const auto fromAngle = container.decode<double>(kFromAngleKey);
  const auto toAngle = container.decode<double>(kToAngleKey);
  return TravelDirectionCondition(fromAngle, toAngle);
}

bool TravelDirectionCondition::evaluate(ZoneEvaluationContext& context) const {
  if (!context.hittingGeofeature) return false;
  const double course = context.hittingGeofeature->location.course;
  if (!isAcceptedAngle(fromAngle) || !isAcceptedAngle(toAngle)) return false;
  if (course < 0) return false;
  if (fromAngle <= toAngle) return fromAngle <= course && course <= toAngle;
  return course >= fromAngle || course <= toAngle;
}

TravelPathCondition TravelPathCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  const auto crossed = container.decode<std::int64_t>(kMinimumGeofeaturesCrossedKey);
  const auto sequential = container.decode<bool>(kSequentialKey);
  const auto timeOut = container.decode<double>(kTimeOutSecondsKey);
  return TravelPathCondition(crossed, sequential, timeOut);
}

}  // namespace zanthe
