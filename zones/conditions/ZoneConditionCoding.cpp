#include "zones/conditions/ZoneConditionCoding.hpp"

#include <string>

#include "zones/conditions/CompositeConditions.hpp"
#include "zones/conditions/MotionConditions.hpp"
#include "zones/conditions/TimeConditions.hpp"

namespace zanthe {
namespace {

constexpr std::array<std::string_view, 10> kKeyTexts = {
    "never",      "and",       "or",         "retriggerTime",   "dwellTime",
    "timeActive", "dateRange", "travelPath", "travelDirection", "speed",
};

template <class Condition>
ZoneConditionPtr share(Condition condition) {
  return std::make_shared<const Condition>(std::move(condition));
}

void collectUnreadableTexts(const ZoneCondition& condition,
                            std::vector<std::pair<ConditionCodingKey, std::string>>& texts) {
  const std::vector<ZoneConditionPtr>* members = nullptr;
  std::optional<std::string> text;
  if (const auto* all = dynamic_cast<const AndCondition*>(&condition)) {
    members = &all->conditions;
  } else if (const auto* any = dynamic_cast<const OrCondition*>(&condition)) {
    members = &any->conditions;
  } else if (const auto* time = dynamic_cast<const TimeActiveCondition*>(&condition)) {
    text = time->unreadableText();
  } else if (const auto* range = dynamic_cast<const DateRangeCondition*>(&condition)) {
    text = range->unreadableText();
  }
  if (members) {
    for (const auto& member : *members) collectUnreadableTexts(*member, texts);
  }
  if (text) texts.emplace_back(condition.kind(), std::move(*text));
}

}  // namespace

std::vector<std::pair<ConditionCodingKey, std::string>> ZoneConditionCoding::unreadableTexts(
    const ZoneCondition& condition) {
  std::vector<std::pair<ConditionCodingKey, std::string>> texts;
  collectUnreadableTexts(condition, texts);
  return texts;
}

std::string_view toString(ConditionCodingKey key) {
  return kKeyTexts[static_cast<std::size_t>(key)];
}

std::optional<ConditionCodingKey> conditionCodingKeyFromString(std::string_view text) {
  for (std::size_t i = 0; i < kKeyTexts.size(); ++i) {
    if (kKeyTexts[i] == text) return static_cast<ConditionCodingKey>(i);
  }
  return std::nullopt;
}

ZoneConditionPtr ZoneConditionCoding::decodeFromContainer(const json::KeyedDecoder& container,
                                                          std::string_view key) {
  // Opening it as an object first gives the decoder's own error for a missing key or a value
  // that is not an object.
  container.nestedKeyed(std::string(key));
  return decode(container.decoder(std::string(key)));
}

ZoneConditionPtr ZoneConditionCoding::decode(const json::Decoder& conditionObject, int depth) {
  const auto container = conditionObject.keyed();
  for (const ConditionCodingKey kind : kPrecedence) {
    const std::string key(toString(kind));
    if (!container.contains(key)) continue;
    switch (kind) {
      case ConditionCodingKey::never:
        return std::make_shared<const NeverCondition>();
      case ConditionCodingKey::and_:
      case ConditionCodingKey::or_: {
        if (depth > kMaximumNestingDepth) {
          throw container.dataCorrupted("Conditions nested deeper than " +
                                        std::to_string(kMaximumNestingDepth) + " levels");
        }
        auto elements = container.nestedUnkeyed(key);
        auto members = decodeFromUnkeyedContainer(elements, depth + 1);
        if (kind == ConditionCodingKey::and_) return share(AndCondition(std::move(members)));
        return share(OrCondition(std::move(members)));
      }
      case ConditionCodingKey::retriggerTime:
        return share(RetriggerTimeCondition::decode(container.decoder(key)));
      case ConditionCodingKey::timeActive:
        return share(TimeActiveCondition::decode(container.decoder(key)));
      case ConditionCodingKey::dwellTime:
        return share(DwellTimeCondition::decode(container.decoder(key)));
      case ConditionCodingKey::dateRange:
        return share(DateRangeCondition::decode(container.decoder(key)));
      case ConditionCodingKey::travelPath:
        return share(TravelPathCondition::decode(container.decoder(key)));
      case ConditionCodingKey::travelDirection:
        return share(TravelDirectionCondition::decode(container.decoder(key)));
      case ConditionCodingKey::speed:
        return share(SpeedCondition::decode(container.decoder(key)));
    }
  }
  throw container.dataCorrupted(std::string(kNoConditionMessage));
}

std::vector<ZoneConditionPtr> ZoneConditionCoding::decodeFromUnkeyedContainer(
    json::UnkeyedDecoder& container, int depth) {
  std::vector<ZoneConditionPtr> conditions;
  while (!container.isAtEnd()) {
    // nestedKeyed() gives the decoder's error for an element that is not an object.
    conditions.push_back(decode(container.decoder(), depth));
  }
  return conditions;
}

}  // namespace zanthe
